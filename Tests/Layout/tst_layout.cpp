// The layout rules (LayoutChecks.h) over every screen of the real window and every sheet, each in its
// states, with normal and hostile agent texts, at the window's minimum and default sizes. A fault found
// anywhere in the widget tree fails its row with the widgets at fault named.
//
// VELM_LAYOUT_SHOTS=<folder> also saves a picture of what each row checked, named after the row.

#include "AddNetworkPrinterSheet.h"
#include "AgentClient.h"
#include "AgentSim.h"
#include "ContentView.h"
#include "DiagnosticsSheet.h"
#include "HostileContent.h"
#include "LayoutChecks.h"
#include "LogsView.h"
#include "PrinterSettingsSheet.h"
#include "PrintersView.h"
#include "VelmoraBrowserAgentUIApp.h"
#include "Wait.h"
#include "WindowSession.h"

#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The sheets last, in the order of WindowSession::Sheet.
enum class Target {
    Status,
    Domains,
    Printers,
    TestPrints,
    Logs,
    About,
    // Every target from here on is a sheet. isSheet compares against this value and openSheet
    // subtracts it to get the WindowSession::Sheet index, so this order must match that enum's
    // order.
    Diagnostics,
    Quality,
    Offset,
    AddPrinter
};
// The states a row can bring a target to. info() lists which ones each target supports.
enum class State {
    Loaded,
    Empty,
    Failed,
    Loading,
    Saving,
    SaveFailed,
    Opened,
    Scanning,
    Results,
    Rescanned,
    ScanFailed
};

struct TargetInfo {
    const char* name;
    Tab tab;
    QString path; // the request whose failure or delay makes the state
    // The states layoutRules_data makes rows for, in the listed order.
    QList<State> states;
};

TargetInfo info(Target t) {
    using S = State;
    // Quality and Offset share this list: loading, loaded and failed for the read, then a held
    // save and a failed save.
    const QList<State> settings{S::Loading, S::Loaded, S::Failed, S::Saving, S::SaveFailed};
    switch (t) {
    case Target::Status:
        // Status and About both read /__info, so a fault on that path affects both screens.
        return {"status", Tab::status, "/__info", {S::Loaded, S::Failed}};
    case Target::Domains:
        return {"approved-sites", Tab::domains, "/__origins", {S::Loaded, S::Empty, S::Failed}};
    case Target::Printers:
        return {"printers", Tab::printers, "/available", {S::Loaded, S::Empty, S::Failed}};
    case Target::TestPrints:
        return {"test-prints", Tab::testPrints, "/__demos", {S::Loaded, S::Empty, S::Failed}};
    case Target::Logs:
        return {"logs", Tab::logs, "/__logs/*", {S::Loaded, S::Empty, S::Failed}};
    case Target::About:
        return {"about", Tab::about, "/__info", {S::Loaded, S::Failed}};
    case Target::Diagnostics:
        return {
            "diagnostics", Tab::printers, "/__printers/*/diagnostics", {S::Loading, S::Loaded, S::Failed}};
    case Target::Quality:
        return {"quality", Tab::printers, "/__printers/*/quality", settings};
    case Target::Offset:
        return {"offset", Tab::printers, "/__printers/*/offset", settings};
    case Target::AddPrinter:
        // The add-printer sheet loads nothing when it opens. Its states come from scanning and
        // from saving a typed host.
        return {"add-printer",
                Tab::printers,
                "/__network-printers/scan",
                {S::Opened, S::Scanning, S::Results, S::Rescanned, S::ScanFailed, S::Saving, S::SaveFailed}};
    }
    Q_UNREACHABLE();
}

// Holds only while the sheets stay last in Target.
bool isSheet(Target t) {
    return t >= Target::Diagnostics;
}

const char* stateName(State s) {
    switch (s) {
    case State::Loaded:
        return "loaded";
    case State::Empty:
        return "empty";
    case State::Failed:
        return "failed";
    case State::Loading:
        return "loading";
    case State::Saving:
        return "saving";
    case State::SaveFailed:
        return "save-failed";
    case State::Opened:
        return "opened";
    case State::Scanning:
        return "scanning";
    case State::Results:
        return "results";
    case State::Rescanned:
        return "rescanned";
    case State::ScanFailed:
        return "scan-failed";
    }
    Q_UNREACHABLE();
}

// A fault that keeps a request unanswered, so the screen or sheet stays in its loading or saving
// state while it is checked.
SimFault held() {
    SimFault f;
    f.kind = SimFault::Kind::Hold;
    return f;
}

