// The Printers screen's loading: what it shows while enumerating, after a failure, with no printers,
// and how statuses land; plus its pure helpers and the transport panels.

#include "PrintersFixture.h"
#include "Wait.h"

#include "Seams.h"
#include "Symbols.h"

#include <QScrollArea>

using namespace PrintersFixture;

// Lets Tk::Color serve as a QTest data column in statusSymbols_data.
Q_DECLARE_METATYPE(Tk::Color)

class TestPrintersLoading : public QObject {
    Q_OBJECT

    std::unique_ptr<Agent> agent;
    std::unique_ptr<DimsStore> store;

    AgentSim& sim() { return agent->sim; }

private slots:
    // The Agent starts with an empty state, so a test sees printers only after assigning
    // sim().printers.
    void init() {
        agent = std::make_unique<Agent>();
        store = std::make_unique<DimsStore>();
    }
    // The store goes before the agent, and any seams a test replaced are restored.
    void cleanup() {
        store.reset();
        agent.reset();
        Tk::Seams::reset();
    }

    void slowAgentShowsEnumeratingThenList() {
        sim().printers = {printer("a", "Alpha")};
        // Holding the enumeration request keeps the first load open so the enumerating state can
        // be checked.
        sim().setFault("/available", {.kind = SimFault::Kind::Hold});
        PrintersView view(store.get());
        view.show();
        TRY_COMPARE(sim().heldCount(), 1);
        QVERIFY(view.loading());
        QVERIFY(shown(&view, "enumeratingIndicator"));
        QCOMPARE(text(&view, "enumeratingLabel"), QStringLiteral("Enumerating printers…"));
        // Refresh is disabled while a load runs.
        QVERIFY(!refreshButton(view)->isEnabled());
        QVERIFY(!shown(&view, "emptyBox"));
        QVERIFY(!shown(&view, "loadErrorBox"));

        sim().releaseHeld();
        TRY_VERIFY(!view.loading());
        // Once the list lands, the indicator gives way to the list section and Refresh is enabled
        // again.
        QVERIFY(!shown(&view, "enumeratingIndicator"));
        QVERIFY(shown(&view, "printerListSection"));
        QCOMPARE(text(&view, "connectedPrintersHeading"), QStringLiteral("Connected printers"));
        QCOMPARE(text(row(view, "a"), "nameLabel"), QStringLiteral("Alpha"));
        QVERIFY(refreshButton(view)->isEnabled());
        QCOMPARE(refreshButton(view)->toolTip(),
                 QStringLiteral("Look for new printers and read fresh settings from each one"));

        // A reload with printers listed keeps the list on screen and disables Refresh.
        sim().setFault("/available", {.kind = SimFault::Kind::Hold});
        QTest::mouseClick(refreshButton(view), Qt::LeftButton);
        TRY_COMPARE(sim().heldCount(), 1);
        QVERIFY(!refreshButton(view)->isEnabled());
        QVERIFY(shown(&view, "printerListSection"));
        QVERIFY(!shown(&view, "enumeratingIndicator"));
        sim().releaseHeld();
        TRY_VERIFY(refreshButton(view)->isEnabled());
    }

    void agentDownShowsFailureNotEmpty() {
        // Points the client at loopback port 1, where no agent listens, so the first load fails.
        AgentClient::setBaseForTesting(QUrl("http://127.0.0.1:1"));
        auto view = openScreen(store.get());
        QVERIFY(shown(view.get(), "loadErrorBox"));
        QVERIFY(!shown(view.get(), "emptyBox"));
        QVERIFY(!shown(view.get(), "printerListSection"));
        QCOMPARE(text(child(view.get(), "loadErrorBox"), "groupBoxTitle"),
                 QStringLiteral("Couldn't load printers"));
        // The failure keeps a non-empty message, shown verbatim in errorText.
        QVERIFY(view->loadError().has_value());
        QCOMPARE(text(view.get(), "errorText"), *view->loadError());
        QVERIFY(!view->loadError()->isEmpty());
    }

