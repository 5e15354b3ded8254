/*
 * Tests a sheet that reads a printer's print offset in dots, lets two steppers change it and posts
 * it back. The static caption functions are checked first, against fixed rows and against
 * printf-style rounding. The other tests drive the sheet through the fixture, which can hold, fail
 * or count requests to the offset path. They also check the store, whose cached offset a save must
 * update before the sheet closes. init starts the fixture before each test and cleanup stops it
 * after.
 */
#include "NumberText.h"
#include "OffsetSheet.h"
#include "SheetFixture.h"
#include "Wait.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

class OffsetSheetTest : public QObject {
    Q_OBJECT
    SheetFixture f;
    // Every hold, fail, post count and post body below is keyed on this path, so the sheet's read,
    // the sheet's save and the store's read all meet here.
    const QString path = QStringLiteral("/__printers/usb-01/offset");

    // Tests keep the result in a QPointer, so they can wait for the sheet to delete itself after
    // closing.
    OffsetSheet* open() { return f.openSettingsSheet<OffsetSheet>(); }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void captions_data() {
        QTest::addColumn<bool>("upDown");
        QTest::addColumn<qint64>("dots");
        QTest::addColumn<QString>("caption");
        // At zero the caption names no direction and differs by axis: centred for x, no change for
        // y.
        QTest::newRow("x 0") << false << qint64(0) << QStringLiteral("0 — centred");
        QTest::newRow("y 0") << true << qint64(0) << QStringLiteral("0 — no change");
        // The unit stays "dots" even for one dot; 1 × 0.125 = 0.125 mm shows as 0.1.
        QTest::newRow("x 1, plural dots")
            << false << qint64(1) << QStringLiteral("1 dots right (about 0.1 mm)");
        QTest::newRow("x -1") << false << qint64(-1) << QStringLiteral("1 dots left (about 0.1 mm)");
        QTest::newRow("x 8") << false << qint64(8) << QStringLiteral("8 dots right (about 1.0 mm)");
        QTest::newRow("y -12") << true << qint64(-12) << QStringLiteral("12 dots up (about 1.5 mm)");
        QTest::newRow("y 12") << true << qint64(12) << QStringLiteral("12 dots down (about 1.5 mm)");
        QTest::newRow("x 200") << false << qint64(200) << QStringLiteral("200 dots right (about 25.0 mm)");
        // 2 × 0.125 = 0.25 is exact in binary, so rounding to one place is a true tie and goes to
        // the even 0.2.
        QTest::newRow("x 2, a tie rounds to even")
            << false << qint64(2) << QStringLiteral("2 dots right (about 0.2 mm)");
        // -10 gives 1.25, a tie that goes down to the even 1.2; the sign only picks up rather than
        // down.
        QTest::newRow("y -10, a tie rounds to even")
            << true << qint64(-10) << QStringLiteral("10 dots up (about 1.2 mm)");
        // 0.75 is also a tie, and here the even neighbour is 0.8, so ties do not always round
        // down.
        QTest::newRow("x 6") << false << qint64(6) << QStringLiteral("6 dots right (about 0.8 mm)");
        // The magnitude of the most negative value is 2^63, which a qint64 cannot hold, so the
        // caption cannot simply negate; 2^63 / 8 = 2^60 mm exactly.
        QTest::newRow("x most negative") << false << std::numeric_limits<qint64>::min()
                                         << QStringLiteral("9223372036854775808 dots left (about "
                                                           "1152921504606846976.0 mm)");
        // Exact beyond what a double holds: (2^63 - 1) / 8 mm is 1152921504606846975.875.
        QTest::newRow("x largest") << false << std::numeric_limits<qint64>::max()
                                   << QStringLiteral("9223372036854775807 dots right (about "
                                                     "1152921504606846975.9 mm)");
        // min + 1 has the same magnitude as max, so the up caption must match the right caption
        // digit for digit.
        QTest::newRow("y one above the most negative")
            << true << std::numeric_limits<qint64>::min() + 1
            << QStringLiteral("9223372036854775807 dots up (about 1152921504606846975.9 mm)");
        // 2^53 + 7 is not representable as a double, so the caption cannot pass through double:
        // 9007199254740999 / 8 = 1125899906842624.875, shown as .9.
        QTest::newRow("y 2^53 + 7") << true << (qint64(1) << 53) + 7
                                    << QStringLiteral("9007199254740999 dots down (about "
                                                      "1125899906842624.9 mm)");
    }

