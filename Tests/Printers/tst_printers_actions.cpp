// Calibration, removal of network printers and the sheets of the Printers screen.

#include "PrintersFixture.h"
#include "Wait.h"

#include "AddNetworkPrinterSheet.h"
#include "AgentText.h"
#include "DiagnosticsSheet.h"
#include "OffsetSheet.h"
#include "QualitySheet.h"
#include "Seams.h"

#include <QElapsedTimer>

using namespace PrintersFixture;
using namespace std::chrono_literals;

// Each test gets a new simulated agent and store from init, with printers a, b and c, of which c's
// calibration fails; cleanup restores the seams and zero delays, then destroys the store before
// the agent.
class TestPrintersActions : public QObject {
    Q_OBJECT

    std::unique_ptr<Agent> agent;
    std::unique_ptr<DimsStore> store;

    AgentSim& sim() { return agent->sim; }

    // Yields null when the row is missing, since child returns null for a null parent.
    static QPushButton* calibrateButton(PrintersView& view, const QString& uid) {
        return child<QPushButton>(row(view, uid), "calibrateButton");
    }
    // Last path segment of each recorded request under the printer, in recorded order: a request
    // to /__printers/a/calibrate gives "calibrate".
    static QStringList pathsFor(const AgentSim& sim, const QString& uid) {
        QStringList paths;
        for (const SimRequest& r : sim.requests(QStringLiteral("/__printers/%1/*").arg(uid)))
            paths << r.decodedPath.section('/', -1);
        return paths;
    }

private slots:
    void init() {
        agent = std::make_unique<Agent>();
        store = std::make_unique<DimsStore>();
        SimPrinter failing = printer("c", "Gamma");
        failing.calibrationFails = true;
        sim().printers = {printer("a", "Alpha"), printer("b", "Beta"), failing};
        // The first delay is how long a calibration message stays and the second is the wait
        // before the settings re-read; calibrateRefused swaps them to 800 and 200 so the re-read
        // would land before the clearing.
        PrintersView::setCalibrationDelaysForTesting(400ms, 800ms);
    }
    void cleanup() {
        // Puts back the alert and URL seams that single tests replace, so no stub leaks into the
        // next test.
        Tk::Seams::reset();
        PrintersView::setCalibrationDelaysForTesting(0ms, 0ms);
        store.reset();
        agent.reset();
    }

    // While one request is in flight every Calibrate button is disabled and only its row says so;
    // on success the message shows, clears, and the printer's settings are read again afterwards.
    void calibrateSuccess() {
        auto view = openScreen(store.get());
        // Holding the calibrate request keeps it in flight so the disabled buttons and the row's
        // label can be checked.
        sim().setFault("/__printers/*/calibrate", {.kind = SimFault::Kind::Hold});
        // Clearing here leaves pathsFor with this test's requests alone, without those of the
        // screen's first load.
        sim().clearRequests();
        QTest::mouseClick(calibrateButton(*view, "a"), Qt::LeftButton);
        TRY_COMPARE(sim().heldCount(), 1);
        // One request in flight disables the button in every row, not just in the row that was
        // clicked.
        for (const char* uid : {"a", "b", "c"})
            QVERIFY2(!calibrateButton(*view, uid)->isEnabled(), uid);
        QVERIFY(shown(row(*view, "a"), "calibrateLabel"));
        QCOMPARE(text(row(*view, "a"), "calibrateLabel"), QStringLiteral("Calibrating…"));
        QVERIFY(!shown(row(*view, "b"), "calibrateLabel"));
        QCOMPARE(calibrateButton(*view, "b")->text(), QStringLiteral("Calibrate"));

        sim().releaseHeld();
        TRY_VERIFY(shown(row(*view, "a"), "calibrateFlash"));
        QCOMPARE(text(row(*view, "a"), "calibrateFlash"),
                 QStringLiteral("Calibrating — the printer will feed a few labels"));
        // Success shows in green; a refusal in calibrateRefused shows in red.
        QCOMPARE(child<QLabel>(row(*view, "a"), "calibrateFlash")->palette().color(QPalette::WindowText),
                 Tk::color(Tk::Color::Green));
        QVERIFY(!shown(row(*view, "b"), "calibrateFlash"));
        QVERIFY(calibrateButton(*view, "b")->isEnabled());
        QCOMPARE(calibrateButton(*view, "a")->text(), QStringLiteral("Calibrate"));
        // The 800 ms re-read has not run yet, so the quality cache still lacks a.
        QVERIFY(!store->qualityByUID().contains("a"));

        // The message clears after 400 ms, and the re-read at 800 ms then fills the cache.
        TRY_VERIFY(!shown(row(*view, "a"), "calibrateFlash"));
        TRY_VERIFY(store->qualityByUID().contains("a"));
        // Geometry and offset are read in parallel; quality only after both.
        const QStringList paths = pathsFor(sim(), "a");
        // Four requests: calibrate, the two parallel reads, then quality.
        QCOMPARE(paths.size(), 4);
        QCOMPARE(paths.first(), QStringLiteral("calibrate"));
        // Compared as a set because the two parallel reads may be recorded in either order.
        QCOMPARE((QSet<QString>{paths[1], paths[2]}), (QSet<QString>{"dims", "offset"}));
        QCOMPARE(paths.last(), QStringLiteral("quality"));
        // Calibrating a sends nothing for b.
        QCOMPARE(sim().count("/__printers/b/*"), 0);
    }