// A status 500 answer whose body is the error text. In hostile rows the body is 3000 characters,
// so error labels receive overlong text.
SimFault failure(Content c) {
    SimFault f;
    f.kind = SimFault::Kind::Status;
    f.status = 500;
    f.body = HostileContent::errorBody(c);
    return f;
}

// Lets queued shows and posted layout requests run, so that what is checked is what the user sees.
void settle() {
    // Several rounds let events posted while earlier ones are handled run as well. One round could
    // leave a show or layout request pending.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Content)

class TestLayout : public QObject, WindowSession {
    Q_OBJECT

    Tk::SheetFrame* shownSheet() const {
        // Sheets are children of the Printers screen; the visible one is the sheet just opened.
        for (auto* s : printersView()->findChildren<Tk::SheetFrame*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }

    static void click(QWidget* sheet, const char* name) {
        auto* button = sheet->findChild<QAbstractButton*>(QString::fromLatin1(name));
        // A missing or disabled button records a failure named after it. QVERIFY2 returns from
        // click only, so the caller carries on.
        QVERIFY2(button && button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens the sheet from the Printers screen and brings it to the state.
    Tk::SheetFrame* openSheet(Target t, State s, int results, Content c) {
        // Sheets open from a printer row, so the Printers screen must be loaded first. A null
        // return makes the test report that the state was not reached.
        PrintersView* view = loadedPrinters();
        if (!view)
            return nullptr;
        const TargetInfo ti = info(t);
        // The fault is set before the sheet opens, since opening the sheet is what sends its first
        // request.
        if (s == State::Loading)
            sim->setFault(ti.path, held());
        else if (s == State::Failed)
            sim->setFault(ti.path, failure(c));
        // Because Target and Sheet share their order, subtracting Diagnostics gives the sheet's
        // index. Each sheet is opened for the first printer.
        showSheet(view, WindowSession::Sheet(int(t) - int(Target::Diagnostics)), view->printers().first());
        Tk::SheetFrame* sheet = shownSheet();
        if (!sheet)
            return nullptr;
        if (s == State::Loading)
            return TestSupport::waitFor([&] { return sim->heldCount() > 0; }) ? sheet : nullptr;
        if (t == Target::AddPrinter)
            return driveAddSheet(sheet, s, results, c) ? sheet : nullptr;
        // Loaded means no request is in flight and the sheet has finished loading. Only
        // Diagnostics, Quality and Offset get here; the cast assumes the last two are
        // PrinterSettingsSheets.
        const auto loaded = [&] {
            if (!idle())
                return false;
            if (auto* d = qobject_cast<DiagnosticsSheet*>(sheet))
                return !d->isLoading();
            return !static_cast<PrinterSettingsSheet*>(sheet)->isLoading();
        };
        if (!TestSupport::waitFor(loaded))
            return nullptr;
        // The save fault is set only after loading, so the earlier read on the same path succeeds.
        // defaultButton then starts the save.
        if (s == State::Saving || s == State::SaveFailed) {
            sim->setFault(ti.path, s == State::Saving ? held() : failure(c));
            click(sheet, "defaultButton");
            auto* settings = static_cast<PrinterSettingsSheet*>(sheet);
            if (!TestSupport::waitFor([&] {
                    return s == State::Saving ? sim->heldCount() > 0
                                              : idle() && settings->saveError().has_value();
                }))
                return nullptr;
        }
        return sheet;
    }

    bool driveAddSheet(Tk::SheetFrame* sheet, State s, int results, Content c) {
        auto* add = static_cast<AddNetworkPrinterSheet*>(sheet);
        const QString scanPath = info(Target::AddPrinter).path;
        // A rescan always finds two results, whatever the row's count, so the second scan replaces
        // a short list.
        sim->scanResults = HostileContent::scanResults(c, s == State::Rescanned ? 2 : results);
        // Clicks scan, then waits for no request in flight and for the sheet to stop scanning.
        const auto scan = [&] {
            click(sheet, "scanButton");
            return TestSupport::waitFor([&] { return idle() && !add->isScanning(); });
        };
        switch (s) {
        case State::Opened:
            return true;
        case State::Scanning:
            sim->setFault(scanPath, held());
            click(sheet, "scanButton");
            return TestSupport::waitFor([&] { return sim->heldCount() > 0; });
        case State::Results:
            return scan();
        case State::Rescanned:
            return scan() && scan();
        case State::ScanFailed:
            sim->setFault(scanPath, failure(c));
            return scan();
        case State::Saving:
        case State::SaveFailed: {
            // The host is typed into the line edit inside hostField; hostile rows type hostile
            // text.
            auto* host = sheet->findChild<QWidget*>(QStringLiteral("hostField"))->findChild<QLineEdit*>();
            host->setText(HostileContent::make(c, QStringLiteral("printer-1.example.net")));
            // Saving goes to /__network-printers, not to the scan path, so the fault is set there.
            sim->setFault(QStringLiteral("/__network-printers"), s == State::Saving ? held() : failure(c));
            click(sheet, "defaultButton");
            return TestSupport::waitFor([&] {
                return s == State::Saving ? sim->heldCount() > 0 : idle() && add->saveError().has_value();
            });
        }
        default:
            return false;
        }
    }

    // Shows the screen in the state; for a sheet, opens it over the Printers screen.
    QWidget* reach(Target t, State s, int results, Content c) {
        const TargetInfo ti = info(t);
        // The empty state and a screen's failure are set before its tab is selected, because
        // selecting the tab starts the request.
        if (s == State::Empty)
            sim->setEmptyState();
        if (!isSheet(t) && s == State::Failed)
            sim->setFault(ti.path, failure(c));
        app->setSelection(ti.tab);
        if (isSheet(t))
            return openSheet(t, s, results, c);
        QWidget* screen = app->contentView()->currentScreen();
        // For a loaded Printers screen the target is whatever loadedPrinters returns, without the
        // request wait below.
        if (t == Target::Printers && s == State::Loaded)
            return loadedPrinters();
        // Waits until the screen's path has been requested at least once and nothing is in flight,
        // so the answer has been shown.
        if (!TestSupport::waitFor([&] { return idle() && sim->count(ti.path) > 0; }))
            return nullptr;
        settle();
        // After settling, the screen is returned only once no request is in flight again.
        return TestSupport::waitFor([&] { return idle(); }) ? screen : nullptr;
    }

private slots:
    void init() { begin(); }
    void cleanup() { end(); }

    void layoutRules_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("results"); // scan results the stand-in finds
        QTest::addColumn<Content>("content");
        QTest::addColumn<bool>("minimum"); // the window at its minimum size, else at its default size
        // Each row's tag joins target, state, content and size, for example
        // "add-printer/results-5/unbroken/minimum".
        const QList<std::pair<Content, const char*>> contents{
            {Content::Normal, "normal"}, {Content::Spaced, "long"}, {Content::Unbroken, "unbroken"}};
        for (int i = 0; i <= int(Target::AddPrinter); ++i) {
            const Target t = Target(i);
            const TargetInfo ti = info(t);
            for (State s : ti.states) {
                // Only the results state varies the count of scan results, from none up to 20.
                // Every other state gets one row per content and size.
                const QList<int> counts = s == State::Results ? QList<int>{0, 1, 2, 5, 20} : QList<int>{0};
                for (int n : counts) {
                    const QString state =
                        QString::fromLatin1(stateName(s)) +
                        (s == State::Results ? QLatin1Char('-') + QString::number(n) : QString());
                    for (const auto& [content, contentName] : contents)
                        for (bool minimum : {true, false})
                            QTest::addRow("%s/%s/%s/%s", ti.name, qPrintable(state), contentName,
                                          minimum ? "minimum" : "default")
                                << t << s << n << content << minimum;
                }
            }
        }
    }

    void layoutRules() {
        QFETCH(Target, target);
        QFETCH(State, state);
        QFETCH(int, results);
        QFETCH(Content, content);
        QFETCH(bool, minimum);

        HostileContent::apply(*sim, content);
        app = std::make_unique<VelmoraBrowserAgentUIApp>();
        QMainWindow* window = app->window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QWidget* shown = reach(target, state, results, content);
        QVERIFY2(shown, "the state was not reached");
        settle();
        if (minimum) {
            // The window is shrunk only after the state is reached, so the check sees the state at
            // the smallest size.
            window->resize(window->minimumSize());
            settle();
        }
        // Agent text never widens the window: its minimum stays the content's own, whatever it shows.
        const QSize floor = ContentView::floorSize();
        QVERIFY2(window->minimumWidth() == floor.width(),
                 qPrintable(QStringLiteral("minimum width %1").arg(window->minimumWidth())));

        // A sheet is checked on its own; a screen is checked as the whole window.
        QWidget* checked = isSheet(target) ? shown : window;
        if (const QString dir = qEnvironmentVariable("VELM_LAYOUT_SHOTS"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            const QString name =
                QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('-'));
            checked->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
        const QStringList faults = LayoutChecks::faults(checked);
        // The faults are printed one per line after a leading line break, each naming its widget.
        QVERIFY2(faults.isEmpty(), qPrintable(QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