    // Wherever |d| × 0.125 is an exact double, the caption is what printf's "%.1f" makes of it.
    void captionsRoundAsPrintf() {
        // Every small offset in both directions, plus the 64 magnitudes at and just below 2^53 in
        // both signs, where a qint64 still converts to double exactly.
        QList<qint64> values;
        for (qint64 d = -4096; d <= 4096; ++d)
            values << d;
        for (qint64 d = 0; d < 64; ++d)
            values << (qint64(1) << 53) - d << -((qint64(1) << 53) - d);
        for (qint64 dots : values) {
            if (dots == 0)
                continue;
            // Negating in quint64 is defined for any qint64, including the most negative value.
            const quint64 magnitude = dots < 0 ? 0 - quint64(dots) : quint64(dots);
            // For these magnitudes, multiplying by 0.125 gives the exact millimetres, so the
            // expected text depends only on the one-decimal rounding.
            const QString expected = QStringLiteral("%1 dots %2 (about %3 mm)")
                                         .arg(QString::number(magnitude), dots > 0 ? "right" : "left",
                                              fixedDecimals(double(magnitude) * 0.125, 1));
            // Only xDescription is swept; yDescription is checked by the fixed rows.
            QCOMPARE(OffsetSheet::xDescription(dots), expected);
        }
    }
    void captions() {
        QFETCH(bool, upDown);
        QFETCH(qint64, dots);
        QFETCH(QString, caption);
        QCOMPARE(upDown ? OffsetSheet::yDescription(dots) : OffsetSheet::xDescription(dots), caption);
    }

    // Holds the sheet's read to check the loading state, then releases it and checks that the
    // values are shown and posted back unchanged.
    void readShowsTheValuesAsTheyCome() {
        f.printer().dpi = 300; // the sheet still converts at 8 dots per millimetre
        f.printer().xDots = 8;
        f.printer().yDots = 300; // outside the steppers' range: kept and sent back as read
        f.hold(path);
        QPointer<OffsetSheet> sheet = open();
        TRY_COMPARE(f.sim->heldCount(), 1);
        QCOMPARE(child<QLabel>(sheet, "sheetTitle")->text(), QStringLiteral("Print offset"));
        QVERIFY(child<QWidget>(sheet, "loadingRow")->isVisible());
        QVERIFY(!child<QWidget>(sheet, "editing")->isVisible());
        QVERIFY(!saveButton(sheet)->isEnabled());
        QVERIFY(!child<QPushButton>(sheet, "resetButton")->isEnabled());
        shoot(sheet, QStringLiteral("offset-loading"));

        f.sim->releaseHeld();
        TRY_VERIFY(!sheet->isLoading());
        QVERIFY(child<QWidget>(sheet, "editing")->isVisible());
        QVERIFY(!child<QLabel>(sheet, "loadError")->isVisible());
        QCOMPARE(caption(sheet, "xStepper"), QStringLiteral("8 dots right (about 1.0 mm)"));
        QCOMPARE(sheet->yDots(), 300);
        // 300 × 0.125 = 37.5 mm, computed from the dots alone and not from the printer's 300 dpi.
        QCOMPARE(caption(sheet, "yStepper"), QStringLiteral("300 dots down (about 37.5 mm)"));
        QVERIFY(saveButton(sheet)->isEnabled());
        shoot(sheet, QStringLiteral("offset-editing"));

        QSignalSpy closed(sheet.data(), &Tk::SheetFrame::closed);
        QTest::mouseClick(saveButton(sheet), Qt::LeftButton);
        QVERIFY(closed.wait());
        // Saving without edits still posts both fields, with y exactly as it was read.
        QCOMPARE(f.lastPostBody(path), (QJsonObject{{"x_dots", 8}, {"y_dots", 300}}));
    }

