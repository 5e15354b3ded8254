#pragma once

// The Logs screen: the agent log and the ZPL packet log merged into one timeline, newest first,
// reloaded 3 s after each load for as long as the screen exists, searchable, copied or saved as text.

#include "LogReplies.h"
#include "Timeline.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <optional>

class LogsModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TimelineView;
namespace Tk {
class FailureBox;
class StateStack;
} // namespace Tk

class LogsView : public QWidget {
    Q_OBJECT
public:
    explicit LogsView(QWidget* parent = nullptr);
    ~LogsView() override;

    // The parser of agent stamps shared by every Logs screen.
    static const AgentLineFormatter& agentLineFormatter() { return Timeline::agentLineFormatter(); }

    // Loads both logs and replaces the timeline, unless both replies are byte for byte those the
    // timeline was built from; never throws.
    QCoro::Task<> load();
    QList<UnifiedLogEntry> filteredEntries() const;
    void copyAllToClipboard();
    void saveFullLogPanel();

    const QList<UnifiedLogEntry>& entries() const { return m_entries; }
    const QString& zplPath() const { return m_zplPath; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    const QString& searchText() const { return m_searchText; }
    // Loads started and not yet ended (a load goes on reading its replies after its requests end).
    int loadsInProgress() const { return m_loadsInProgress; }
    LogsModel* model() const { return m_model; }
    TimelineView* timeline() const { return m_timeline; }

    // Tests shorten the 3 s between loads; zero restores it.
    static void setRefreshDelayForTesting(std::chrono::milliseconds delay);

private:
    QCoro::Task<> refreshLoop();
    void setSearchText(const QString& text);
    void updateList();
    void updateChrome();
    QWidget* buildHeader();
    QWidget* buildControls();
    void buildContent(Tk::StateStack* states);

    // State of the screen.
    QList<UnifiedLogEntry> m_entries; // oldest first
    QString m_zplPath;
    std::optional<QString> m_loadError;
    QString m_searchText;
    int m_visibleCount = 0;
    int m_loadsInProgress = 0;
    // The replies the timeline was built from, and the flag that stops this screen's worker jobs.
    LogReplies::ZplSource m_zplSource;
    LogReplies::AgentSource m_agentSource;
    LogReplies::CancelFlag m_cancelled = std::make_shared<std::atomic_bool>(false);

    LogsModel* m_model;
    QLineEdit* m_search = nullptr;
    QToolButton* m_refresh = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    Tk::StateStack* m_states = nullptr;
    Tk::FailureBox* m_errorBox = nullptr;
    QWidget* m_timelinePage = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_legend = nullptr;
    TimelineView* m_timeline = nullptr;
};
