// Every screen and sheet destroyed while one of its requests is held back by the agent, then the
// reply released: nothing may touch the dead screen, and what belongs to the printer or to the
// agent rather than to the screen (a calibration's re-read, a save's cache refresh, an add's
// completion, a print's write) still happens. Meant to run under the sanitizer build too.

#include "AddNetworkPrinterSheet.h"
#include "AgentClient.h"
#include "AgentSim.h"
#include "DiagnosticsSheet.h"
#include "DimsStore.h"
#include "LabeledTextField.h"
#include "LogsView.h"
#include "OffsetSheet.h"
#include "PrinterRows.h"
#include "PrintersView.h"
#include "QualitySheet.h"
#include "Settled.h"
#include "StatusView.h"
#include "TestPrintsView.h"
#include "TestSupport.h"
#include "VelmoraBrowserAgentUIApp.h"
#include "Wait.h"
#include "Widgets.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The USB printer most cases act on: its row on the Printers screen, and its entries in the
// settings cache and in the sim, are what the checks after teardown read.
const QString desk = QStringLiteral("usb:0a00:0001:SIM1001"); // a ready USB printer of the stand-in
// The network printer the remove case deletes; that check afterwards looks for its host among the
// sim's network printers.
const QString bay = QStringLiteral("net:192.0.2.10:9100");    // one of its network printers

// Every case runs once with Section: the window switches tab, or for an ownHost case the host
// window is destroyed. Cases with a sheet also run with Sheet, where the sheet's cancel button
// closes only the sheet and the screen stays.
enum class Close { Section, Sheet };

// The members are destroyed in reverse order of declaration, so the sim outlives the window, the
// host and everything they still run. The test also resets the app itself at the end.
struct Fx {
    AgentSim sim;
    std::unique_ptr<VelmoraBrowserAgentUIApp> app;
    std::unique_ptr<QWidget> host; // parent of a sheet opened on its own
    // A QPointer goes null when its widget is destroyed, which is how the test confirms the screen
    // is really gone. It is set once in start and never follows a later tab switch.
    QPointer<QWidget> screen;
    QPointer<Tk::SheetFrame> sheet;
    int completions = 0;
    // Only two cases use this: revoke stores the origin count, and add-from-screen stores the
    // number of /available requests so far.
    int before = 0; // a count taken just before the action

