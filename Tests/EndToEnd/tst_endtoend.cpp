// A newcomer's first session, against the stand-in agent. The program's test build is started and sent to
// every section by deep links (a separate process cannot be clicked, so only what it asks the agent
// is checked there); then the whole window is built in-process and walked through the sidebar and
// the real widgets, performing each main action once and checking what the agent received for it.

#include "AddNetworkPrinterSheet.h"
#include "AgentClient.h"
#include "AgentSim.h"
#include "DiagnosticsSheet.h"
#include "LabeledTextField.h"
#include "LogsView.h"
#include "OffsetSheet.h"
#include "PrinterRows.h"
#include "PrintersView.h"
#include "QualitySheet.h"
#include "ScanResultRow.h"
#include "Seams.h"
#include "StatusView.h"
#include "Tab.h"
#include "TestPrintsView.h"
#include "Timeline.h"
#include "VelmoraBrowserAgentUIApp.h"
#include "Wait.h"
#include "Widgets.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTextEdit>

using namespace std::chrono_literals;

namespace {

// Uid of the one printer whose per-printer requests both tests check, both in the deep-link paths
// and in the printer rows of the walk.
const QString desk = QStringLiteral("usb:0a00:0001:SIM1001");

// Where the agent's request log stood before an action: what the action sent comes after it.
struct Mark {
    // Held by reference, so the AgentSim must outlive every Mark; the test class's own sim member
    // does.
    const AgentSim& sim;
    // Size of the request log when the Mark was made; every later request sits at this index or
    // after it.
    qsizetype from;
    explicit Mark(const AgentSim& s)
        : sim(s)
        , from(s.requests().size()) {}

    // Slices the log from the stored index on, so requests made before the Mark are never matched
    // by find, received or body.
    QList<SimRequest> since() const { return sim.requests().mid(from); }
    // Returns the earliest request since the mark whose method and decoded path both match; the
    // query string is not compared, so callers check it separately.
    std::optional<SimRequest> find(const QByteArray& method, const QString& path) const {
        for (const SimRequest& r : since())
            if (r.method == method && r.decodedPath == path)
                return r;
        return std::nullopt;
    }
    bool received(const QByteArray& method, const QString& path) const {
        return find(method, path).has_value();
    }
    // When the request is missing, the result is an object naming the path, so a failed QCOMPARE
    // prints which path never arrived instead of an empty object.
    QJsonObject body(const QByteArray& method, const QString& path) const {
        const auto r = find(method, path);
        return r ? QJsonDocument::fromJson(r->body).object() : QJsonObject{{"missing", path}};
    }
};

// findChild searches all descendants by object name; a null parent yields null, and the warning
// names the missing child before the caller's QVERIFY fails.
template <class T = QWidget> T* child(QObject* parent, const QString& name) {
    T* w = parent ? parent->findChild<T*>(name) : nullptr;
    if (!w)
        qWarning("no child %s", qPrintable(name));
    return w;
}

// Refuses disabled widgets, naming them in the failure, then clicks the widget's centre as a real
// pointer would.
void click(QWidget* w) {
    QVERIFY(w);
    QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

// Runs the deep-link launches of the real program and an in-process walk of the full window
// against one AgentSim that both tests share.
class TestEndToEnd : public QObject {
    Q_OBJECT

    AgentSim sim;
    // Created only in newcomerWalk and destroyed in cleanupTestCase, before the seams and
    // calibration delays are reset.
    std::unique_ptr<VelmoraBrowserAgentUIApp> app;
    // Every text the window copies, in order; the seam set in initTestCase routes copying here
    // instead of to the system clipboard.
    QStringList pasteboard;

    // Environment for the launched program: the offscreen platform so it runs without a display,
    // the agent base pointing at the sim, and an instance name with this test's process id that
    // every launch in one run shares.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELM_TEST_AGENT_BASE"), sim.baseUrl().toString());
        env.insert(QStringLiteral("VELM_TEST_INSTANCE"),
                   QStringLiteral("endtoend-%1").arg(QCoreApplication::applicationPid()));
        return env;
    }

    // The widget of the section shown now; it changes whenever openSection switches sections.
    QWidget* screen() const { return app->contentView()->currentScreen(); }
    // The approved sites shown: a list keeps a few rows aside, hidden, for the items that scroll in.
    QList<QWidget*> originRows() const {
        QList<QWidget*> shown;
        // findChildren matches by object name at any depth; isVisibleTo filters out the hidden
        // spare rows.
        for (QWidget* row : screen()->findChildren<QWidget*>("originRow"))
            if (row->isVisibleTo(screen()))
                shown << row;
        return shown;
    }
    // Null when the current screen is not a T, so each use assumes the matching section is open.
    template <class T> T* view() const { return qobject_cast<T*>(screen()); }
    // The leading :: calls the free function from PrinterRows.h rather than this member, limited
    // to the current screen.
    QWidget* printerRow(const QString& uid) const { return ::printerRow(screen(), uid); }

    // Picks a section the way a user does: a click on its sidebar row.
    void openSection(Tab tab) {
        QListWidget* sidebar = app->contentView()->sidebar();
        // The row index is the tab's position in Tab::allCases, so the sidebar must list sections
        // in that order.
        const int row = int(Tab::allCases().indexOf(tab));
        // Item views take mouse events on their viewport, so the click goes there, at the centre
        // of the item's rectangle.
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualItemRect(sidebar->item(row)).center());
        QCOMPARE(app->selection(), tab);
    }

private slots:
    // listen(0) takes a free port, and the sim's base URL is only known after that, so the
    // in-process client is pointed at it afterwards; the lambda captures this to append to
    // pasteboard.
    void initTestCase() {
        QVERIFY(sim.listen(0));
        AgentClient::setBaseForTesting(sim.baseUrl());
        PrintersView::setCalibrationDelaysForTesting(300ms, 300ms);
        Tk::Seams::setPasteboardText = [this](const QString& text) { pasteboard << text; };
    }
    // Undoes initTestCase, after the window has been destroyed.
    void cleanupTestCase() {
        app.reset();
        PrintersView::setCalibrationDelaysForTesting(0ms, 0ms);
        Tk::Seams::reset();
    }