    void emptyListShowsEmptyBox() {
        auto view = openScreen(store.get());
        // No printers were assigned, so the load succeeds with an empty list.
        QVERIFY(shown(view.get(), "emptyBox"));
        QCOMPARE(text(view.get(), "emptyHeadline"), QStringLiteral("No printers found."));
        QVERIFY(!shown(view.get(), "printerListSection"));
        QVERIFY(!shown(view.get(), "loadErrorBox"));
        QVERIFY(!view->loadError());
    }

    // Each status is applied when it lands: the second printer's first, while the first one still checks.
    void statusesLandInCompletionOrder() {
        SimPrinter a = printer("a", "Alpha");
        a.state = "error";
        a.summary = "Head open";
        sim().printers = {a, printer("b", "Beta")};
        // Only a's status is held, so b's can land first.
        sim().setFault("/__printers/a/status", {.kind = SimFault::Kind::Hold});
        PrintersView view(store.get());
        view.resize(900, 900);
        view.show();
        TRY_VERIFY(shown(row(view, "b"), "statusLine"));
        QCOMPARE(text(row(view, "b"), "statusSummary"), QStringLiteral("Ready"));
        QVERIFY(shown(row(view, "a"), "checkingStatus"));
        QVERIFY(!shown(row(view, "a"), "statusLine"));
        // The screen stays loading while a's status is outstanding.
        QVERIFY(view.loading());

        sim().releaseHeld();
        TRY_VERIFY(!view.loading());
        QCOMPARE(text(row(view, "a"), "statusSummary"), QStringLiteral("Head open"));
        // An error state gives the octagon symbol, matching the statusSymbols table.
        QCOMPARE(child(row(view, "a"), "statusIcon")->property("symbol").toString(),
                 QStringLiteral("xmark.octagon.fill"));
        QVERIFY(!shown(row(view, "a"), "checkingStatus"));
    }

    // A failed status keeps the earlier one; a printer that never had one shows nothing after the load.
    void failedStatusKeepsEarlierOne() {
        sim().printers = {printer("a", "Alpha"), printer("b", "Beta")};
        // b's status fails from the start, so b never had one.
        sim().setFault("/__printers/b/status", {.kind = SimFault::Kind::Status, .status = 500});
        auto view = openScreen(store.get());
        QCOMPARE(text(row(*view, "a"), "statusSummary"), QStringLiteral("Ready"));
        QVERIFY(!shown(row(*view, "b"), "statusLine"));
        QVERIFY(!shown(row(*view, "b"), "checkingStatus"));

        // Now a's status fails and b's succeeds with a new summary: a keeps its earlier Ready, and
        // b shows Paused.
        sim().clearFaults();
        sim().setFault("/__printers/a/status", {.kind = SimFault::Kind::Status, .status = 500});
        sim().printer("b")->summary = "Paused";
        // run waits for the reload to finish before the labels are read.
        TestSupport::run(view->load());
        QCOMPARE(text(row(*view, "a"), "statusSummary"), QStringLiteral("Ready"));
        QCOMPARE(text(row(*view, "b"), "statusSummary"), QStringLiteral("Paused"));
    }

    // Overlapping loads: the one that ends first does not clear the flag while the other still runs.
    void overlappingLoadsKeepLoadingUntilTheLast() {
        sim().printers = {printer("a", "Alpha")};
        // remaining = 1 holds only the first /available request, so the load started next runs
        // through.
        sim().setFault("/available", {.kind = SimFault::Kind::Hold, .remaining = 1});
        PrintersView view(store.get());
        view.show();
        TRY_COMPARE(sim().heldCount(), 1);
        // The second load ends while the first is held; the flag stays set and Refresh stays
        // disabled.
        TestSupport::run(view.load());
        QVERIFY(view.loading());
        QVERIFY(!refreshButton(view)->isEnabled());
        // The second load has already filled a's row.
        QVERIFY(shown(row(view, "a"), "statusLine"));
        sim().releaseHeld();
        // Loading clears only when the held first load ends.
        TRY_VERIFY(!view.loading());
        QVERIFY(refreshButton(view)->isEnabled());
    }

