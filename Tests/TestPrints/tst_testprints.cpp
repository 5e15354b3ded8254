// The Test prints screen against the stand-in agent: loading both lists, the content it shows, and
// printing sample labels with their row marks.

#include "TestPrintsFixture.h"
#include "Wait.h"

#include "AgentText.h"
#include "TextLabels.h"
#include "Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTextDocument>

using Kind = TestPrintsView::PrintRowState::Kind;

namespace {
// A fault of kind Garbage, with every other field left at its default; the load tests put it on a
// list request so that the reply cannot be read and the screen shows a load error.
SimFault garbage() {
    SimFault f;
    f.kind = SimFault::Kind::Garbage;
    return f;
}
// Only the status code, body and remaining count are set; kind keeps its default. Callers pass
// remaining as 1 where one request should fail, and the default of -1 is passed through when they
// give none.
SimFault status(int code, QByteArray body, int remaining = -1) {
    SimFault f;
    f.status = code;
    f.body = std::move(body);
    f.remaining = remaining;
    return f;
}
// A Hold fault keeps matching requests at the simulated agent until releaseHeld(), so a test can
// act while a request is still under way; heldCount() tells when the request has arrived.
SimFault hold(int remaining = -1) {
    SimFault f;
    f.kind = SimFault::Kind::Hold;
    f.remaining = remaining;
    return f;
}
// Gives an empty string when no errorText label exists, so a missing label makes the comparison
// fail instead of dereferencing null.
QString errorShown(const TestPrintsFixture& f) {
    auto* text = f.view->findChild<QLabel*>(QStringLiteral("errorText"));
    return text ? text->text() : QString();
}
} // namespace

// Each test builds its own TestPrintsFixture, so no simulated agent, cache or screen is shared
// between tests; only the sent duration set once below is common to all.
class TestPrintsViewTest : public QObject {
    Q_OBJECT
private slots:
    // One second of "sent" for the whole run: the tests that wait with TRY_COMPARE for a row to go
    // back to idle rely on this delay, and printingTwiceWithinTheSentTime uses it to order one
    // reset against another.
    void initTestCase() { TestPrintsView::setSentDurationForTesting(std::chrono::milliseconds(1000)); }

    void firstShowSelectsTheFirstPrinterAndCachesBoth() {
        TestPrintsFixture f;
        // The screen is built by hand here, not through showLoaded(), so its state can be checked
        // before the first reply has been read.
        f.view = std::make_unique<TestPrintsView>(&f.store);
        f.view->resize(760, 900);
        f.view->show();
        // The first load starts at once: a spinner while nothing is listed, Refresh disabled.
        QVERIFY(f.view->loading);
        QVERIFY(f.showing("loadingRow"));
        QVERIFY(!f.view->findChild<QPushButton*>(QStringLiteral("refreshButton"))->isEnabled());
        // No printer listed yet: the caption alone, with no empty room under it.
        QVERIFY(f.showing("printerCaption"));
        QVERIFY(!f.showing("printerRows"));
        // From here on both lists have been read and laid out.
        QVERIFY(f.waitIdle());

        // The first printer of the fixture's list is selected when nothing was selected before.
        QCOMPARE(f.view->selectedPrinterUID, std::optional<QString>(QStringLiteral("p1")));
        // The fixture lists three sample labels: shipping, barcode and text.
        QCOMPARE(f.view->demos.size(), 3);
        QVERIFY(f.showing("demoList"));
        QVERIFY(!f.showing("loadingRow"));
        for (const char* id : {"shipping", "barcode", "text"}) {
            QVERIFY(f.printButton(id));
            QVERIFY(f.printButton(id)->isEnabled());
        }
        QVERIFY(f.printerRow("p1")->isSelectedRow());
        QVERIFY(!f.printerRow("p2")->isSelectedRow());
        QVERIFY(f.view->findChild<QPushButton*>(QStringLiteral("refreshButton"))->isEnabled());
        // fetchAll asked for both printers: geometry and offset of each, no probing and no quality.
        TRY_VERIFY(f.store.byUID().contains("p1") && f.store.byUID().contains("p2"));
        TRY_VERIFY(f.store.offsetByUID().contains("p1") && f.store.offsetByUID().contains("p2"));
        // One dims request per printer; the "*" in the quality pattern matches every printer, so
        // no quality request went out at all.
        QCOMPARE(f.sim.count("/__printers/p1/dims"), 1);
        QCOMPARE(f.sim.count("/__printers/p2/offset"), 1);
        QCOMPARE(f.sim.count("/__printers/*/quality"), 0);
    }