    // A refused calibration shows the client's "HTTP …" text and reads nothing again.
    void calibrateRefused() {
        PrintersView::setCalibrationDelaysForTesting(800ms,
                                                     200ms); // the re-read would come before the clearing
        auto view = openScreen(store.get());
        sim().clearRequests();
        QTest::mouseClick(calibrateButton(*view, "c"), Qt::LeftButton);
        TRY_VERIFY(shown(row(*view, "c"), "calibrateFlash"));
        QCOMPARE(text(row(*view, "c"), "calibrateFlash"),
                 QStringLiteral("HTTP 500: calibration failed: no media detected"));
        QCOMPARE(child<QLabel>(row(*view, "c"), "calibrateFlash")->palette().color(QPalette::WindowText),
                 Tk::color(Tk::Color::Red));
        QVERIFY(calibrateButton(*view, "a")->isEnabled());
        TRY_VERIFY(!shown(row(*view, "c"), "calibrateFlash"));
        // A refused calibration sends no re-read, even though its 200 ms delay passed long before
        // the clearing waited for above.
        QCOMPARE(pathsFor(sim(), "c"), QStringList{"calibrate"});
    }

    // A's clearing leaves B's newer message alone; B's own clearing removes it.
    void calibrateAThenB() {
        // A 1000 ms message, with the re-read pushed out to 5000 ms so it stays out of the way.
        PrintersView::setCalibrationDelaysForTesting(1000ms, 5000ms);
        auto view = openScreen(store.get());
        QTest::mouseClick(calibrateButton(*view, "a"), Qt::LeftButton);
        TRY_VERIFY(shown(row(*view, "a"), "calibrateFlash"));
        QElapsedTimer sinceA;
        sinceA.start();
        // B starts halfway through A's message, so A's clearing comes well before B's.
        TRY_VERIFY_WITH_TIMEOUT(sinceA.elapsed() > 500, 2000);
        QTest::mouseClick(calibrateButton(*view, "b"), Qt::LeftButton);
        TRY_VERIFY(shown(row(*view, "b"), "calibrateFlash"));
        // B's message replaced A's at once: the screen holds one message, so a's row shows none.
        QVERIFY(!shown(row(*view, "a"), "calibrateFlash"));
        // Past A's 1000 ms clearing time B's message still shows, so A's timer did not remove it.
        TRY_VERIFY_WITH_TIMEOUT(sinceA.elapsed() > 1200, 3000);
        QVERIFY(shown(row(*view, "b"), "calibrateFlash"));
        // B's own timer, about 1000 ms after B started, finally leaves no message.
        TRY_VERIFY(!view->calibrateFlash());
    }