    // 199 and -200 start one step below the top and at the bottom, which pins the range at -200 to
    // 200 from both ends.
    void stepperLimits() {
        f.printer().xDots = 199;
        f.printer().yDots = -200;
        QPointer<OffsetSheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        auto* x = child<Tk::CaptionStepper>(sheet, "xStepper");
        auto* y = child<Tk::CaptionStepper>(sheet, "yStepper");
        x->incrementButton()->click();
        QCOMPARE(sheet->xDots(), 200);
        QVERIFY(!x->incrementButton()->isEnabled());
        // The increment button is disabled at 200, so this click changes nothing.
        x->incrementButton()->click();
        QCOMPARE(sheet->xDots(), 200);
        QVERIFY(!y->decrementButton()->isEnabled());
        y->incrementButton()->click();
        QCOMPARE(sheet->yDots(), -199);
        // 199 × 0.125 = 24.875, shown as 24.9.
        QCOMPARE(caption(sheet, "yStepper"), QStringLiteral("199 dots up (about 24.9 mm)"));
    }

    // Reset only zeroes the steppers: nothing is posted and the sheet stays open.
    void resetSendsNothing() {
        f.printer().xDots = 16;
        f.printer().yDots = -24;
        QPointer<OffsetSheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        QTest::mouseClick(child<QPushButton>(sheet, "resetButton"), Qt::LeftButton);
        QCOMPARE(sheet->xDots(), 0);
        QCOMPARE(sheet->yDots(), 0);
        QCOMPARE(caption(sheet, "xStepper"), QStringLiteral("0 — centred"));
        QCOMPARE(caption(sheet, "yStepper"), QStringLiteral("0 — no change"));
        QCOMPARE(f.posts(path), 0);
        QVERIFY(sheet->isVisible());
    }

    // The closed handler samples the store at the moment of closing. A close that came before the
    // cache update would record the old 0,0, and the test would fail.
    void successfulSaveClosesOnlyOnceTheStoreHoldsTheNewOffset() {
        QPointer<OffsetSheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        f.store->fetch(SheetFixture::uid()); // the rows' cached 0,0
        TRY_VERIFY(f.store->offsetByUID().contains(SheetFixture::uid()));
        child<Tk::CaptionStepper>(sheet, "xStepper")->incrementButton()->click();
        child<Tk::CaptionStepper>(sheet, "yStepper")->decrementButton()->click();

        std::optional<OffsetResponse> cachedAtClose;
        bool savedShownAtClose = false;
        connect(sheet.data(), &Tk::SheetFrame::closed, this, [&] {
            cachedAtClose = f.store->offsetByUID().value(SheetFixture::uid());
            savedShownAtClose = sheet->findChild<QWidget*>(QStringLiteral("savedLabel"))->isVisible();
        });
        QTest::mouseClick(saveButton(sheet), Qt::LeftButton);
        TRY_VERIFY(!sheet);
        QVERIFY(cachedAtClose);
        QCOMPARE(cachedAtClose->xDots, 1);
        QCOMPARE(cachedAtClose->yDots, -1);
        QVERIFY(savedShownAtClose);
        QCOMPARE(f.lastPostBody(path), (QJsonObject{{"x_dots", 1}, {"y_dots", -1}}));
    }

