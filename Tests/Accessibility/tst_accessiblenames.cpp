// Every control of the real window, on every screen and every sheet in the states that show different
// controls, has a name a screen reader can say (AccessibleNames.h). A failing row names the controls at
// fault.

#include "Accessibility.h"
#include "AccessibleNames.h"
#include "ContentView.h"
#include "LogsModel.h"
#include "TimelineView.h"
#include "Widgets.h"
#include "WindowSession.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The sheets in the order of WindowSession::Sheet.
enum class Target { Screen, Diagnostics, Quality, Offset, AddPrinter, RemovePrinter };

// What brings a screen or sheet into its state: the stand-in's printers, an answer that fails or is held,
// and for the Add-printer sheet what the user has done in it.
enum class State {
    Loaded,
    Empty,
    Failed,
    Loading,
    Saving,
    SaveFailed,
    Scanning,
    Results,
    ScanFailed,
    Expanded
};
// Indexed by int(State), so its order must follow the enum's order exactly.
const char* const stateNames[] = {"loaded",      "empty",    "failed",  "loading",     "saving",
                                  "save-failed", "scanning", "results", "scan-failed", "expanded"};

// The states that exist only while a request is left unanswered.
bool isHeld(State s) {
    return s == State::Loading || s == State::Saving || s == State::Scanning;
}

struct Case {
    Target target;
    Tab tab;
    State state;
    // An empty path means no request is faulted or awaited for the case.
    QString path; // the request that fails or is held for the state
    // Used only by the loaded Printers screen rows, one per transport.
    PrintersView::Transport transport = PrintersView::Transport::usb;
};

// Held states get a Hold fault. Every other state that needs a fault gets a 500 answer with a
// short body.
SimFault fault(State s) {
    SimFault f;
    if (isHeld(s)) {
        f.kind = SimFault::Kind::Hold;
    } else {
        f.kind = SimFault::Kind::Status;
        f.status = 500;
        f.body = QByteArrayLiteral("the agent failed");
    }
    return f;
}

} // namespace

// Lets Case be used as a QTest data column.
Q_DECLARE_METATYPE(Case)

class TestAccessibleNames : public QObject, WindowSession {
    Q_OBJECT

    // The window's dialog (a sheet or a confirmation) that is showing.
    QWidget* shownDialog() const {
        // The first visible dialog among the top-level widgets that is not the main window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != app->window() && w->isVisible() && qobject_cast<QDialog*>(w))
                return w;
        return nullptr;
    }