    // The re-read belongs to the printer, not to the screen: it lands in the cache after the screen is
    // gone, also when the screen went while the calibration request itself was in flight.
    void rereadOutlivesScreen_data() {
        QTest::addColumn<bool>("duringRequest");
        QTest::newRow("during the wait") << false;
        QTest::newRow("during the request") << true;
    }
    void rereadOutlivesScreen() {
        QFETCH(bool, duringRequest);
        auto view = openScreen(store.get());
        if (duringRequest)
            sim().setFault("/__printers/*/calibrate", {.kind = SimFault::Kind::Hold});
        QTest::mouseClick(calibrateButton(*view, "a"), Qt::LeftButton);
        if (duringRequest)
            TRY_COMPARE(sim().heldCount(), 1);
        else
            TRY_VERIFY(view->calibrateFlash());
        // The screen is destroyed while the request is held or while the message waits; the
        // re-read must still happen without it.
        view.reset();
        sim().releaseHeld();
        // Changing dpi only after the screen is gone shows that the cache below was filled by a
        // read made later.
        sim().printer("a")->dpi = 300;
        TRY_VERIFY(store->qualityByUID().contains("a"));
        // The dims read lands in byUID with the new dpi, alongside the quality entry.
        QCOMPARE(store->byUID().value("a").dpi, 300);
    }

    void removalCancelled() {
        // Markup stays text, and a right-to-left override cannot turn the message around.
        sim().printers << printer("net:1", QStringLiteral("Dock <b>printer</b> \u202E"), "network");
        auto view = openScreen(store.get());
        // A USB printer shows no Remove button in its row; the network printer's row has one.
        QVERIFY(!child(row(*view, "a"), "removeButton")->isVisibleTo(row(*view, "a")));
        QTest::mouseClick(child<QAbstractButton>(row(*view, "net:1"), "removeButton"), Qt::LeftButton);
        QVERIFY(view->pendingRemove());
        auto* dialog = child<Tk::ConfirmationDialog>(view.get(), "confirmDialog");
        QVERIFY(dialog);
        QCOMPARE(text(dialog, "confirmTitle"), QStringLiteral("Remove this network printer?"));
        // The markup stays as literal characters and U+202E comes out as U+FFFD.
        QCOMPARE(text(dialog, "confirmMessage"),
                 QStringLiteral("Dock <b>printer</b> \uFFFD will be removed from your list. You can add it "
                                "back any time using "
                                "its IP address."));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Remove"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(!view->pendingRemove());
        TRY_VERIFY(!child(view.get(), "confirmDialog"));
        // Cancelling sends no removal request.
        QCOMPARE(sim().count("/__network-printers*"), 0);
    }

