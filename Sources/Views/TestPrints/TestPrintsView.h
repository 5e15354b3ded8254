#pragma once

// The Test prints screen: the agent's sample labels, printed to a chosen printer at a chosen
// resolution and copy count. Each label's row shows whether its last print is under way, was sent
// or failed. The lists, the label's ZPL and the print go through AgentClient; the printer rows read
// the shared DimsStore.

#include "Records.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class DimsStore;
class QLabel;
class QVBoxLayout;
class TestPrintsControlBar;
class DemoRow;
namespace Tk {
class FailureBox;
class LazyList;
class ProgressRow;
class ScreenHeader;
class StateStack;
} // namespace Tk

class TestPrintsView : public QWidget {
    Q_OBJECT
public:
    // One sample label's print state. A label without an entry in perRowState counts as idle.
    struct PrintRowState {
        enum class Kind { idle, sending, sent, failed };
        Kind kind = Kind::idle;
        QString failureText; // only for failed: the error's description

        static PrintRowState idle() { return {}; }
        static PrintRowState sending() { return {Kind::sending, {}}; }
        static PrintRowState sent() { return {Kind::sent, {}}; }
        static PrintRowState failed(QString text) { return {Kind::failed, std::move(text)}; }
        bool operator==(const PrintRowState&) const = default;
    };

    explicit TestPrintsView(DimsStore* store, QWidget* parent = nullptr);
    ~TestPrintsView() override;
    QSize sizeHint() const override;

    // Loads both lists, then asks the store for the printers' missing settings. Never throws.
    QCoro::Task<> load();
    // Loads both lists, then has the store probe every printer afresh. Never throws.
    QCoro::Task<> fullRefresh();
    // Prints one sample label to the selected printer. Never throws; outlives the screen safely.
    QCoro::Task<> printDemo(DemoItem demo);

    PrintRowState rowState(const QString& id) const { return perRowState.value(id); }
    bool rowDisabled(const QString& id) const;

    // The geometry summary of a printer row: "203 dpi · Print width 4.00″ / 102 mm · …".
    static QString testPrintsDimsSubtitle(const DimsResponse& dims);

    // How long the green "sent" mark stays. Tests may shorten it; zero restores 2.5 s.
    static void setSentDurationForTesting(std::chrono::milliseconds duration);

    // The screen's state. Read freely; it changes only through the screen's own operations and
    // controls, each of which redraws what it touched.
    DimsStore* const dimsStore;
    QList<DemoItem> demos;
    QList<PrinterDTO> printers;
    std::optional<QString> selectedPrinterUID;
    qint64 dpi = 203;
    qint64 copies = 1;
    bool loading = false;
    std::optional<QString> loadError;
    QHash<QString, PrintRowState> perRowState;

private:
    // Steps shared by load() and fullRefresh(): both lists in parallel, labels first. Says whether
    // both arrived, and which printers the settings reads that follow are for.
    struct ListsOutcome {
        bool ok = false;
        QStringList uids; // the printers the settings reads are for
    };
    QCoro::Task<ListsOutcome> loadLists();
    QCoro::Task<> clearSentLater(QString id);

    void selectPrinter(const QString& uid);
    void render();
    void renderContent();
    void renderDemoRows();
    Tk::LazyList* demoList();
    QWidget* noPrintersBox();

    Tk::ScreenHeader* m_header;
    TestPrintsControlBar* m_controlBar;
    Tk::StateStack* m_states;
    Tk::ProgressRow* m_loadingRow;
    Tk::FailureBox* m_failureBox;
    QWidget* m_noPrinters;
    QLabel* m_noDemos;
    Tk::LazyList* m_demoList;
    QList<DemoItem> m_shownDemos; // what the list's rows are bound to
};
