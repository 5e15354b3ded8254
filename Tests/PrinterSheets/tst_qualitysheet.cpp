/*
 * Exercises the print-quality sheet against the simulated agent behind SheetFixture. Each test
 * sets the simulated printer's speed and darkness, or holds or fails requests on the quality path,
 * then opens the sheet, waits for its read to end, and checks the steppers, captions, presets,
 * Save button and the posts the fixture recorded. The sheet clamps what it shows to its stepper
 * ranges, while the store's quality cache keeps the printer's raw values. A save ends with the
 * store reading the printer again, even after the sheet has closed.
 */
#include "QualitySheet.h"
#include "SheetFixture.h"
#include "Wait.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

class QualitySheetTest : public QObject {
    Q_OBJECT
    SheetFixture f;
    // Agent path of the quality endpoint for the fixture's printer; hold, fail, posts and
    // lastPostBody take it to aim at the sheet's read and save requests.
    const QString path = QStringLiteral("/__printers/usb-01/quality");

    // Returned as a raw pointer; the tests keep it in a QPointer, which goes null when the sheet
    // is deleted, so TRY_VERIFY(!sheet) can wait for a close.
    QualitySheet* open() { return f.openSettingsSheet<QualitySheet>(); }

private slots:
    // Qt Test calls init before and cleanup after each test function and each data row, so the
    // fixture is started and stopped around every one.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // The rows give the stepper ranges as 1 to 14 for speed and 0 to 30 for darkness: 20 and 40
    // show as 14 and 30, 0 and -3 as 1 and 0, and 14 and 15, the Speed preset's pair, are inside
    // and show unchanged.
    void readValuesAreClampedForTheSteppersOnly_data() {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("darkness");
        QTest::addColumn<int>("shownSpeed");
        QTest::addColumn<int>("shownDarkness");
        QTest::newRow("above the ranges") << 20 << 40 << 14 << 30;
        QTest::newRow("below the ranges") << 0 << -3 << 1 << 0;
        QTest::newRow("the Speed preset") << 14 << 15 << 14 << 15;
    }
    void readValuesAreClampedForTheSteppersOnly() {
        QFETCH(int, speed);
        QFETCH(int, darkness);
        QFETCH(int, shownSpeed);
        QFETCH(int, shownDarkness);
        f.printer().speed = speed;
        f.printer().darkness = darkness;
        f.hold(path);

        QPointer<QualitySheet> sheet = open();
        // Holding the read keeps the sheet loading; this waits until that read has reached the
        // simulator, so the loading row and the disabled Save can be checked before any reply.
        TRY_COMPARE(f.sim->heldCount(), 1);
        QCOMPARE(child<QLabel>(sheet, "sheetTitle")->text(), QStringLiteral("Print quality"));
        QVERIFY(child<QWidget>(sheet, "loadingRow")->isVisible());
        QVERIFY(!child<QWidget>(sheet, "editing")->isVisible());
        QVERIFY(!saveButton(sheet)->isEnabled());
        shoot(sheet, QStringLiteral("quality-loading"));

        f.sim->releaseHeld();
        TRY_VERIFY(!sheet->isLoading());
        QVERIFY(child<QWidget>(sheet, "editing")->isVisible());
        QVERIFY(!child<QWidget>(sheet, "loadErrorLabel")->isVisible());
        QCOMPARE(sheet->speed(), shownSpeed);
        QCOMPARE(sheet->darkness(), shownDarkness);
        // Captions are built from the clamped value, so the first row reads "14 inches per
        // second", not 20.
        QCOMPARE(caption(sheet, "speedStepper"), QStringLiteral("%1 inches per second").arg(shownSpeed));
        QCOMPARE(caption(sheet, "darknessStepper"),
                 QStringLiteral("%1 (0 = lightest, 30 = darkest)").arg(shownDarkness));
        // The store read the printer again for the rows, and keeps its values as they are.
        QVERIFY(f.store->qualityByUID().contains(SheetFixture::uid()));
        // The cache still holds 20 and 40 in the first row: the clamping lives in the sheet alone.
        QCOMPARE(f.store->qualityByUID().value(SheetFixture::uid()).speed, speed);
        QCOMPARE(f.store->qualityByUID().value(SheetFixture::uid()).darkness, darkness);
        QVERIFY(saveButton(sheet)->isEnabled());
        shoot(sheet, QStringLiteral("quality-editing"));
    }