    // The real program: it starts on Status, and each deep link from a later launch opens its
    // section, whose screen then reads what it shows from the agent.
    void realProgramFollowsDeepLinks() {
        // The first launch stays running through every deep link; ForwardedChannels passes its
        // output into the test log.
        QProcess window;
        window.setProcessEnvironment(environment());
        window.setProcessChannelMode(QProcess::ForwardedChannels);
        // Marked before start so the startup requests are counted.
        Mark start(sim);
        window.start(QStringLiteral(VELM_TEST_PROGRAM), {});
        QVERIFY(window.waitForStarted());
        TRY_VERIFY_WITH_TIMEOUT(start.received("GET", "/__info") && start.received("GET", "/__autostart"),
                                20000);

        // Each link host paired with the GET paths its section must ask the agent for once it is
        // opened.
        const QList<std::pair<QString, QStringList>> links = {
            {"origins", {"/__origins"}},
            {"printers", {"/available", QStringLiteral("/__printers/%1/status").arg(desk)}},
            {"tests", {"/__demos", "/available"}},
            {"logs", {"/__logs/zpl", "/__logs/agent"}},
            {"about", {"/__info"}},
            {"settings", {"/__info", "/__autostart"}},
        };
        for (const auto& [host, paths] : links) {
            Mark mark(sim);
            QProcess second;
            second.setProcessEnvironment(environment());
            second.start(QStringLiteral(VELM_TEST_PROGRAM), {QStringLiteral("velm-browser://") + host});
            QVERIFY(second.waitForStarted());
            // The later launch must exit on its own with code 0 while the first window keeps
            // running, so the link is handled by the first window.
            TRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 15000);
            QCOMPARE(second.exitCode(), 0);
            // Checked after the second process has exited, each with its own wait, since the first
            // window asks the agent afterwards.
            for (const QString& path : paths)
                TRY_VERIFY2_WITH_TIMEOUT(mark.received("GET", path), qPrintable(host + " → " + path), 15000);
            QCOMPARE(window.state(), QProcess::Running);
        }
        window.terminate();
        TRY_COMPARE_WITH_TIMEOUT(window.state(), QProcess::NotRunning, 10000);
    }

    // The whole window in-process, every section by the sidebar, every sheet, each main action.
    void newcomerWalk() {
        // Puts the sim back to its starting state, whatever the launched program changed earlier.
        sim.resetState();
        app = std::make_unique<VelmoraBrowserAgentUIApp>();
        app->window()->resize(1280, 1500);
        app->window()->show();

        // Status: the agent answers; flipping start at login sends the new position.
        TRY_COMPARE(view<StatusView>()->autostart(), QStringLiteral("enabled"));
        QVERIFY(view<StatusView>()->info());
        {
            Mark mark(sim);
            // One click flips the switch; the POST carries the new value and the sim's stored
            // state follows.
            click(child(screen(), "autostartSwitch"));
            TRY_COMPARE(view<StatusView>()->autostart(), QStringLiteral("disabled"));
            QCOMPARE(mark.body("POST", "/__autostart"), (QJsonObject{{"enabled", false}}));
            QCOMPARE(sim.autostartState, QStringLiteral("disabled"));
        }

        // Approved sites: approve a site by hand, then revoke it after the confirmation.
        {
            Mark mark(sim);
            openSection(Tab::domains);
            TRY_VERIFY(mark.received("GET", "/__origins"));
            // The visible row count must equal the sim's origin list, which works only because
            // originRows drops the hidden spare rows.
            TRY_COMPARE(originRows().size(), sim.origins.size());
        }
        const QString site = QStringLiteral("https://walk.example");
        // Looks up the visible row whose label is exactly the site; null once the site is gone.
        const auto siteRow = [&]() -> QWidget* {
            for (QWidget* row : originRows())
                if (auto* label = row->findChild<QLabel*>("originLabel"); label && label->text() == site)
                    return row;
            return nullptr;
        };
        {
            Mark mark(sim);
            // Two leading spaces are typed, yet the body expects the bare site, so the field's
            // text is trimmed before it is sent.
            QTest::keyClicks(child<QLineEdit>(screen(), "originField"), QStringLiteral("  ") + site);
            click(child(screen(), "addButton"));
            TRY_VERIFY(siteRow());
            QCOMPARE(mark.body("POST", "/__origins/approve"), (QJsonObject{{"origin", site}}));
        }
        {
            Mark mark(sim);
            // Revoke only opens the confirmation; nothing is removed until confirmButton is
            // clicked.
            click(child(siteRow(), "revokeButton"));
            auto* dialog = child<Tk::ConfirmationDialog>(screen(), "confirmDialog");
            QVERIFY(dialog);
            click(dialog->confirmButton());
            TRY_VERIFY(!siteRow());
            QCOMPARE(mark.body("POST", "/__origins/revoke"), (QJsonObject{{"origin", site}}));
        }

        // Printers: the list with live status and cached settings.
        {
            Mark mark(sim);
            openSection(Tab::printers);
            // Waits until the desk row exists and loading has finished, before checking the
            // requests.
            TRY_VERIFY(printerRow(desk) && !view<PrintersView>()->loading());
            QVERIFY(mark.received("GET", "/available"));
            // One status request per printer the sim knows, while dims and offset are checked for
            // desk only.
            for (const SimPrinter& p : sim.printers)
                QVERIFY2(mark.received("GET", "/__printers/" + p.uid + "/status"), qPrintable(p.uid));
            QVERIFY(mark.received("GET", "/__printers/" + desk + "/dims"));
            QVERIFY(mark.received("GET", "/__printers/" + desk + "/offset"));
        }
        // Calibrate: a bodiless POST, the message in the row, and the settings read again afterwards.
        {
            Mark mark(sim);
            click(child(printerRow(desk), "calibrateButton"));
            TRY_VERIFY(view<PrintersView>()->calibrateFlash());
            QCOMPARE(view<PrintersView>()->calibrateFlash()->message,
                     QStringLiteral("Calibrating — the printer will feed a few labels"));
            // Found by method and path only, so the body check alone shows it was sent without
            // one.
            const auto sent = mark.find("POST", "/__printers/" + desk + "/calibrate");
            QVERIFY(sent);
            QVERIFY(sent->body.isEmpty());
            // Waited for, since the settings are read again after the POST rather than together
            // with it.
            TRY_VERIFY(mark.received("GET", "/__printers/" + desk + "/quality"));
            QVERIFY(mark.received("GET", "/__printers/" + desk + "/dims"));
        }
        // Diagnostics sheet: the report as the agent wrote it; Close.
        {
            Mark mark(sim);
            click(child(printerRow(desk), "diagnosticsButton"));
            // A QPointer turns null when the sheet is destroyed, which is how the later
            // TRY_VERIFY(!sheet) sees it close.
            QPointer<DiagnosticsSheet> sheet = screen()->findChild<DiagnosticsSheet*>();
            QVERIFY(sheet);
            TRY_VERIFY(!sheet->isLoading());
            QCOMPARE(sheet->report(), sim.printer(desk)->diagnostics);
            QVERIFY(mark.received("GET", "/__printers/" + desk + "/diagnostics"));
            click(child(sheet, "cancelButton"));
            TRY_VERIFY(!sheet);
        }
        // Quality sheet: a preset, then Save; the row's cached quality follows.
        {
            Mark mark(sim);
            click(child(printerRow(desk), "qualityButton"));
            QPointer<QualitySheet> sheet = screen()->findChild<QualitySheet*>();
            QVERIFY(sheet);
            TRY_VERIFY(!sheet->isLoading());
            QVERIFY(mark.received("GET", "/__printers/" + desk + "/quality"));
            // After the Barcodes preset the Save body carries speed 4 and darkness 20, and the
            // app's store must hold the same pair.
            click(child(sheet, "preset_Barcodes"));
            click(child(sheet, "defaultButton"));
            TRY_VERIFY(!sheet);
            QCOMPARE(mark.body("POST", "/__printers/" + desk + "/quality"),
                     (QJsonObject{{"speed", 4}, {"darkness", 20}}));
            QCOMPARE(app->dimsStore().qualityByUID().value(desk).speed, 4);
            QCOMPARE(app->dimsStore().qualityByUID().value(desk).darkness, 20);
        }
        // Offset sheet: three dots right, two up, Save.
        {
            Mark mark(sim);
            click(child(printerRow(desk), "offsetButton"));
            QPointer<OffsetSheet> sheet = screen()->findChild<OffsetSheet*>();
            QVERIFY(sheet);
            TRY_VERIFY(!sheet->isLoading());
            QVERIFY(mark.received("GET", "/__printers/" + desk + "/offset"));
            auto* x = child<Tk::CaptionStepper>(sheet, "xStepper");
            auto* y = child<Tk::CaptionStepper>(sheet, "yStepper");
            // Three increments give x 3; two decrements give y -2, which is the sign the body
            // carries for up.
            for (int i = 0; i < 3; ++i)
                click(x->incrementButton());
            for (int i = 0; i < 2; ++i)
                click(y->decrementButton());
            QCOMPARE(x->captionLabel()->text(), QStringLiteral("3 dots right (about 0.4 mm)"));
            click(child(sheet, "defaultButton"));
            TRY_VERIFY(!sheet);
            QCOMPARE(mark.body("POST", "/__printers/" + desk + "/offset"),
                     (QJsonObject{{"x_dots", 3}, {"y_dots", -2}}));
            QCOMPARE(app->dimsStore().offsetByUID().value(desk).xDots, 3);
            QCOMPARE(app->dimsStore().offsetByUID().value(desk).yDots, -2);
        }
        // Add a network printer found by a scan; the list then shows it.
        const QString added = QStringLiteral("net:192.0.2.40:9100");
        {
            Mark mark(sim);
            // The second segment of the transport picker comes before the add button is clicked.
            click(child<Tk::SegmentedPicker>(screen(), "transportPicker")->segment(1));
            click(child(screen(), "addNetworkPrinterButton"));
            QPointer<AddNetworkPrinterSheet> sheet = screen()->findChild<AddNetworkPrinterSheet*>();
            QVERIFY(sheet);
            click(child(sheet, "scanButton"));
            // The sim's scan yields two rows; the request must carry no query at all.
            TRY_COMPARE(sheet->findChildren<ScanResultRow*>().size(), 2);
            const auto scan = mark.find("GET", "/__network-printers/scan");
            QVERIFY(scan);
            QVERIFY(scan->query.isEmpty());
            // Choosing a scan result fills in name and host; the port 9100 in the body below comes
            // with it.
            click(sheet->findChildren<ScanResultRow*>().first());
            QCOMPARE(sheet->name(), QStringLiteral("Bay Printer 2"));
            QCOMPARE(sheet->host(), QStringLiteral("192.0.2.40"));
            click(child(sheet, "defaultButton"));
            TRY_VERIFY(!sheet);
            QCOMPARE(mark.body("POST", "/__network-printers"),
                     (QJsonObject{{"name", "Bay Printer 2"}, {"host", "192.0.2.40"}, {"port", 9100}}));
            TRY_VERIFY(printerRow(added));
        }
        // … and remove it again after the confirmation.
        {
            Mark mark(sim);
            click(child(printerRow(added), "removeButton"));
            auto* dialog = child<Tk::ConfirmationDialog>(screen(), "confirmDialog");
            QVERIFY(dialog);
            click(dialog->confirmButton());
            TRY_VERIFY(!printerRow(added));
            // The DELETE path ends with the full uid of the added printer.
            QVERIFY(mark.received("DELETE", "/__network-printers/" + added));
        }

        // Test prints: the shipping label, two copies, to the first printer, in one write.
        {
            Mark mark(sim);
            openSection(Tab::testPrints);
            TRY_VERIFY(!view<TestPrintsView>()->loading && !view<TestPrintsView>()->demos.isEmpty());
            QVERIFY(mark.received("GET", "/__demos") && mark.received("GET", "/available"));
        }
        {
            Mark mark(sim);
            // One increment makes 2, so the copies count starts at 1.
            click(child<Tk::CaptionStepper>(screen(), "copiesStepper")->incrementButton());
            QCOMPARE(view<TestPrintsView>()->copies, qint64(2));
            QWidget* row = child(screen(), "demoRow:shipping");
            click(child(row, "printButton"));
            TRY_COMPARE(view<TestPrintsView>()->rowState("shipping"), TestPrintsView::PrintRowState::sent());
            const auto zplRequest = mark.find("GET", "/__demos/shipping");
            QVERIFY(zplRequest);
            // The demo is fetched with dpi=203, and the expected ZPL is built by the sim at that
            // same value.
            QCOMPARE(zplRequest->query, QByteArray("dpi=203"));
            const QString zpl = AgentSim::demoZpl(QStringLiteral("shipping"), 203);
            // The full device description the write must carry for the desk printer, field for
            // field.
            const QJsonObject device{
                {"deviceType", "printer"},       {"uid", desk},  {"name", "Desk Label Printer"},
                {"connection", "usb"},           {"version", 2}, {"provider", "cups"},
                {"manufacturer", "Example Labs"}};
            // Both copies go out as one write whose data is the label's ZPL twice in a row, e.g.
            // zpl + zpl for 2 copies.
            QCOMPARE(mark.body("POST", "/write"), (QJsonObject{{"device", device}, {"data", zpl + zpl}}));
        }

        // Logs: search for the calibration, copy what is shown.
        {
            Mark mark(sim);
            openSection(Tab::logs);
            TRY_VERIFY(!view<LogsView>()->entries().isEmpty());
            QVERIFY(mark.received("GET", "/__logs/zpl") && mark.received("GET", "/__logs/agent"));
        }
        {
            const QString line = QStringLiteral("calibrate %1: sent ~JC").arg(desk);
            // Typed with a capital C while the log line reads "calibrate", so the search ignores
            // case.
            QTest::keyClicks(child<QLineEdit>(screen(), "searchField"), QStringLiteral("Calibrate"));
            TRY_VERIFY(!view<LogsView>()->filteredEntries().isEmpty());
            // Strictly fewer entries than before, so the search really filtered.
            QVERIFY(view<LogsView>()->filteredEntries().size() < view<LogsView>()->entries().size());
            // Marked after the search, so only what copying sent is checked below.
            Mark mark(sim);
            click(child(screen(), "copyButton"));
            // Exactly one copy, holding the exported text of the filtered entries only.
            QCOMPARE(pasteboard.size(), 1);
            QCOMPARE(pasteboard.first(), Timeline::exportText(view<LogsView>()->filteredEntries()));
            QVERIFY2(pasteboard.first().contains(line), qPrintable(pasteboard.first()));
            // The write logged for the desk printer does not match the search, so it must be
            // absent from the copy.
            QVERIFY(!pasteboard.first().contains(QStringLiteral("write %1").arg(desk)));
            // Searching and copying stay in the window.
            for (const SimRequest& r : mark.since())
                QVERIFY2(r.decodedPath.startsWith("/__logs/"), r.path.constData());
        }

        // About: the agent's identity.
        {
            Mark mark(sim);
            openSection(Tab::about);
            // Opening About asks the agent for its info again.
            TRY_VERIFY(mark.received("GET", "/__info"));
        }
    }
};

// Builds main, which runs the private slots in declaration order, initTestCase first and
// cleanupTestCase last; the moc include is needed because the Q_OBJECT class lives in this file.
QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