    // A refused removal keeps the list and says in an alert of its own why it failed, the agent's text
    // bounded and its bidi controls made harmless.
    void removalRefusedKeepsTheList_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("alertText");
        QTest::newRow("short") << QByteArray("not allowed") << QStringLiteral("HTTP 403: not allowed");
        // An override followed by 5000 extra characters; the expected text comes from the global
        // shownText, which :: picks over the PrintersFixture::shownText brought in by the using
        // directive.
        const QByteArray hostile = "\u202Edewolla ton" + QByteArray(5000, 'x');
        QTest::newRow("long, with an override")
            << hostile << ::shownText(QStringLiteral("HTTP 403: ") + QString::fromUtf8(hostile));
    }
    void removalRefusedKeepsTheList() {
        QFETCH(QByteArray, body);
        QFETCH(QString, alertText);
        QStringList alerts;
        // The alert seam records each alert's title and text so the test can read them.
        Tk::Seams::warningAlert = [&](QWidget*, const QString& title, const QString& text) {
            alerts << title << text;
        };
        sim().printers << printer("net:1", "Dock", "network");
        sim().setFault("/__network-printers/*",
                       {.kind = SimFault::Kind::Status, .status = 403, .body = body});
        auto view = openScreen(store.get());
        QTest::mouseClick(child<QAbstractButton>(row(*view, "net:1"), "removeButton"), Qt::LeftButton);
        QTest::mouseClick(child<Tk::ConfirmationDialog>(view.get(), "confirmDialog")->confirmButton(),
                          Qt::LeftButton);
        // One alert gives two entries, its title then its text.
        TRY_COMPARE(alerts.size(), 2);
        QCOMPARE(alerts.first(), QStringLiteral("Couldn't remove printer"));
        QCOMPARE(alerts.last(), alertText);
        QVERIFY(!alerts.last().contains(QChar(0x202E)));
        // The screen shows no load error and keeps the list, the row and all four printers, with
        // no removal pending.
        QVERIFY(!view->loadError());
        QVERIFY(!shown(view.get(), "loadErrorBox"));
        QVERIFY(shown(view.get(), "printerListSection"));
        QVERIFY(row(*view, "net:1"));
        QCOMPARE(view->printers().size(), 4);
        QVERIFY(!view->pendingRemove());
    }

    // The user learns of a failed removal even after leaving the screen, which took nothing with it.
    void removalFailingAfterTheScreenClosed() {
        QStringList alerts;
        Tk::Seams::warningAlert = [&](QWidget*, const QString& title, const QString&) { alerts << title; };
        sim().printers << printer("net:1", "Dock", "network");
        auto view = openScreen(store.get());
        // Set after the screen has loaded, so the hold meets the removal request.
        sim().setFault("/__network-printers/*", {.kind = SimFault::Kind::Hold});
        QTest::mouseClick(child<QAbstractButton>(row(*view, "net:1"), "removeButton"), Qt::LeftButton);
        QTest::mouseClick(child<Tk::ConfirmationDialog>(view.get(), "confirmDialog")->confirmButton(),
                          Qt::LeftButton);
        TRY_COMPARE(sim().heldCount(), 1);
        // The screen goes while the removal is still held.
        view.reset();
        sim().dropHeld();
        // With the screen gone, ending the held request still raises the alert.
        TRY_COMPARE(alerts, QStringList{QStringLiteral("Couldn't remove printer")});
    }

    void removalReloads() {
        sim().networkPrinters = {{"Dock", "192.0.2.9", 9100}};
        sim().printers << printer("net:192.0.2.9:9100", "Dock", "network");
        auto view = openScreen(store.get());
        QTest::mouseClick(child<QAbstractButton>(row(*view, "net:192.0.2.9:9100"), "removeButton"),
                          Qt::LeftButton);
        QTest::mouseClick(child<Tk::ConfirmationDialog>(view.get(), "confirmDialog")->confirmButton(),
                          Qt::LeftButton);
        TRY_VERIFY(!row(*view, "net:192.0.2.9:9100"));
        QVERIFY(!shown(view.get(), "loadErrorBox"));
        // Exactly one removal request was sent before the reload took the row away.
        QCOMPARE(sim().count("/__network-printers/*"), 1);
    }

    // Each button presents its sheet for the row's printer; closing the sheet clears the field.
    void sheets() {
        auto view = openScreen(store.get());
        QTest::mouseClick(child<QPushButton>(row(*view, "b"), "diagnosticsButton"), Qt::LeftButton);
        // Each button sets the matching target to the row's printer while its sheet is open, and
        // reject clears it again.
        QCOMPARE(view->diagnosticsTarget()->uid, QStringLiteral("b"));
        auto* diagnostics = view->findChild<DiagnosticsSheet*>();
        QVERIFY(diagnostics && diagnostics->isVisible());
        diagnostics->reject();
        QVERIFY(!view->diagnosticsTarget());

        QTest::mouseClick(child<QPushButton>(row(*view, "a"), "qualityButton"), Qt::LeftButton);
        QCOMPARE(view->qualityTarget()->uid, QStringLiteral("a"));
        QVERIFY(view->findChild<QualitySheet*>());
        view->findChild<QualitySheet*>()->reject();
        QVERIFY(!view->qualityTarget());

        QTest::mouseClick(child<QPushButton>(row(*view, "a"), "offsetButton"), Qt::LeftButton);
        QCOMPARE(view->offsetTarget()->uid, QStringLiteral("a"));
        QVERIFY(view->findChild<OffsetSheet*>());
        view->findChild<OffsetSheet*>()->reject();
        QVERIFY(!view->offsetTarget());

        view->setTransport(PrintersView::Transport::network);
        QTest::mouseClick(child<QPushButton>(view.get(), "addNetworkPrinterButton"), Qt::LeftButton);
        QVERIFY(view->showAddNetworkSheet());
        auto* add = view->findChild<AddNetworkPrinterSheet*>();
        QVERIFY(add && add->isVisible());
        add->reject();
        QVERIFY(!view->showAddNetworkSheet());
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestPrintersActions)
#include "tst_printers_actions.moc"