    DimsStore& store() { return app->dimsStore(); }
    // Gives null once the screen is destroyed or if it is of another type.
    template <class T> T* view() const { return qobject_cast<T*>(screen.data()); }
    // A lookup that fails only warns, so the missing name shows in the log. A null parent also
    // gives null, so a chain of lookups after a failed one stops here instead of crashing.
    template <class T = QWidget> T* child(QObject* parent, const QString& name) const {
        T* w = parent ? parent->findChild<T*>(name) : nullptr;
        if (!w)
            qWarning("no child %s", qPrintable(name));
        return w;
    }
    // Clicking a button that is not there does nothing beyond the warning. The case then fails
    // later, when no request ever becomes held.
    void click(QObject* parent, const QString& name) {
        if (auto* b = child<QAbstractButton>(parent, name))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    QWidget* printerRow(const QString& uid) {
        // The global function is named with :: because an unqualified printerRow inside this
        // member would find the member itself.
        QWidget* row = ::printerRow(screen, uid);
        if (!row)
            qWarning("no row for printer %s", qPrintable(uid));
        return row;
    }
    // The approved sites shown: a list keeps a few rows aside, hidden, for the items that scroll in.
    QList<QWidget*> originRows() const {
        QList<QWidget*> shown;
        // The spare rows kept aside are hidden, so isVisibleTo(screen) leaves only the origins
        // actually on show. domainsLoaded compares this count with the sim's origin count.
        for (QWidget* row : screen->findChildren<QWidget*>(QStringLiteral("originRow")))
            if (row->isVisibleTo(screen))
                shown << row;
        return shown;
    }

    // The whole window, showing `tab` from the start (as a deep link at launch would).
    void start(Tab tab) {
        app = std::make_unique<VelmoraBrowserAgentUIApp>();
        // The tab is chosen before the window is shown, so the screen read below is already the
        // one for that tab.
        app->setSelection(tab);
        app->window()->resize(1200, 1400);
        app->window()->show();
        screen = app->contentView()->currentScreen();
    }
    void hold(const QString& pattern) { sim.setFault(pattern, {.kind = SimFault::Kind::Hold}); }
};

// Waits up to 15 s. On a timeout it records a failure with qFail, which does not throw, and
// returns false. Most callers ignore the result, so the test method checks
// QTest::currentTestFailed after open and act.
bool waitFor(const std::function<bool()>& ready, const char* what) {
    if (TestSupport::waitFor(ready, 15000))
        return true;
    // The failure is reported at this helper's file and line, and the text names what was awaited.
    QTest::qFail(qPrintable(QStringLiteral("timed out waiting for %1").arg(QLatin1String(what))), __FILE__,
                 __LINE__);
    return false;
}

// --- opening each screen ready for its action ---

void printersLoaded(Fx& f) {
    f.start(Tab::printers);
    // Waiting for the printer's entry in the cache as well as for the end of loading means the
    // cache holds its first values. probedAfresh can then tell a later probe from this one.
    waitFor([&] { return !f.view<PrintersView>()->loading() && f.store().byUID().contains(desk); },
            "the Printers screen's first load");
}

template <class Sheet> void settingsSheetLoaded(Fx& f, const char* button) {
    printersLoaded(f);
    f.click(f.printerRow(desk), QLatin1String(button));
    // The sheet is looked up only once, right after the click. If the click does not create it at
    // once, f.sheet stays null and the wait below times out.
    f.sheet = f.screen->findChild<Sheet*>();
    waitFor([&] { return f.sheet && !static_cast<Sheet*>(f.sheet.data())->isLoading(); }, "the sheet's read");
}

void addSheetFromScreen(Fx& f) {
    printersLoaded(f);
    // The network transport is selected before the add button is clicked.
    f.view<PrintersView>()->setTransport(PrintersView::Transport::network);
    f.click(f.screen, QStringLiteral("addNetworkPrinterButton"));
    // Nothing is awaited here: both add cases act on the sheet straight away.
    f.sheet = f.screen->findChild<AddNetworkPrinterSheet*>();
}

// The add sheet on its own, with an onComplete that counts: closing it must not lose the call.
void addSheetAlone(Fx& f) {
    f.start(Tab::about);
    // The sheet is parented to host, so resetting host destroys the sheet through Qt's parent
    // ownership. That is the Section close for ownHost cases.
    f.host = std::make_unique<QWidget>();
    f.host->resize(800, 700);
    f.host->show();
    // The callback captures the fixture by reference and counts each call, whatever the optional
    // holds; addCompletedAlone expects exactly one.
    auto* sheet =
        new AddNetworkPrinterSheet([&f](std::optional<NetworkPrinterDTO>) { ++f.completions; }, f.host.get());
    sheet->open();
    f.sheet = sheet;
    // With screen pointing at the host, the generic checks in the test (f.screen alive before
    // closing) work the same way for this case.
    f.screen = f.host.get();
}

void typeHost(Fx& f) {
    // The text is set on the line edit directly; agentHasPrinter later looks for this same host.
    f.child<LabeledTextField>(f.sheet, QStringLiteral("hostField"))->lineEdit()->setText("10.9.8.7");
}

void testPrintsLoaded(Fx& f) {
    f.start(Tab::testPrints);
    waitFor(
        [&] {
            auto* v = f.view<TestPrintsView>();
            // The print action needs a printer chosen and a demo row to click.
            return !v->loading && !v->demos.isEmpty() && v->selectedPrinterUID;
        },
        "the Test prints screen's first load");
}

// --- what must still happen once the screen is gone ---

void nothingMore(Fx&, Close) {}

// The act sets dpi 300 and speed 9 in the sim only after the calibrate click. The cache can show
// both values only if the re-read after calibration ran, even though the screen that started it is
// gone.
void calibrationReread(Fx& f, Close) {
    TRY_COMPARE_WITH_TIMEOUT(f.store().byUID().value(desk).dpi, 300, 10000);
    TRY_COMPARE_WITH_TIMEOUT(f.store().qualityByUID().value(desk).speed, 9, 10000);
}

// The act sets dpi 300 in the sim before the click, so the cache shows 300 only after a probe that
// finished once the screen had gone.
void probedAfresh(Fx& f, Close) {
    TRY_COMPARE_WITH_TIMEOUT(f.store().byUID().value(desk).dpi, 300, 10000);
}

// Speed starts at 6 and the stepper adds one, so 7 must reach both the printer in the sim and the
// cached quality.
void qualityRefreshed(Fx& f, Close) {
    TRY_COMPARE_WITH_TIMEOUT(f.store().qualityByUID().value(desk).speed, 7, 10000);
    QCOMPARE(f.sim.printer(desk)->speed, 7);
}

// X starts at 0 and one step makes it 1, checked in the cache and in the sim.
void offsetRefreshed(Fx& f, Close) {
    TRY_COMPARE_WITH_TIMEOUT(f.store().offsetByUID().value(desk).xDots, 1, 10000);
    QCOMPARE(f.sim.printer(desk)->xDots, 1);
}

bool agentHasPrinter(const Fx& f, const QString& host) {
    for (const SimNetworkPrinter& n : f.sim.networkPrinters)
        if (n.host == host)
            return true;
    return false;
}

// The printer must reach the agent in both close modes. Only with Close::Sheet is the screen still
// alive to reload the list, seen as /available requests beyond the count taken just before the
// click.
void addCompletedFromScreen(Fx& f, Close close) {
    TRY_VERIFY(agentHasPrinter(f, QStringLiteral("10.9.8.7")));
    // With the screen still there, the completion is its reload of the list.
    if (close == Close::Sheet)
        TRY_VERIFY(f.sim.count(QStringLiteral("/available")) > f.before);
}

void addCompletedAlone(Fx& f, Close) {
    // Exactly one completion: closing the host must neither drop the callback nor run it twice.
    TRY_COMPARE(f.completions, 1);
    QVERIFY(agentHasPrinter(f, QStringLiteral("10.9.8.7")));
}

void printWritten(Fx& f, Close) {
    // The copies stepper went up once, to two copies, so a single /write must carry the demo's ZPL
    // twice over. It must be addressed to the desk printer, and it must be the last entry the sim
    // logged.
    TRY_COMPARE_WITH_TIMEOUT(f.sim.count(QStringLiteral("/write")), 1, 10000);
    const QJsonObject body =
        QJsonDocument::fromJson(f.sim.requests(QStringLiteral("/write")).first().body).object();
    const QString zpl = AgentSim::demoZpl(QStringLiteral("shipping"), 203);
    QCOMPARE(body.value("data").toString(), zpl + zpl);
    QCOMPARE(body.value("device").toObject().value("uid").toString(), desk);
    TRY_COMPARE(f.sim.zplLog.last().zpl, zpl + zpl);
}

// The Logs screen reloads every few milliseconds here; its loop must end with the screen. A loop still
// running always has a sleep or a read under way.
void refreshLoopEnded(Fx&, Close) {
    QVERIFY2(TestSupport::settled(), "the refresh loop still runs");
}

// One scenario: what is held, how the screen is reached, what starts the request, and what must
// still be true after the screen goes.
struct Case {
    const char* name;
    QString held;                  // the stand-in's pattern for the request held back
    // When true, the request held is the screen's own first load, so act is left empty and is
    // never called.
    bool holdBeforeOpening;        // a load starts with the screen: hold it before
    std::function<void(Fx&)> open; // the screen (and sheet) shown, ready for the action
    std::function<void(Fx&)> act;  // the click that starts the request; empty for a load
    // The default asserts nothing beyond the checks common to every case: nothing in flight,
    // nothing still running, nothing held.
    std::function<void(Fx&, Close)> outlives = nothingMore;
    bool hasSheet = false;
    bool ownHost = false; // the sheet sits on a window of its own, which goes instead of a section
};

std::function<void(Fx&)> startOn(Tab tab) {
    return [tab](Fx& f) { f.start(tab); };
}

// The data function and the test function each call this and address cases by index, so the list
// must be built in the same order every time.
QList<Case> cases() {
    QList<Case> c;
    // Status
    c.append({"status load identity", "/__info", true, startOn(Tab::status), {}});
    c.append({"status load start at login", "/__autostart", true, startOn(Tab::status), {}});
    // The toggle is clicked only once the screen has read "enabled", so the agent must end up at
    // "disabled" even though the screen is gone before the reply.
    c.append({"status toggle start at login", "/__autostart", false,
              [](Fx& f) {
                  f.start(Tab::status);
                  waitFor([&] { return f.view<StatusView>()->autostart() == "enabled"; }, "the status read");
              },
              [](Fx& f) { f.click(f.screen, "autostartSwitch"); },
              [](Fx& f, Close) { TRY_COMPARE(f.sim.autostartState, QStringLiteral("disabled")); }});
    // Approved sites
    const auto domainsLoaded = [](Fx& f) {
        f.start(Tab::domains);
        // The wait finishes once the visible rows match the sim's origins in number, so the first
        // row exists for revoke.
        waitFor([&] { return f.originRows().size() == f.sim.origins.size(); }, "the approved sites");
    };
    c.append({"domains load", "/__origins", true, startOn(Tab::domains), {}});
    c.append({"domains add origin", "/__origins/approve", false, domainsLoaded,
              [](Fx& f) {
                  f.child<QLineEdit>(f.screen, "originField")->setText("https://new.example");
                  f.click(f.screen, "addButton");
              },
              [](Fx& f, Close) {
                  TRY_VERIFY(
                      std::any_of(f.sim.origins.cbegin(), f.sim.origins.cend(),
                                  [](const SimOrigin& o) { return o.origin == "https://new.example"; }));
              }});
    c.append({"domains revoke origin", "/__origins/revoke", false, domainsLoaded,
              [](Fx& f) {
                  // One origin fewer than this count proves that the revoke, once confirmed,
                  // reached the agent.
                  f.before = int(f.sim.origins.size());
                  f.click(f.originRows().first(), "revokeButton");
                  f.click(f.child<Tk::ConfirmationDialog>(f.screen, "confirmDialog"), "confirmButton");
              },
              [](Fx& f, Close) { TRY_COMPARE(int(f.sim.origins.size()), f.before - 1); }});
    // About
    c.append({"about load", "/__info", true, startOn(Tab::about), {}});
    // Printers
    c.append({"printers load list", "/available", true, startOn(Tab::printers), {}});
    c.append({"printers load status", "/__printers/*/status", true, startOn(Tab::printers), {}});
    // Even when its screen is gone, the settings read must still fill the cache, which belongs to
    // the app rather than to the screen.
    c.append(
        {"printers load settings", "/__printers/*/dims", true, startOn(Tab::printers), {}, [](Fx& f, Close) {
             TRY_VERIFY(f.store().byUID().contains(desk));
         }});
    c.append({"printers refresh", "/available", false, printersLoaded,
              [](Fx& f) {
                  f.sim.printer(desk)->dpi = 300;
                  f.click(f.screen, "refreshButton");
              },
              probedAfresh});
    c.append({"printers reread settings", "/__printers/*/dims", false, printersLoaded,
              [](Fx& f) {
                  f.sim.printer(desk)->dpi = 300;
                  f.click(f.printerRow(desk), "rereadButton");
              },
              probedAfresh});
    c.append({"printers calibrate", "/__printers/*/calibrate", false, printersLoaded,
              [](Fx& f) {
                  // The sim's values change after the click, while the calibrate request is held.
                  // Only the re-read that comes after the calibration delay can pick them up.
                  f.click(f.printerRow(desk), "calibrateButton");
                  f.sim.printer(desk)->dpi = 300;
                  f.sim.printer(desk)->speed = 9;
              },
              calibrationReread});
    c.append({"printers remove", "/__network-printers/*", false, printersLoaded,
              [](Fx& f) {
                  f.click(f.printerRow(bay), "removeButton");
                  f.click(f.child<Tk::ConfirmationDialog>(f.screen, "confirmDialog"), "confirmButton");
              },
              [](Fx& f, Close) { TRY_VERIFY(!agentHasPrinter(f, QStringLiteral("192.0.2.10"))); }});
    // The Printers screen's sheets
    c.append({"diagnostics load", "/__printers/*/diagnostics", false, printersLoaded,
              [](Fx& f) {
                  // The hold is set after the screen loaded, so this sheet's own first read is
                  // what is held. The sheet is captured right after the click.
                  f.click(f.printerRow(desk), "diagnosticsButton");
                  f.sheet = f.screen->findChild<DiagnosticsSheet*>();
              },
              nothingMore, true});
    c.append({"quality load", "/__printers/*/quality", false, printersLoaded,
              [](Fx& f) {
                  f.click(f.printerRow(desk), "qualityButton");
                  f.sheet = f.screen->findChild<QualitySheet*>();
              },
              nothingMore, true});
    // The sheet's first read completes before the hold is set, so only the save is held.
    c.append({"quality save", "/__printers/*/quality", false,
              [](Fx& f) { settingsSheetLoaded<QualitySheet>(f, "qualityButton"); },
              [](Fx& f) {
                  // A QCOMPARE that fails returns from this lambda only, and the test method then
                  // sees currentTestFailed.
                  QCOMPARE(f.store().qualityByUID().value(desk).speed, 6);
                  QTest::mouseClick(f.child<Tk::CaptionStepper>(f.sheet, "speedStepper")->incrementButton(),
                                    Qt::LeftButton);
                  f.click(f.sheet, "defaultButton");
              },
              qualityRefreshed, true});
    c.append({"offset load", "/__printers/*/offset", false, printersLoaded,
              [](Fx& f) {
                  f.click(f.printerRow(desk), "offsetButton");
                  f.sheet = f.screen->findChild<OffsetSheet*>();
              },
              nothingMore, true});
    c.append({"offset save", "/__printers/*/offset", false,
              [](Fx& f) { settingsSheetLoaded<OffsetSheet>(f, "offsetButton"); },
              [](Fx& f) {
                  QCOMPARE(f.store().offsetByUID().value(desk).xDots, 0);
                  QTest::mouseClick(f.child<Tk::CaptionStepper>(f.sheet, "xStepper")->incrementButton(),
                                    Qt::LeftButton);
                  f.click(f.sheet, "defaultButton");
              },
              offsetRefreshed, true});
    c.append({"add sheet scan", "/__network-printers/scan", false, addSheetFromScreen,
              [](Fx& f) { f.click(f.sheet, "scanButton"); }, nothingMore, true});
    c.append({"add sheet add", "/__network-printers", false, addSheetFromScreen,
              [](Fx& f) {
                  typeHost(f);
                  // Taken just before the add, so the reload that follows its completion is
                  // counted above it.
                  f.before = f.sim.count("/available");
                  f.click(f.sheet, "defaultButton");
              },
              addCompletedFromScreen, true});
    // The last flag is ownHost: this row is named "owner destroyed" and is closed by destroying
    // the host.
    c.append({"add sheet alone add", "/__network-printers", false, addSheetAlone,
              [](Fx& f) {
                  typeHost(f);
                  f.click(f.sheet, "defaultButton");
              },
              addCompletedAlone, true, true});
    // Test prints
    c.append({"test prints load labels", "/__demos", true, startOn(Tab::testPrints), {}});
    c.append({"test prints load printers", "/available", true, startOn(Tab::testPrints), {}});
    c.append({"test prints refresh", "/available", false, testPrintsLoaded,
              [](Fx& f) {
                  f.sim.printer(desk)->dpi = 300;
                  f.click(f.screen, "refreshButton");
              },
              probedAfresh});
    // Shared by two cases. One holds the fetch of the label's text and the other holds the write
    // itself, and both end in a single write of two copies.
    const auto print = [](Fx& f) {
        QTest::mouseClick(f.child<Tk::CaptionStepper>(f.screen, "copiesStepper")->incrementButton(),
                          Qt::LeftButton);
        f.click(f.child(f.screen, "demoRow:shipping"), "printButton");
    };
    c.append({"test prints print label text", "/__demos/*", false, testPrintsLoaded, print, printWritten});
    c.append({"test prints print write", "/write", false, testPrintsLoaded, print, printWritten});
    // Logs
    c.append({"logs load packets", "/__logs/zpl", true, startOn(Tab::logs), {}, refreshLoopEnded});
    c.append({"logs load agent log", "/__logs/agent", true, startOn(Tab::logs), {}, refreshLoopEnded});
    return c;
}

} // namespace