    // Cleared before the screen is shown, so the very first load finds no printer.
    void noPrinterShowsTheBoxAndDisablesEveryPrint() {
        TestPrintsFixture f;
        f.sim.printers.clear();
        QVERIFY(f.showLoaded());
        QVERIFY(f.showing("noPrintersBox"));
        QVERIFY(!f.showing("demoList"));
        // With no printer the selection stays empty; every Print is then disabled, as the loop
        // checks.
        QVERIFY(!f.view->selectedPrinterUID);
        QVERIFY(f.view->findChildren<PrinterRow*>().isEmpty());
        QVERIFY(f.showing("printerCaption"));
        QVERIFY(!f.showing("printerRows"));
        for (const char* id : {"shipping", "barcode", "text"})
            QVERIFY(f.view->rowDisabled(id));
    }

    // An empty but successful label list shows the fixed message, not the error box.
    void noSampleLabels() {
        TestPrintsFixture f;
        f.sim.demos.clear();
        QVERIFY(f.showLoaded());
        QVERIFY(f.showing("noDemos"));
        QCOMPARE(f.view->findChild<QLabel*>(QStringLiteral("noDemos"))->text(),
                 QStringLiteral("No sample labels available right now."));
    }

    // Which request fails and whether the shorter label list from the second load is kept.
    void failedLoadKeepsWhatWasLoaded_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("newDemosKept");
        // The label list fails, so the old three labels stay.
        QTest::newRow("labels fail") << "/__demos" << false;
        // The labels are read first and kept (two of them), then the printer list fails and the
        // old printers stay.
        QTest::newRow("printers fail after the labels") << "/available" << true;
    }
    void failedLoadKeepsWhatWasLoaded() {
        QFETCH(QString, failing);
        QFETCH(bool, newDemosKept);
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        TRY_VERIFY(f.store.byUID().contains("p2"));
        // Snapshots taken before the second load, to show that a failure keeps what was already
        // loaded.
        const auto oldDemos = f.view->demos;
        const auto oldPrinters = f.view->printers;

        // Both lists are shortened, so a list that did get replaced shows up as one entry shorter.
        f.sim.demos.removeLast();
        f.sim.printers.removeLast();
        f.sim.setFault(failing, garbage());
        f.store.removeDims("p2"); // so the fetch that follows the failure is visible
        f.view->load();
        QVERIFY(f.waitIdle());

        QVERIFY(f.view->loadError);
        QVERIFY(!f.view->loadError->isEmpty());
        QVERIFY(f.showing("loadErrorBox"));
        QCOMPARE(errorShown(f), *f.view->loadError);
        QCOMPARE(f.view->printers, oldPrinters);
        // Worked case: "labels fail" keeps the 3 old labels, "printers fail after the labels"
        // shows the 2 newly read ones.
        QCOMPARE(f.view->demos.size(), newDemosKept ? 2 : 3);
        if (!newDemosKept)
            QCOMPARE(f.view->demos, oldDemos);
        // The selection survives the failed load.
        QCOMPARE(f.view->selectedPrinterUID, std::optional<QString>(QStringLiteral("p1")));
        // The cache is still asked for the printers as they stand (the old list, p2 included).
        QCOMPARE(f.sim.count("/__printers/p2/dims"), 2);

        // The next successful load clears the error.
        f.sim.clearFaults();
        // Faults are cleared first, so this load succeeds and brings the printer list down to the
        // one that is left.
        f.view->load();
        QVERIFY(f.waitIdle());
        QVERIFY(!f.view->loadError);
        QVERIFY(f.showing("demoList"));
        QCOMPARE(f.view->printers.size(), 1);
    }

    // Without sample labels the printers list is not wanted: its request is aborted, not left to run.
    void printersRequestHungUpWhenTheLabelsFail() {
        TestPrintsFixture f;
        // The printer list is held open while the label list answers 503, so the printer request
        // is still running when the labels fail.
        f.sim.setFault("/available", SimFault{.kind = SimFault::Kind::Hold});
        f.sim.setFault("/__demos", SimFault{.kind = SimFault::Kind::Status, .status = 503});
        QSignalSpy hungUp(&f.sim, &AgentSim::hungUp);
        f.view = std::make_unique<TestPrintsView>(&f.store);
        f.view->show();
        TRY_COMPARE(hungUp.count(), 1);
        // The only request hung up is the printer list.
        QCOMPARE(hungUp.first().first().value<SimRequest>().decodedPath, QStringLiteral("/available"));
        QVERIFY(f.waitIdle());
        // A 503 on the label list is reported as a reply that could not be read.
        QVERIFY(
            f.view->loadError->startsWith(QStringLiteral("Couldn't read the agent's reply: DemosResponse")));
    }

    void fullRefreshFailureNeitherProbesNorFetches() {
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        // Waits for the first load's cache fill to finish, so that clearRequests() below starts
        // from zero.
        TRY_VERIFY(f.store.offsetByUID().contains("p2"));
        f.sim.clearRequests();
        f.sim.setFault("/available", garbage());
        // p1's dims are removed so that any fetch made after the failed refresh would show up in
        // the count.
        f.store.removeDims("p1");
        QTest::mouseClick(f.view->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
        QVERIFY(f.waitIdle());
        QVERIFY(f.view->loadError);
        // The pattern covers every per-printer request, so neither a probe nor a cache fetch
        // followed the failure.
        QCOMPARE(f.sim.count("/__printers/*"), 0);
    }

    // Ctrl+R reloads the lists, but unlike the Refresh button, which rowStatesSurviveARefresh
    // shows probing each printer, it sends no probe.
    void refreshShortcutLoadsWithoutProbing() {
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        f.view->activateWindow();
        // The shortcut only reaches the screen once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
        f.sim.clearRequests();
        QTest::keyClick(f.view.get(), Qt::Key_R, Qt::ControlModifier);
        // One label-list request shows that the shortcut did start a load.
        TRY_COMPARE(f.sim.count("/__demos"), 1);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.sim.count("/__printers/*/dims?probe=true"), 0);
    }

    // Clicks on the copies stepper, the resolution picked, and the copies and dpi that should
    // result.
    void copiesAndResolutionShapeTheOneWrite_data() {
        QTest::addColumn<int>("plusClicks");
        QTest::addColumn<int>("minusClicks");
        QTest::addColumn<int>("dpiIndex");
        QTest::addColumn<int>("copies");
        QTest::addColumn<qint64>("dpi");
        QTest::newRow("one copy at 203") << 0 << 0 << 0 << 1 << qint64(203);
        QTest::newRow("three copies") << 2 << 0 << 0 << 3 << qint64(203);
        QTest::newRow("300 dpi") << 0 << 0 << 1 << 1 << qint64(300);
        // From 1, fourteen clicks on plus would give 15; the stepper stops at 10, and index 2
        // picks 600 dpi.
        QTest::newRow("stepper stops at 10") << 14 << 0 << 2 << 10 << qint64(600);
        // One click on plus gives 2; minus is clicked only while it is enabled, so it stops at 1
        // and the extra clicks are skipped.
        QTest::newRow("stepper stops at 1") << 1 << 5 << 0 << 1 << qint64(203);
    }
    void copiesAndResolutionShapeTheOneWrite() {
        QFETCH(int, plusClicks);
        QFETCH(int, minusClicks);
        QFETCH(int, dpiIndex);
        QFETCH(int, copies);
        QFETCH(qint64, dpi);
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        auto* stepper = f.view->findChild<Tk::CaptionStepper*>(QStringLiteral("copiesStepper"));
        auto* picker = f.view->findChild<QComboBox*>(QStringLiteral("dpiPicker"));
        // Three resolutions, with 203 dpi at index 0 and 600 dpi at index 2.
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->itemText(0), QStringLiteral("203 dpi"));
        QCOMPARE(picker->itemText(2), QStringLiteral("600 dpi"));
        for (int i = 0; i < plusClicks; ++i)
            QTest::mouseClick(stepper->incrementButton(), Qt::LeftButton);
        for (int i = 0; i < minusClicks; ++i)
            if (stepper->decrementButton()->isEnabled())
                QTest::mouseClick(stepper->decrementButton(), Qt::LeftButton);
        picker->setCurrentIndex(dpiIndex);
        QCOMPARE(f.view->copies, qint64(copies));
        QCOMPARE(f.view->dpi, dpi);
        QCOMPARE(stepper->captionLabel()->text(), QStringLiteral("Copies: %1").arg(copies));

        QTest::mouseClick(f.printButton("barcode"), Qt::LeftButton);
        TRY_COMPARE(f.kind("barcode"), Kind::sent);
        // All copies go out in a single write, made of the label's ZPL repeated once per copy, for
        // the dpi that was picked.
        QCOMPARE(f.writtenData(), QStringList{AgentSim::demoZpl("barcode", dpi).repeated(copies)});
        const auto write = f.sim.requests("/write").first();
        QCOMPARE(
            QJsonDocument::fromJson(write.body).object().value("device").toObject().value("uid").toString(),
            QStringLiteral("p1"));
        // The label's ZPL is asked for with the chosen resolution as its only query.
        QCOMPARE(f.sim.requests("/__demos/barcode").first().query,
                 QByteArray("dpi=") + QByteArray::number(dpi));
    }

    void copiesAreReadWhenTheZplArrives() {
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        // With hold(1), only the next label ZPL request is held, so the copies can be changed
        // while the print waits for its ZPL.
        f.sim.setFault("/__demos/*", hold(1));
        QTest::mouseClick(f.printButton("text"), Qt::LeftButton);
        TRY_COMPARE(f.sim.heldCount(), 1);
        auto* stepper = f.view->findChild<Tk::CaptionStepper*>(QStringLiteral("copiesStepper"));
        QTest::mouseClick(stepper->incrementButton(), Qt::LeftButton);
        f.sim.releaseHeld();
        TRY_COMPARE(f.kind("text"), Kind::sent);
        // The increment made while the ZPL was held counts: 2 copies at the default 203 dpi, so
        // copies are read only once the ZPL arrives.
        QCOMPARE(f.writtenData(), QStringList{AgentSim::demoZpl("text", 203).repeated(2)});
    }

    void clickingARowSelectsItOnly() {
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        auto* picker = f.view->findChild<QComboBox*>(QStringLiteral("dpiPicker"));
        // 600 dpi is picked before the click, to show that selecting a printer leaves the
        // resolution alone.
        picker->setCurrentIndex(2);
        QTest::mouseClick(f.printerRow("p2"), Qt::LeftButton, {}, QPoint(300, 12));
        QCOMPARE(f.view->selectedPrinterUID, std::optional<QString>(QStringLiteral("p2")));
        QVERIFY(f.printerRow("p2")->isSelectedRow());
        QVERIFY(!f.printerRow("p1")->isSelectedRow());
        QCOMPARE(f.view->dpi, qint64(600));
        // Clicking a row only selects it; nothing is printed.
        QCOMPARE(f.sim.count("/write"), 0);

        QTest::mouseClick(f.printButton("shipping"), Qt::LeftButton);
        TRY_COMPARE(f.sim.count("/write"), 1);
        const auto body = QJsonDocument::fromJson(f.sim.requests("/write").first().body).object();
        QCOMPARE(body.value("device").toObject().value("uid").toString(), QStringLiteral("p2"));
        // The write names the selected printer and its connection, here p2 on the network.
        QCOMPARE(body.value("device").toObject().value("connection").toString(), QStringLiteral("network"));
    }

    void vanishedSelectionIsKeptAndPrintDoesNothing() {
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        QTest::mouseClick(f.printerRow("p2"), Qt::LeftButton);
        // p2, which is selected, is dropped from the list before the reload.
        f.sim.printers.removeLast();
        f.view->load();
        QVERIFY(f.waitIdle());
        // The selection is kept even though no row matches it any more, and no other row takes
        // over.
        QCOMPARE(f.view->selectedPrinterUID, std::optional<QString>(QStringLiteral("p2")));
        QVERIFY(!f.printerRow("p2"));
        QVERIFY(!f.printerRow("p1")->isSelectedRow());
        QVERIFY(f.printButton("shipping")->isEnabled());
        f.sim.clearRequests();
        QTest::mouseClick(f.printButton("shipping"), Qt::LeftButton);
        // The click starts nothing: the row stays idle and gets no state entry.
        QCOMPARE(f.kind("shipping"), Kind::idle);
        QVERIFY(!f.view->perRowState.contains("shipping"));
        // Give any stray request the time to arrive through a load that does reach the stand-in.
        f.view->load();
        QVERIFY(f.waitIdle());
        // Neither the label's ZPL nor a write was asked for.
        QCOMPARE(f.sim.count("/__demos/*"), 0);
        QCOMPARE(f.sim.count("/write"), 0);
    }

    // The request that fails on the first try: fetching the label's ZPL, or the write.
    void failedThenSuccessfulPrint_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("label's ZPL") << "/__demos/*";
        QTest::newRow("write") << "/write";
    }
    void failedThenSuccessfulPrint() {
        QFETCH(QString, failing);
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        // Only the first matching request answers 500, with this body.
        f.sim.setFault(failing, status(500, "printer on fire", 1));
        QTest::mouseClick(f.printButton("shipping"), Qt::LeftButton);
        TRY_COMPARE(f.kind("shipping"), Kind::failed);
        DemoRow* row = f.row("shipping");
        auto* failedMark = row->findChild<QLabel*>(QStringLiteral("statusFailed"));
        QVERIFY(failedMark->isVisibleTo(row));
        // The failure text is built from the status code and the reply body.
        QCOMPARE(failedMark->toolTip(), QStringLiteral("HTTP 500: printer on fire"));
        // A screen reader hears the mark and what failed, as the tooltip shows it.
        QCOMPARE(failedMark->accessibleName(), QStringLiteral("Failed"));
        QCOMPARE(failedMark->accessibleDescription(), QStringLiteral("HTTP 500: printer on fire"));
        QCOMPARE(f.view->rowState("shipping").failureText, QStringLiteral("HTTP 500: printer on fire"));
        // The failed row can be printed again, and the other rows are untouched.
        QVERIFY(f.printButton("shipping")->isEnabled());
        QCOMPARE(f.kind("barcode"), Kind::idle);

        // The retry's write is held, so the "sending" state can be checked while it runs.
        f.sim.setFault("/write", hold(1));
        QTest::mouseClick(f.printButton("shipping"), Qt::LeftButton);
        TRY_COMPARE(f.sim.heldCount(), 1);
        QCOMPARE(f.kind("shipping"), Kind::sending);
        QVERIFY(row->findChild<QWidget*>(QStringLiteral("statusSending"))->isVisibleTo(row));
        // While sending, the earlier failure mark is hidden and only this row's button is
        // disabled.
        QVERIFY(!failedMark->isVisibleTo(row));
        QVERIFY(!f.printButton("shipping")->isEnabled());
        QVERIFY(f.printButton("barcode")->isEnabled());

        f.sim.releaseHeld();
        TRY_COMPARE(f.kind("shipping"), Kind::sent);
        auto* sentMark = row->findChild<QLabel*>(QStringLiteral("statusSent"));
        QVERIFY(sentMark->isVisibleTo(row));
        QCOMPARE(sentMark->toolTip(), QStringLiteral("Sent to the printer"));
        // After the sent duration the row goes back to idle and shows no mark.
        TRY_COMPARE(f.kind("shipping"), Kind::idle);
        QVERIFY(!sentMark->isVisibleTo(row));
        QVERIFY(!row->findChild<QWidget*>(QStringLiteral("statusSending"))->isVisibleTo(row));
    }

    void printingTwiceWithinTheSentTime() {
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        // Twice in a row: both go out, and the label returns to idle.
        QTest::mouseClick(f.printButton("shipping"), Qt::LeftButton);
        TRY_COMPARE(f.kind("shipping"), Kind::sent);
        QTest::mouseClick(f.printButton("shipping"), Qt::LeftButton);
        TRY_COMPARE(f.sim.count("/write"), 2);
        TRY_COMPARE(f.kind("shipping"), Kind::idle);
        // The second print's reset is still pending and would cut the next "sent" short: a print of
        // "barcode", started after it with the same delay, shows when it has fired.
        QTest::mouseClick(f.printButton("barcode"), Qt::LeftButton);
        TRY_COMPARE(f.kind("barcode"), Kind::sent);
        TRY_COMPARE(f.kind("barcode"), Kind::idle);

        // A second attempt still under way when the first reset fires stays "sending". The reset of
        // "text", started later with the same delay, shows that the first one has fired.
        QTest::mouseClick(f.printButton("shipping"), Qt::LeftButton);
        TRY_COMPARE(f.kind("shipping"), Kind::sent);
        f.sim.setFault("/write", hold(1));
        QTest::mouseClick(f.printButton("shipping"), Qt::LeftButton);
        TRY_COMPARE(f.sim.heldCount(), 1);
        QTest::mouseClick(f.printButton("text"), Qt::LeftButton);
        TRY_COMPARE(f.kind("text"), Kind::sent);
        TRY_COMPARE(f.kind("text"), Kind::idle);
        QCOMPARE(f.kind("shipping"), Kind::sending);
        f.sim.releaseHeld();
        TRY_COMPARE(f.kind("shipping"), Kind::sent);
        TRY_COMPARE(f.kind("shipping"), Kind::idle);
        // Six writes in all: shipping twice, barcode, shipping once more, the held shipping retry,
        // and text.
        QCOMPARE(f.sim.count("/write"), 6);
    }

    void severalLabelsSendAtOnce() {
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        // hold() with no count holds every label ZPL request, so all three prints wait together.
        f.sim.setFault("/__demos/*", hold());
        for (const char* id : {"shipping", "barcode", "text"})
            QTest::mouseClick(f.printButton(id), Qt::LeftButton);
        TRY_COMPARE(f.sim.heldCount(), 3);
        for (const char* id : {"shipping", "barcode", "text"})
            QCOMPARE(f.kind(id), Kind::sending);
        f.sim.clearFaults();
        f.sim.releaseHeld();
        // Once released, each held print still sends its own write.
        TRY_COMPARE(f.sim.count("/write"), 3);
    }

    void rowStatesSurviveARefresh() {
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        // Only the next write fails, so barcode ends up marked failed.
        f.sim.setFault("/write", status(503, "busy", 1));
        QTest::mouseClick(f.printButton("barcode"), Qt::LeftButton);
        TRY_COMPARE(f.kind("barcode"), Kind::failed);
        // Index 1 is barcode.
        f.sim.demos.removeAt(1); // the failed label is no longer listed…
        f.sim.clearRequests();
        auto* refresh = f.view->findChild<QPushButton*>(QStringLiteral("refreshButton"));
        QCOMPARE(refresh->toolTip(),
                 QStringLiteral("Look for new printers and read fresh settings from each one"));
        QTest::mouseClick(refresh, Qt::LeftButton);
        // Refresh stays disabled until the load it started has finished.
        QVERIFY(!refresh->isEnabled());
        // …a reload with labels listed shows no spinner, and Print stays usable while it runs.
        QVERIFY(!f.showing("loadingRow"));
        QVERIFY(f.printButton("shipping")->isEnabled());
        QVERIFY(f.waitIdle());
        QVERIFY(refresh->isEnabled());
        // The Refresh button probes each printer again, here p1's dims and p2's quality.
        QCOMPARE(f.sim.count("/__printers/p1/dims?probe=true"), 1);
        QCOMPARE(f.sim.count("/__printers/p2/quality?probe=true"), 1);
        QCOMPARE(f.view->demos.size(), 2);
        // The row is gone but its state is kept, keyed by the label's id.
        QVERIFY(!f.row("barcode"));
        QCOMPARE(f.kind("barcode"), Kind::failed);

        // …and comes back marked failed when it is listed again.
        f.sim.demos.insert(1, {"barcode", "Barcode test", "Code 128 and QR", "2″ × 1″"});
        f.view->load();
        QVERIFY(f.waitIdle());
        QVERIFY(f.row("barcode"));
        QVERIFY(f.row("barcode")
                    ->findChild<QLabel*>(QStringLiteral("statusFailed"))
                    ->isVisibleTo(f.row("barcode")));
    }

    void markupInAgentTextsShowsLiterally() {
        TestPrintsFixture f;
        // Every agent text holds markup, to check that none of it is rendered.
        f.sim.demos = {{"m", "<b>Bold</b> title", "<i>desc</i>", "<u>4x6</u>"}};
        f.sim.printers[0].name = QStringLiteral("<h1>Big</h1>");
        QVERIFY(f.showLoaded());
        DemoRow* row = f.row("m");
        // Every label that shows text uses plain text, so the tags show as typed.
        for (QLabel* l : row->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                QCOMPARE(l->textFormat(), Qt::PlainText);
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("demoTitle"))->text(),
                 QStringLiteral("<b>Bold</b> title"));
        auto* name = f.printerRow("p1")->findChild<QLabel*>(QStringLiteral("printerName"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(name->text(), QStringLiteral("<h1>Big</h1>"));

        f.sim.setFault("/write", status(500, "<b>jam</b>", 1));
        QTest::mouseClick(f.printButton("m"), Qt::LeftButton);
        TRY_COMPARE(f.kind("m"), Kind::failed);
        // The tooltip is read as rich text and its visible text is compared, so the markup in the
        // reply body has to show literally, not as formatting.
        QTextDocument shownTip;
        shownTip.setHtml(row->findChild<QLabel*>(QStringLiteral("statusFailed"))->toolTip());
        QCOMPARE(shownTip.toPlainText(), QStringLiteral("HTTP 500: <b>jam</b>"));
    }

    // The agent's texts may be of any length: a label is given at most the bounded text, the name is
    // elided at its end, the label texts wrap, and none of them widens the screen.
    void longAgentTextsCannotWidenTheScreen_data() {
        // Lengths well above any shown limit, up to one megabyte per text.
        QTest::addColumn<int>("length");
        QTest::newRow("3,000 characters") << 3000;
        QTest::newRow("a megabyte") << (1 << 20);
    }
    void longAgentTextsCannotWidenTheScreen() {
        QFETCH(int, length);
        TestPrintsFixture f;
        // Each kind of agent text gets a long value: printer name and connection, label title,
        // description and size, and the body of a failed write.
        f.sim.printers[1].name = QString(length, 'W');
        f.sim.printers[1].connection = QString(length, 'c');
        f.sim.demos[0].title = QString(length, 'T');
        f.sim.demos[1].description = QString(length, 'D');
        f.sim.demos[2].labelSize = QString(length, 'S');
        f.sim.setFault("/write", status(500, QByteArray(length, 'E'), 1));
        QVERIFY(f.showLoaded());
        // The long texts must not push the screen's width past these bounds.
        QVERIFY(f.view->minimumSizeHint().width() < 600);
        QVERIFY(f.view->sizeHint().width() <= 900);
        auto* name = f.printerRow("p2")->findChild<Tk::ElidedLabel*>(QStringLiteral("printerName"));
        // The name holds the bounded text from shownText and is drawn elided.
        QCOMPARE(name->text(), shownText(f.sim.printers[1].name));
        QVERIFY(name->isElided());

        QTest::mouseClick(f.printButton("shipping"), Qt::LeftButton);
        TRY_COMPARE(f.kind("shipping"), Kind::failed);
        for (QLabel* l : f.view->findChildren<QLabel*>()) {
            // Every label's text and tooltip stays within the bounds given by shownTextLimit,
            // including the failure tooltip made from the megabyte body.
            QVERIFY2(l->text().size() <= shownTextLimit + 1, qPrintable(l->objectName()));
            QVERIFY2(l->toolTip().size() <= 2 * shownTextLimit, qPrintable(l->objectName()));
        }
    }

    // Only the rows in view exist, whatever the lists' lengths; a row scrolled to shows its own label
    // and prints it.
    void longListsBuildOnlyTheRowsInView() {
        TestPrintsFixture f;
        // Added to the fixture's lists: 100000 + 3 labels and 500 + 2 printers, as the counts
        // below show.
        f.sim.addGeneratedDemos(100000);
        f.sim.addGeneratedPrinters(500);
        QVERIFY(f.showLoaded());
        auto* demos = f.view->findChild<Tk::LazyList*>(QStringLiteral("demoList"));
        auto* printers = f.view->findChild<Tk::LazyList*>(QStringLiteral("printerRows"));
        QCOMPARE(demos->count(), 100003);
        QCOMPARE(printers->count(), 502);
        // Far fewer rows are built than listed, whatever the list length.
        QVERIFY(demos->builtRows().size() < 40);
        QVERIFY(f.view->findChildren<DemoRow*>().size() < 60);
        QVERIFY(printers->builtRows().size() < 10);
        QVERIFY(f.view->findChildren<PrinterRow*>().size() < 30);

        demos->scrollToIndex(99999); // after the three labels of the fixture
        // Polled, because rows are built after the scroll has happened.
        TRY_VERIFY(f.row("sample-100000"));
        QCOMPARE(f.row("sample-100000")->findChild<QLabel*>(QStringLiteral("demoTitle"))->text(),
                 QStringLiteral("Sample label 100000"));
        // The built row prints its own label: its ZPL is fetched, then written.
        QTest::mouseClick(f.printButton("sample-100000"), Qt::LeftButton);
        TRY_COMPARE(f.sim.count("/__demos/sample-100000"), 1);
        TRY_COMPARE(f.sim.count("/write"), 1);
    }

    // Which request is held when the screen is destroyed, and how many prints were started before
    // that.
    void screenDestroyedMidRequest_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("writesAfter");
        // In the print cases two prints are started, and both must still reach the printer.
        QTest::newRow("label's ZPL held") << "/__demos/*" << 1;
        QTest::newRow("write held") << "/write" << 1;
        // In the list cases a refresh is held instead, and no write is expected.
        QTest::newRow("labels list held") << "/__demos" << 0;
        QTest::newRow("printers list held") << "/available" << 0;
    }
    void screenDestroyedMidRequest() {
        QFETCH(QString, held);
        QFETCH(int, writesAfter);
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        f.sim.setFault(held, hold());
        if (writesAfter) {
            QTest::mouseClick(f.printButton("shipping"), Qt::LeftButton);
            QTest::mouseClick(f.printButton("text"), Qt::LeftButton);
        } else {
            QTest::mouseClick(f.view->findChild<QPushButton*>(QStringLiteral("refreshButton")),
                              Qt::LeftButton);
        }
        // At least one request is waiting when the screen goes.
        TRY_VERIFY(f.sim.heldCount() >= 1);
        // The screen is destroyed while the request is still held; faults are then cleared so the
        // released requests complete.
        f.view.reset();
        f.sim.clearFaults();
        f.sim.releaseHeld();
        // A print once started still reaches the printer; nothing touches the gone screen.
        if (writesAfter)
            TRY_COMPARE(f.sim.count("/write"), 2);
    }

    void screenDestroyedWhileSentIsShown() {
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        QTest::mouseClick(f.printButton("shipping"), Qt::LeftButton);
        TRY_COMPARE(f.kind("shipping"), Kind::sent);
        // Destroyed while "sent" shows, so its reset to idle is still pending.
        f.view.reset();
        // Long enough for the reset task to wake up and find the screen gone.
        TestPrintsFixture other;
        QVERIFY(other.showLoaded());
        QTest::mouseClick(other.printButton("shipping"), Qt::LeftButton);
        TRY_COMPARE(other.kind("shipping"), Kind::sent);
        TRY_COMPARE(other.kind("shipping"), Kind::idle);
    }
};

// Creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestPrintsViewTest)
#include "tst_testprints.moc"