    // A save made while the store is reading the printer, which may have read the offset from before the
    // save, waits for that read to end and reads again: the sheet stays saving until then, closes as soon
    // as that read has ended (with the old offset or with a failure), and the cache holds the new offset,
    // also when the sheet was closed meanwhile.
    void saveDuringTheStoresReadWaitsForItsEnd_data() {
        // status and body are what the store's held read answers; closeMeanwhile closes the sheet
        // with Escape while it waits.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("closeMeanwhile");
        // Valid JSON with the offset from before the save, so a store that simply took it would
        // cache the stale 0,0.
        const QByteArray before = R"({"x_dots": 0, "y_dots": 0})";
        QTest::newRow("read the offset from before the save") << 200 << before << false;
        QTest::newRow("read failed") << 500 << QByteArray("busy") << false;
        QTest::newRow("read failed, sheet closed meanwhile") << 500 << QByteArray("busy") << true;
    }
    void saveDuringTheStoresReadWaitsForItsEnd() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, closeMeanwhile);
        const QString uid = SheetFixture::uid();
        QPointer<OffsetSheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        f.hold(path); // the store's read
        f.store->fetch(uid);
        TRY_COMPARE(f.sim->heldCount(), 1);

        child<Tk::CaptionStepper>(sheet, "xStepper")->incrementButton()->click();
        std::optional<OffsetResponse> cachedAtClose;
        connect(sheet.data(), &Tk::SheetFrame::closed, this,
                [&] { cachedAtClose = f.store->offsetByUID().value(uid); });
        QTest::mouseClick(saveButton(sheet), Qt::LeftButton);
        // Waits until the save is answered or the sheet has gone, so the next line can tell a
        // premature close apart.
        TRY_VERIFY(!sheet || sheet->isSaved());
        QVERIFY2(sheet, "the sheet closed before the store's read had ended");
        // Although its post was answered, the sheet stays saving, with a busy button, while the
        // store's earlier read is still out.
        QVERIFY(sheet->isSaving());
        QVERIFY(saveButton(sheet)->isBusy());
        if (closeMeanwhile) {
            QTest::keyClick(sheet, Qt::Key_Escape);
            TRY_VERIFY(!sheet);
        }

        f.fail(path, status, body, 1, "application/json"); // what the held read gets
        QSignalSpy ended(f.store.get(), &DimsStore::fetchEnded);
        f.sim->releaseHeld();
        QVERIFY(ended.wait());
        // The refresh started its own read from inside that end, before anything else could run.
        QVERIFY(f.store->isInFlight(uid));
        TRY_VERIFY(!sheet);
        // Whether the held read returned the old offset or failed, the cache ends up with the
        // saved x of 1, even when no sheet was left to see it.
        TRY_VERIFY(f.store->offsetByUID().contains(uid));
        QCOMPARE(f.store->offsetByUID().value(uid).xDots, 1);
        if (!closeMeanwhile) {
            QVERIFY(cachedAtClose);
            QCOMPARE(cachedAtClose->xDots, 1);
        }
    }

    // The post's answer of 7, -9 replaces the edited 0,0 on screen; 9 × 0.125 = 1.125 shows as
    // 1.1.
    void saveAnsweredWithOtherValuesShowsThemWhileTheStoreReads() {
        QPointer<OffsetSheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        f.hold(path); // the store's re-read
        // The save receives this body; the store's re-read that follows it is the request held.
        f.fail(path, 200, R"({"x_dots": 7, "y_dots": -9})", 1, "application/json");
        QTest::mouseClick(saveButton(sheet), Qt::LeftButton);
        TRY_COMPARE(f.sim->heldCount(), 1);
        QCOMPARE(sheet->xDots(), 7);
        QCOMPARE(caption(sheet, "yStepper"), QStringLiteral("9 dots up (about 1.1 mm)"));
        QVERIFY(child<QWidget>(sheet, "savedLabel")->isVisible());
        // Reset is disabled and Save stays busy while the saved values wait on the store's
        // re-read.
        QVERIFY(!child<QPushButton>(sheet, "resetButton")->isEnabled());
        QVERIFY(saveButton(sheet)->isBusy());
        shoot(sheet, QStringLiteral("offset-saved"));
        f.sim->releaseHeld();
        TRY_VERIFY(!sheet);
    }

    // After a 500 the sheet keeps the edited x of 1 and shows the error, and the store caches
    // nothing.
    void failedSaveKeepsTheEditedValues() {
        QPointer<OffsetSheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        child<Tk::CaptionStepper>(sheet, "xStepper")->incrementButton()->click();
        f.fail(path, 500, "could not write the offset");
        QTest::mouseClick(saveButton(sheet), Qt::LeftButton);
        TRY_VERIFY(!sheet->isSaving());
        QCOMPARE(child<QLabel>(sheet, "saveError")->text(),
                 QStringLiteral("HTTP 500: could not write the offset"));
        QVERIFY(child<QLabel>(sheet, "saveError")->isVisible());
        QVERIFY(!child<QWidget>(sheet, "savedLabel")->isVisible());
        QCOMPARE(sheet->xDots(), 1);
        QVERIFY(saveButton(sheet)->isEnabled());
        QVERIFY(!f.store->offsetByUID().contains(SheetFixture::uid()));
        shoot(sheet, QStringLiteral("offset-save-failed"));
    }

    // The printer's real offset is unknown after a failed read: Save must not overwrite it with 0,0.
    void failedReadHidesTheSteppersAndCannotSave() {
        f.printer().xDots = 40;
        // A garbage answer to the read leaves the real offset unknown, while the simulated printer
        // still holds 40.
        f.sim->setFault(path, SimFault{SimFault::Kind::Garbage});
        QPointer<OffsetSheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        auto* error = child<QLabel>(sheet, "loadError");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), *sheet->loadError());
        QVERIFY(!child<QWidget>(sheet, "editing")->isVisible());
        QVERIFY(!saveButton(sheet)->isEnabled());
        // Reset and Cancel stay enabled even though Save is disabled.
        QVERIFY(child<QPushButton>(sheet, "resetButton")->isEnabled());
        QVERIFY(child<QPushButton>(sheet, "cancelButton")->isEnabled());
        // Neither Return nor a direct click on the disabled Save posts anything.
        QTest::keyClick(sheet, Qt::Key_Return);
        saveButton(sheet)->click();
        QCOMPARE(f.posts(path), 0);
        QCOMPARE(f.printer().xDots, 40);
        shoot(sheet, QStringLiteral("offset-read-failed"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        TRY_VERIFY(!sheet);
    }

    // Return saves the unchanged values as one post; Escape on a second sheet drops its edit
    // without posting.
    void returnSavesAndEscapeCancels() {
        QPointer<OffsetSheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
        QSignalSpy closed(sheet.data(), &Tk::SheetFrame::closed);
        QTest::keyClick(sheet, Qt::Key_Return);
        QVERIFY(closed.wait());
        QCOMPARE(f.posts(path), 1);

        QPointer<OffsetSheet> second = open();
        TRY_VERIFY(!second->isLoading());
        child<Tk::CaptionStepper>(second, "xStepper")->incrementButton()->click();
        QTest::keyClick(second, Qt::Key_Escape);
        TRY_VERIFY(!second);
        QCOMPARE(f.posts(path), 1);
    }

    // Closes one sheet mid-read and another mid-save. The held read is released and settled before
    // the second sheet opens, and a save whose sheet is gone still reaches the store.
    void closedDuringTheReadOrTheSave() {
        f.hold(path);
        QPointer<OffsetSheet> reading = open();
        TRY_COMPARE(f.sim->heldCount(), 1);
        reading->reject();
        TRY_VERIFY(!reading);
        f.sim->releaseHeld();
        f.settle();

        QPointer<OffsetSheet> saving = open();
        TRY_VERIFY(!saving->isLoading());
        child<Tk::CaptionStepper>(saving, "yStepper")->incrementButton()->click();
        f.hold(path);
        // The save button is found by its object name and clicked directly rather than with the
        // mouse.
        saving->findChild<Tk::BusyButton*>(QStringLiteral("defaultButton"))->click();
        TRY_COMPARE(f.sim->heldCount(), 1);
        QTest::keyClick(saving, Qt::Key_Escape);
        TRY_VERIFY(!saving);
        f.sim->releaseHeld();
        // yDots of 1 comes from the single increment; the cache gets it even though the sheet
        // closed before the save was answered.
        TRY_VERIFY(f.store->offsetByUID().contains(SheetFixture::uid()));
        QCOMPARE(f.store->offsetByUID().value(SheetFixture::uid()).yDots, 1);
    }
};

QTEST_MAIN(OffsetSheetTest)
#include "tst_offsetsheet.moc"