    void failedReadKeepsTheStartingValues() {
        f.store->fetchQuality(SheetFixture::uid()); // 6/20 cached before
        // Waits for that fetch to land before the fault is set, so it is the sheet's own read that
        // fails, not the prefetch.
        TRY_VERIFY(f.store->qualityByUID().contains(SheetFixture::uid()));
        f.fail(path, 500, "quality unavailable");
        QPointer<QualitySheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        auto* warning = child<QWidget>(sheet, "loadErrorLabel");
        QVERIFY(warning->isVisible());
        QVERIFY(!warning->toolTip().isEmpty());
        // The tooltip carries the full error the sheet kept, while the warning's text line stays
        // the fixed sentence below.
        QCOMPARE(warning->toolTip(), *sheet->loadError());
        QCOMPARE(child<QLabel>(warning, "text")->text(),
                 QStringLiteral(
                     "Couldn't read the printer's current settings — the values shown are defaults. You "
                     "can still save new values."));
        // The sheet falls back to 6 and 10 rather than the cached darkness of 20, so a failed read
        // takes no values from the store.
        QCOMPARE(sheet->speed(), 6);
        QCOMPARE(sheet->darkness(), 10);
        QCOMPARE(f.store->qualityByUID().value(SheetFixture::uid()).darkness, 20); // untouched
        QVERIFY(saveButton(sheet)->isEnabled());
        shoot(sheet, QStringLiteral("quality-read-failed"));
    }

    void presetThenSaveSendsExactlyThePair() {
        QPointer<QualitySheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        auto* barcodes = child<QPushButton>(sheet, "preset_Barcodes");
        QCOMPARE(barcodes->toolTip(), QStringLiteral("Sets speed to 4 inches per second, darkness to 20"));
        QCOMPARE(child<QPushButton>(sheet, "preset_Speed")->toolTip(),
                 QStringLiteral("Sets speed to 14 inches per second, darkness to 15"));
        // A preset sets both values and the stepper at once, and nothing is posted until Save.
        QTest::mouseClick(barcodes, Qt::LeftButton);
        QCOMPARE(sheet->speed(), 4);
        QCOMPARE(sheet->darkness(), 20);
        QCOMPARE(child<Tk::CaptionStepper>(sheet, "speedStepper")->value(), 4);
        QCOMPARE(f.posts(path), 0);

        QSignalSpy closed(sheet.data(), &Tk::SheetFrame::closed);
        QTest::mouseClick(saveButton(sheet), Qt::LeftButton);
        QVERIFY(closed.wait());
        QCOMPARE(f.posts(path), 1);
        QCOMPARE(f.lastPostBody(path), (QJsonObject{{"speed", 4}, {"darkness", 20}}));
        QCOMPARE(f.store->qualityByUID().value(SheetFixture::uid()).speed, 4);
    }

    // At speed 14 and darkness 0 the buttons that would leave the range are disabled, while one
    // step the other way gives 13 and 1.
    void stepperLimits() {
        f.printer().speed = 14;
        f.printer().darkness = 0;
        QPointer<QualitySheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        auto* speed = child<Tk::CaptionStepper>(sheet, "speedStepper");
        auto* darkness = child<Tk::CaptionStepper>(sheet, "darknessStepper");
        QVERIFY(!speed->incrementButton()->isEnabled());
        QVERIFY(!darkness->decrementButton()->isEnabled());
        speed->decrementButton()->click();
        darkness->incrementButton()->click();
        QCOMPARE(sheet->speed(), 13);
        QCOMPARE(sheet->darkness(), 1);
        QCOMPARE(caption(sheet, "speedStepper"), QStringLiteral("13 inches per second"));
    }