    // Nothing of the screen is touched once it is gone, whichever request was outstanding.
    void destroyedWhileRequestsAreHeld_data() {
        QTest::addColumn<QString>("held");
        QTest::newRow("available") << "/available";
        QTest::newRow("statuses") << "/__printers/*/status";
        QTest::newRow("settings") << "/__printers/*/offset";
    }
    void destroyedWhileRequestsAreHeld() {
        QFETCH(QString, held);
        sim().printers = {printer("a", "Alpha"), printer("b", "Beta")};
        sim().setFault(held, {.kind = SimFault::Kind::Hold});
        // The view is destroyed while at least one request of its load is held.
        auto view = std::make_unique<PrintersView>(store.get());
        view->show();
        TRY_VERIFY(sim().heldCount() >= 1);
        view.reset();
        sim().releaseHeld();
        // Every held reply goes out with nothing of the screen left to update.
        TRY_COMPARE(sim().heldCount(), 0);
        // A round trip after the released replies lets them all be handled first.
        sim().clearFaults();
        TestSupport::run(store->fetchAll({"a", "b"}));
        TestSupport::run(AgentClient::shared().printerStatus("a"));
        // The store still fills offsets for both printers after the screen is gone.
        TRY_VERIFY(store->offsetByUID().contains("a") && store->offsetByUID().contains("b"));
    }

    void agentTextShowsLiterally() {
        // Markup in the uid, name, summary and manufacturer.
        SimPrinter p = printer("<u>uid</u>", "<b>x</b>");
        p.summary = "<img src=x>";
        p.manufacturer = "<i>maker</i>";
        sim().printers = {p};
        auto view = openScreen(store.get());
        QWidget* r = row(*view, "<u>uid</u>");
        QVERIFY(r);
        for (const char* name : {"nameLabel", "statusSummary", "manufacturerLabel", "uidLabel"}) {
            auto* l = child<QLabel>(r, name);
            // Each label is set to plain text, so the markup is shown rather than rendered.
            QVERIFY2(l && l->textFormat() == Qt::PlainText, name);
        }
        QCOMPARE(text(r, "nameLabel"), QStringLiteral("<b>x</b>"));
        QCOMPARE(text(r, "statusSummary"), QStringLiteral("<img src=x>"));
        QCOMPARE(text(r, "manufacturerLabel"), QStringLiteral("<i>maker</i>"));
    }