    // Returns false when the button is missing, disabled or hidden. The caller then reports that
    // the state was not reached, rather than clicking blindly.
    static bool click(QWidget* in, const QString& name) {
        auto* button = in->findChild<QAbstractButton*>(name);
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    // Opens the sheet over the loaded Printers screen and brings it to the state; the sheet.
    QWidget* openSheet(const Case& c) {
        PrintersView* view = loadedPrinters();
        if (!view)
            return nullptr;
        // Set before the sheet opens, so the sheet's first read meets the fault.
        if (c.state == State::Loading || c.state == State::Failed)
            sim->setFault(c.path, fault(c.state));
        // The first printer is used unless removal is tested; then the loop keeps the last network
        // printer.
        PrinterDTO printer = view->printers().first();
        for (const PrinterDTO& p : view->printers())
            if (c.target == Target::RemovePrinter && p.connection == QLatin1String("network"))
                printer = p;
        // Target lists the sheets after Screen in WindowSession::Sheet's order, so subtracting
        // Diagnostics maps them onto it. For example, Offset is 3 and Diagnostics is 1, which
        // gives Sheet(2).
        showSheet(view, WindowSession::Sheet(int(c.target) - int(Target::Diagnostics)), printer);
        QWidget* sheet = shownDialog();
        if (!sheet)
            return nullptr;
        switch (c.state) {
        case State::Scanning:
        case State::Results:
        case State::ScanFailed:
            // Results needs an ordinary scan answer; Scanning holds the scan and ScanFailed gets
            // the 500.
            if (c.state != State::Results)
                sim->setFault(c.path, fault(c.state));
            if (!click(sheet, QStringLiteral("scanButton")))
                return nullptr;
            break;
        case State::Saving:
        case State::SaveFailed:
            if (auto* host = sheet->findChild<QWidget*>(QStringLiteral("hostField")))
                host->findChild<QLineEdit*>()->setText(QStringLiteral("printer-1.example.net"));
            // The fault is set only once the sheet is idle, so it meets the save request and not a
            // read that was still running.
            if (!TestSupport::waitFor([&] { return idle(); }))
                return nullptr;
            sim->setFault(c.path, fault(c.state));
            if (!click(sheet, QStringLiteral("defaultButton")))
                return nullptr;
            break;
        default:
            break;
        }
        // A held state is reached once the server holds a request. Any other state needs the
        // window idle and, when a path is given, at least one request to that path.
        const bool reached = TestSupport::waitFor([&] {
            return isHeld(c.state) ? sim->heldCount() > 0
                                   : idle() && (c.path.isEmpty() || sim->count(c.path) > 0);
        });
        return reached ? sheet : nullptr;
    }

    // The Logs screen once its list holds the entries; with `expanded`, a ZPL packet opened from the
    // keyboard, which shows its ZPL and its Copy button.
    bool showEntries(bool expanded) {
        // Waits until the timeline's model has a row whose entry is a ZPL packet.
        auto* timeline = app->window()->findChild<TimelineView*>();
        const QAbstractItemModel* model = timeline->model();
        QModelIndex packet;
        const bool loaded = TestSupport::waitFor([&] {
            for (int row = 0; row < model->rowCount() && !packet.isValid(); ++row)
                if (LogsModel::entryAt(model->index(row, 0))->isZpl())
                    packet = model->index(row, 0);
            return packet.isValid();
        });
        if (!loaded || !expanded)
            return loaded;
        // Opened from the keyboard: the packet is focused and made current, and Space expands it.
        timeline->setFocus();
        timeline->setCurrentIndex(packet);
        QTest::keyClick(timeline, Qt::Key_Space);
        return TestSupport::waitFor([&] {
            auto* copy = timeline->findChild<QWidget*>(QStringLiteral("copyZplButton"));
            return copy && copy->isVisible();
        });
    }

    // Shows the screen in the state; for a sheet, opens it over the Printers screen.
    QWidget* reach(const Case& c) {
        // Empty state is set before the tab is selected, so the screen's first read already sees
        // no data.
        if (c.state == State::Empty)
            sim->setEmptyState();
        if (c.target == Target::Screen && c.state == State::Failed)
            sim->setFault(c.path, fault(c.state));
        app->setSelection(c.tab);
        if (c.target != Target::Screen)
            return openSheet(c);
        // Loaded Printers rows carry no path. They wait through loadedPrinters instead and then
        // switch to the row's transport.
        if (c.tab == Tab::printers && c.state == State::Loaded) {
            if (!loadedPrinters())
                return nullptr;
            printersView()->setTransport(c.transport);
        } else if (!TestSupport::waitFor([&] { return idle() && sim->count(c.path) > 0; })) {
            return nullptr;
        }
        if (c.tab == Tab::logs && (c.state == State::Loaded || c.state == State::Expanded) &&
            !showEntries(c.state == State::Expanded))
            return nullptr;
        // A final idle wait. The main window is returned, and faults() then scans it.
        return TestSupport::waitFor([&] { return idle(); }) ? app->window() : nullptr;
    }

    // The real window, shown, with the screen or sheet in the state.
    QWidget* start(const Case& c) {
        // A new application per case, so no screen or sheet state carries from one row to the
        // next.
        app = std::make_unique<VelmoraBrowserAgentUIApp>();
        QMainWindow* window = app->window();
        window->show();
        return QTest::qWaitForWindowExposed(window) ? reach(c) : nullptr;
    }

private slots:
    void init() { begin(); }
    void cleanup() { end(); }

    void everyControlIsNamed_data() {
        QTest::addColumn<Case>("c");
        using S = State;
        using T = Target;
        // One row per state, named "screen/state", such as "logs/expanded".
        const auto screen = [](const char* name, Tab tab, const QString& path, QList<State> states) {
            for (State s : states)
                QTest::addRow("%s/%s", name, stateNames[int(s)]) << Case{T::Screen, tab, s, path};
        };
        screen("status", Tab::status, "/__info", {S::Loaded, S::Failed});
        screen("approved-sites", Tab::domains, "/__origins", {S::Loaded, S::Empty, S::Failed});
        screen("printers", Tab::printers, "/available", {S::Empty, S::Failed});
        for (PrintersView::Transport t : PrintersView::allTransports())
            QTest::addRow("printers/loaded/%s", qPrintable(PrintersView::rawValue(t)))
                << Case{T::Screen, Tab::printers, S::Loaded, QString(), t};
        screen("test-prints", Tab::testPrints, "/__demos", {S::Loaded, S::Empty, S::Failed});
        screen("logs", Tab::logs, "/__logs/*", {S::Loaded, S::Expanded, S::Empty, S::Failed});
        screen("about", Tab::about, "/__info", {S::Loaded, S::Failed});

        const auto sheet = [](const char* name, Target t, const QString& path, QList<State> states) {
            for (State s : states)
                QTest::addRow("%s/%s", name, stateNames[int(s)]) << Case{t, Tab::printers, s, path};
        };
        // Quality and offset share the same five states, saving ones included.
        const QList<State> settings{S::Loading, S::Loaded, S::Failed, S::Saving, S::SaveFailed};
        sheet("diagnostics", T::Diagnostics, "/__printers/*/diagnostics", {S::Loading, S::Loaded, S::Failed});
        sheet("quality", T::Quality, "/__printers/*/quality", settings);
        sheet("offset", T::Offset, "/__printers/*/offset", settings);
        // The plain add-printer state needs no request, so it has no path.
        sheet("add-printer", T::AddPrinter, QString(), {S::Loaded});
        sheet("add-printer", T::AddPrinter, "/__network-printers/scan",
              {S::Scanning, S::Results, S::ScanFailed});
        sheet("add-printer", T::AddPrinter, "/__network-printers", {S::Saving, S::SaveFailed});
        sheet("remove-printer", T::RemovePrinter, QString(), {S::Loaded});
    }

    void everyControlIsNamed() {
        QFETCH(Case, c);
        QWidget* shown = start(c);
        QVERIFY2(shown, "the state was not reached");
        // Only visible controls that belong to the shown window are checked; a shown sheet is
        // itself the window passed in.
        const QStringList faults = AccessibleNames::faults(shown);
        for (const QString& fault : faults) // one message each: QtTest cuts a long one short
            qWarning("unnamed: %s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("%1 controls without a name").arg(faults.size())));
    }

    // A stepper's − and + say what they change, in the words of the row that holds it.
    void stepperButtonsSayWhatTheyChange_data() {
        QTest::addColumn<Case>("c");
        QTest::addColumn<QString>("stepper");
        QTest::addColumn<QString>("subject");
        // Both settings sheets are reached loaded over the Printers screen, with their read
        // answered normally.
        const Case quality{Target::Quality, Tab::printers, State::Loaded, "/__printers/*/quality"};
        const Case offset{Target::Offset, Tab::printers, State::Loaded, "/__printers/*/offset"};
        QTest::newRow("speed") << quality << "speedStepper"
                               << "Speed";
        QTest::newRow("darkness") << quality << "darknessStepper"
                                  << "Darkness";
        QTest::newRow("side-to-side") << offset << "xStepper"
                                      << "Side-to-side";
        QTest::newRow("up/down") << offset << "yStepper"
                                 << "Up/down";
        QTest::newRow("port") << Case{Target::AddPrinter, Tab::printers, State::Loaded, QString()}
                              << "portStepper"
                              << "Port";
        QTest::newRow("copies") << Case{Target::Screen, Tab::testPrints, State::Loaded, "/__demos"}
                                << "copiesStepper"
                                << "Copies";
    }

    void stepperButtonsSayWhatTheyChange() {
        QFETCH(Case, c);
        QFETCH(QString, stepper);
        QFETCH(QString, subject);
        QWidget* shown = start(c);
        QVERIFY2(shown, "the state was not reached");
        // Each stepper's buttons must be named "Decrease" and "Increase" followed by the row's
        // subject.
        auto* found = shown->findChild<Tk::CaptionStepper*>(stepper);
        QVERIFY(found);
        QCOMPARE(AccessibleNames::nameOf(found->decrementButton()), QStringLiteral("Decrease ") + subject);
        QCOMPARE(AccessibleNames::nameOf(found->incrementButton()), QStringLiteral("Increase ") + subject);
    }

    // A button that shows an icon alone is read by its help text, as plain text; a name its owner gave
    // it, or words of its own, are what a screen reader says instead.
    void iconButtonIsNamedByItsToolTip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ownName");
        QTest::addColumn<QStringList>("toolTips"); // set one after the other
        QTest::addColumn<QString>("name");
        const QString reread = QStringLiteral("Re-read the label size");
        const QString remove = QStringLiteral("Remove this printer");
        QTest::newRow("icon alone") << QString() << QString() << QStringList{reread} << reread;
        QTest::newRow("help text changed") << QString() << QString() << QStringList{reread, remove} << remove;
        // plainToolTip keeps markup-looking help text as plain text, so the name is the literal
        // string with its tags and ampersand.
        QTest::newRow("help text that looks like markup")
            << QString() << QString() << QStringList{Tk::plainToolTip(QStringLiteral("Open <b>x</b> & y"))}
            << QStringLiteral("Open <b>x</b> & y");
        // A name given by the owner wins over any help text, even after the help text changes.
        QTest::newRow("named by its owner")
            << QString() << QStringLiteral("Open Downloads")
            << QStringList{QStringLiteral("https://downloads.example/"), remove}
            << QStringLiteral("Open Downloads");
        // A button with words of its own is named by them, not by its help text.
        QTest::newRow("words of its own")
            << QStringLiteral("Print") << QString() << QStringList{remove} << QStringLiteral("Print");
    }

    void iconButtonIsNamedByItsToolTip() {
        QFETCH(QString, text);
        QFETCH(QString, ownName);
        QFETCH(QStringList, toolTips);
        QFETCH(QString, name);
        // Installs the tooltip naming for the whole application before the button exists; the
        // tooltips are then set one after another to check that the name follows the latest one.
        Tk::nameIconButtonsByToolTip(QCoreApplication::instance());
        QToolButton button;
        button.setText(text);
        button.setAccessibleName(ownName);
        for (const QString& toolTip : toolTips)
            button.setToolTip(toolTip);
        QCOMPARE(AccessibleNames::nameOf(&button), name);
    }

    // Emptied while busy, a button still says what it is: its busy text, or its own beside a spinner.
    void busyButtonKeepsAName_data() {
        QTest::addColumn<QString>("busyText");
        QTest::addColumn<QString>("busyName");
        QTest::newRow("spinner") << QString() << QStringLiteral("Calibrate");
        QTest::newRow("spinner and text") << QStringLiteral("Calibrating…") << QStringLiteral("Calibrating…");
    }

    void busyButtonKeepsAName() {
        QFETCH(QString, busyText);
        QFETCH(QString, busyName);
        // Without busy text the button keeps its own text as its name while busy; with busy text,
        // that text becomes the name. After busy ends, a new text must become the name again.
        Tk::BusyButton button(QStringLiteral("Calibrate"));
        if (!busyText.isEmpty())
            button.setBusyText(busyText);
        button.setBusy(true);
        QCOMPARE(AccessibleNames::nameOf(&button), busyName);
        button.setBusy(false);
        button.setText(QStringLiteral("Calibrate again"));
        QCOMPARE(AccessibleNames::nameOf(&button), QStringLiteral("Calibrate again"));
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