class TestTeardown : public QObject {
    Q_OBJECT

private slots:
    // The calibration, sent-state and Logs refresh delays are shortened, so tasks that sleep after
    // their screen is gone wake within the timeouts here.
    void initTestCase() {
        PrintersView::setCalibrationDelaysForTesting(50ms, 100ms);
        TestPrintsView::setSentDurationForTesting(50ms);
        LogsView::setRefreshDelayForTesting(30ms);
    }
    // The delays go back to zero so later test cases run without them.
    void cleanupTestCase() {
        PrintersView::setCalibrationDelaysForTesting(0ms, 0ms);
        TestPrintsView::setSentDurationForTesting(0ms);
        LogsView::setRefreshDelayForTesting(0ms);
    }

    // The index and the Close value are stored as ints, and each case is rebuilt from cases() in
    // the test method.
    void heldRequestOutlivesItsScreen_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("closeValue");
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i) {
            QTest::addRow("%s, %s", all[i].name, all[i].ownHost ? "owner destroyed" : "section changed")
                << i << int(Close::Section);
            if (all[i].hasSheet)
                QTest::addRow("%s, sheet closed", all[i].name) << i << int(Close::Sheet);
        }
    }
    void heldRequestOutlivesItsScreen() {
        QFETCH(int, index);
        QFETCH(int, closeValue);
        const Close close = Close(closeValue);
        const Case c = cases().at(index);
        Fx f;
        // Port 0 lets the sim listen on any free port, and the client is pointed at whichever one
        // it got.
        QVERIFY(f.sim.listen(0));
        AgentClient::setBaseForTesting(f.sim.baseUrl());

        // Order matters. A load starts as the screen opens, so it must be held beforehand. An
        // action is held only after opening, so the screen's own loads go through first.
        if (c.holdBeforeOpening)
            f.hold(c.held);
        c.open(f);
        if (QTest::currentTestFailed())
            return;
        if (!c.holdBeforeOpening) {
            f.hold(c.held);
            c.act(f);
            if (QTest::currentTestFailed())
                return;
        }
        // The screen is not closed until at least one request is actually parked in the sim.
        TRY_VERIFY_WITH_TIMEOUT(f.sim.heldCount() >= 1, 10000);
        QVERIFY(f.screen);
        if (c.hasSheet)
            QVERIFY(f.sheet);

        // Requests started from here on are answered at once; the held ones wait for the release.
        f.sim.clearFaults();
        if (close == Close::Sheet) {
            f.click(f.sheet, "cancelButton");
            TRY_VERIFY(!f.sheet);
        } else if (f.host) {
            f.host.reset();
        } else {
            // The switch goes to a different tab (about or status) so the current screen is
            // replaced. Its QPointer is checked at once, with no event-loop turn, so the old
            // screen must be destroyed within setSelection.
            f.app->setSelection(f.app->selection() == Tab::about ? Tab(Tab::status) : Tab(Tab::about));
            QVERIFY(!f.screen);
        }
        // After either close the sheet is gone; on the Sheet path that was already awaited above.
        QVERIFY(!f.sheet || close == Close::Sheet);
        // The replies are let through only now, when the screen or sheet that sent them no longer
        // exists.
        f.sim.releaseHeld();

        // Every released request must have finished before the checks.
        TRY_COMPARE_WITH_TIMEOUT(AgentClient::shared().requestsInFlight(), 0, 10000);
        // One more exchange: every reply released before it has reached its task by then.
        TestSupport::run(AgentClient::shared().get<InfoResponse>(QStringLiteral("/__info")));
        c.outlives(f, close);
        if (QTest::currentTestFailed())
            return;
        // The tasks that outlived their screen sleep before they act: their wake-up after the screen is
        // gone is part of what is tested here.
        QVERIFY2(TestSupport::settled(), "a task that outlived its screen is still under way");
        // Nothing may be left held, since the faults were cleared before the release.
        QCOMPARE(f.sim.heldCount(), 0);

        // The app is destroyed inside the test, and posted deferred deletes are run here, so
        // objects queued with deleteLater go before the fixture stops the sim.
        f.app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestTeardown)
#include "tst_teardown.moc"