    void saveAnsweredWithOtherValuesShowsThem() {
        QPointer<QualitySheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        f.hold(path); // the store's re-read after the save
        // The 200 reply, set for one request, answers the save with values of its own, 3 and 27;
        // the hold set just before it then catches the re-read that follows.
        f.fail(path, 200, R"({"speed": 3, "darkness": 27})", 1, "application/json");
        QTest::mouseClick(saveButton(sheet), Qt::LeftButton);
        // While the re-read is held the sheet already shows the reply's values and its Saved
        // label, with Save busy and disabled, and the store has dropped the printer's entry.
        TRY_COMPARE(f.sim->heldCount(), 1);
        QCOMPARE(sheet->speed(), 3);
        QCOMPARE(sheet->darkness(), 27);
        QCOMPARE(caption(sheet, "darknessStepper"), QStringLiteral("27 (0 = lightest, 30 = darkest)"));
        QVERIFY(child<QWidget>(sheet, "savedLabel")->isVisible());
        QVERIFY(saveButton(sheet)->isBusy());
        QVERIFY(!saveButton(sheet)->isEnabled());
        QVERIFY(!f.store->qualityByUID().contains(SheetFixture::uid()));
        shoot(sheet, QStringLiteral("quality-saved"));
        f.sim->releaseHeld();
        TRY_VERIFY(!sheet);
    }

    void failedSaveKeepsTheSheetOpen() {
        QPointer<QualitySheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        // The Quality preset gives speed 1 and darkness 30, which the sheet keeps after the
        // refused save.
        child<QPushButton>(sheet, "preset_Quality")->click();
        f.fail(path, 409, "printer is printing");
        QTest::mouseClick(saveButton(sheet), Qt::LeftButton);
        TRY_VERIFY(!sheet->isSaving());
        auto* error = child<QLabel>(sheet, "saveError");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("HTTP 409: printer is printing"));
        QVERIFY(!child<QWidget>(sheet, "savedLabel")->isVisible());
        QCOMPARE(sheet->speed(), 1);
        QCOMPARE(sheet->darkness(), 30);
        QVERIFY(saveButton(sheet)->isEnabled());
        QVERIFY(sheet->isVisible());
        shoot(sheet, QStringLiteral("quality-save-failed"));
    }

    void returnSavesAndEscapeCancels() {
        QPointer<QualitySheet> sheet = open();
        QTest::keyClick(sheet, Qt::Key_Return); // still reading: Save is disabled
        TRY_VERIFY(!sheet->isLoading());
        QCOMPARE(f.posts(path), 0);
        QSignalSpy closed(sheet.data(), &Tk::SheetFrame::closed);
        // Once the read has ended, Return acts as Save: one post, then the sheet closes.
        QTest::keyClick(sheet, Qt::Key_Return);
        QVERIFY(closed.wait());
        QCOMPARE(f.posts(path), 1);

        QPointer<QualitySheet> second = open();
        TRY_VERIFY(!second->isLoading());
        QTest::keyClick(second, Qt::Key_Escape);
        TRY_VERIFY(!second);
        QCOMPARE(f.posts(path), 1);
    }

    void closedDuringTheReadOrTheSave() {
        // Closed while reading: the late reply reaches no sheet.
        f.hold(path);
        QPointer<QualitySheet> reading = open();
        TRY_COMPARE(f.sim->heldCount(), 1);
        // Rejecting closes and deletes the sheet while its read is still held.
        reading->reject();
        TRY_VERIFY(!reading);
        f.sim->releaseHeld();
        f.settle();

        // Closed while saving: the save still ends with the store's re-read.
        QPointer<QualitySheet> saving = open();
        TRY_VERIFY(!saving->isLoading());
        // Removing the cached entry lets its return below prove that the re-read ran.
        f.store->removeQuality(SheetFixture::uid());
        child<QPushButton>(saving, "preset_Speed")->click();
        f.hold(path);
        saving->findChild<Tk::BusyButton*>(QStringLiteral("defaultButton"))->click();
        TRY_COMPARE(f.sim->heldCount(), 1);
        // Cancelling while the save is held closes the sheet before the reply arrives.
        child<QPushButton>(saving, "cancelButton")->click();
        TRY_VERIFY(!saving);
        f.sim->releaseHeld();
        // The cache fills again with 14 and 15, the Speed preset's pair, so the save's re-read ran
        // after the sheet was gone.
        TRY_VERIFY(f.store->qualityByUID().contains(SheetFixture::uid()));
        QCOMPARE(f.store->qualityByUID().value(SheetFixture::uid()).speed, 14);
        QCOMPARE(f.store->qualityByUID().value(SheetFixture::uid()).darkness, 15);
    }
};

QTEST_MAIN(QualitySheetTest)
#include "tst_qualitysheet.moc"