    // States are matched exactly: "Ready" with a capital and the empty state both fall to the gray
    // question mark.
    void statusSymbols_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<Tk::Color>("color");
        QTest::newRow("ready") << "ready"
                               << "checkmark.circle.fill" << Tk::Color::Green;
        QTest::newRow("warning") << "warning"
                                 << "exclamationmark.triangle.fill" << Tk::Color::Orange;
        QTest::newRow("error") << "error"
                               << "xmark.octagon.fill" << Tk::Color::Red;
        QTest::newRow("offline") << "offline"
                                 << "wifi.exclamationmark" << Tk::Color::Gray;
        QTest::newRow("letter case") << "Ready"
                                     << "questionmark.circle" << Tk::Color::Gray;
        QTest::newRow("empty") << ""
                               << "questionmark.circle" << Tk::Color::Gray;
    }
    void statusSymbols() {
        QFETCH(QString, state);
        QFETCH(QString, symbol);
        QFETCH(Tk::Color, color);
        QCOMPARE(PrintersView::statusIcon(state), symbol);
        QCOMPARE(PrintersView::statusColor(state), color);
        // Each symbol must be one that Tk knows.
        QVERIFY(Tk::knownSymbols().contains(symbol));
    }

    // Dots convert to inches by dpi with two decimals, then to whole millimetres: 812 at 203 dpi
    // is 4.00″, 101.6 mm, so 102, and 1218 is 6.00″ and 152 mm. A dpi of 0 or below is left out of
    // the text but counted as 203, and a zero width or length leaves its part out.
    void dimsDescription_data() {
        QTest::addColumn<qint64>("dpi");
        QTest::addColumn<qint64>("head");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all three")
            << 203ll << 812ll << 1218ll
            << "203 dpi · Max print width: 4.00″ / 102 mm · Label length: 6.00″ / 152 mm";
        QTest::newRow("dpi 0 counts as 203")
            << 0ll << 812ll << 1218ll << "Max print width: 4.00″ / 102 mm · Label length: 6.00″ / 152 mm";
        QTest::newRow("negative dpi") << -5ll << 812ll << 0ll << "Max print width: 4.00″ / 102 mm";
        QTest::newRow("no head width") << 300ll << 0ll << 1800ll << "300 dpi · Label length: 6.00″ / 152 mm";
        QTest::newRow("dpi alone") << 203ll << 0ll << 0ll << "203 dpi";
        QTest::newRow("nothing") << 0ll << 0ll << 0ll << "";
        // 75 dots at 600 dpi are exactly 0.125″: rounded as printf rounds, to the even digit.
        QTest::newRow("tie rounds to even")
            << 600ll << 75ll << 0ll << "600 dpi · Max print width: 0.12″ / 3 mm";
    }
    void dimsDescription() {
        QFETCH(qint64, dpi);
        QFETCH(qint64, head);
        QFETCH(qint64, length);
        QFETCH(QString, expected);
        // DimsResponse takes dpi, head width and label length in that order.
        QCOMPARE(PrintersView::dimsDescription(DimsResponse{dpi, head, length}), expected);
    }

    void transportRawValues() {
        // Three transports, each raw value mapping back to the transport it came from.
        QCOMPARE(PrintersView::allTransports().size(), 3);
        for (auto t : PrintersView::allTransports())
            QCOMPARE(PrintersView::transportFromRawValue(PrintersView::rawValue(t)), t);
        // Raw values are case-sensitive: "USB" maps to none.
        QVERIFY(!PrintersView::transportFromRawValue("USB"));
        QCOMPARE(PrintersView::rawValue(PrintersView::Transport::bluetooth), QStringLiteral("bluetooth"));
    }

    // The picker changes only the panel; the Bluetooth button opens the system's Bluetooth pane.
    void transportPanels() {
        sim().printers = {printer("a", "Alpha")};
        auto view = openScreen(store.get());
        auto* picker = child<Tk::SegmentedPicker>(view.get(), "transportPicker");
        QVERIFY(shown(view.get(), "usbPanel"));
        QVERIFY(!shown(view.get(), "networkPanel"));

        // Segment 1 is the network transport; switching panels leaves the printer list as it was.
        QTest::mouseClick(picker->segment(1), Qt::LeftButton);
        QCOMPARE(view->transport(), PrintersView::Transport::network);
        QVERIFY(shown(view.get(), "networkPanel"));
        QVERIFY(!shown(view.get(), "usbPanel"));
        QVERIFY(shown(view.get(), "printerListSection"));
        QVERIFY(row(*view, "a")->isVisible());

        QList<QUrl> opened;
        // The openUrl seam records each URL and returns false; the view stays open afterwards.
        Tk::Seams::openUrl = [&](const QUrl& url) {
            opened << url;
            return false;
        };
        // Segment 2 shows the Bluetooth panel with its pair button.
        QTest::mouseClick(picker->segment(2), Qt::LeftButton);
        auto* pair = child<QPushButton>(view.get(), "pairBluetoothButton");
        QVERIFY(pair->isVisible());
        QCOMPARE(pair->text(), QStringLiteral("Pair a Bluetooth printer…"));
        QCOMPARE(pair->toolTip(), QStringLiteral("Opens System Settings → Bluetooth"));
        QTest::mouseClick(pair, Qt::LeftButton);
        // The pair button asks for the macOS Bluetooth settings pane.
        QCOMPARE(opened, QList<QUrl>{QUrl("x-apple.systempreferences:com.apple.BluetoothSettings")});
        QVERIFY(view->isVisible());
    }
};

// QTEST_MAIN supplies main, and the moc include follows because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(TestPrintersLoading)
#include "tst_printers_loading.moc"
