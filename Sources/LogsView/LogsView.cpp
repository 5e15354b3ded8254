/*
 * Builds the Logs screen and drives its reloads. The constructor lays out the header, the controls
 * and a state stack with an error page and the timeline page, then starts refreshLoop, which
 * awaits load() and then sleeps refreshDelay, for as long as the screen lives. load() sends both
 * agent requests and reads the replies on workers. It keeps the timeline when both fingerprints
 * equal the stored sources; otherwise it merges off the GUI thread and writes entries, sources and
 * error together. updateList feeds the filtered entries to the model, and updateChrome derives the
 * page, count text, legend and button states from that state; search, Copy and Save all start from
 * filteredEntries.
 */
#include "LogsView.h"

#include "AgentClient.h"
#include "AgentText.h"
#include "LogsModel.h"
#include "PreciseSleep.h"
#include "Seams.h"
#include "StateStack.h"
#include "Style.h"
#include "Symbols.h"
#include "TimelineView.h"
#include "Widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by every Logs screen in the process; only setRefreshDelayForTesting changes it.
std::chrono::milliseconds refreshDelay{3000};

QWidget* legendBadge(const QString& text, Tk::Color color) {
    auto* badge = new QWidget;
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The dot is drawn in device pixels and shown at 7×7 logical pixels: at a ratio of 2 the
    // pixmap is 14×14.
    const qreal dpr = badge->devicePixelRatioF();
    QPixmap dot(QSize(7, 7) * dpr);
    dot.setDevicePixelRatio(dpr);
    dot.fill(Qt::transparent);
    {
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Tk::color(color));
        p.drawEllipse(QRectF(0, 0, 7, 7));
    }
    auto* circle = new QLabel;
    circle->setPixmap(dot);
    circle->setFixedSize(7, 7);
    layout->addWidget(circle);
    layout->addWidget(Tk::label(text, Tk::TextStyle::Caption2, Tk::Weight::Regular, Tk::Color::Secondary));
    return badge;
}

} // namespace

void LogsView::setRefreshDelayForTesting(std::chrono::milliseconds delay) {
    // A zero or negative delay, e.g. 0 ms, restores the 3000 ms default.
    refreshDelay = delay.count() > 0 ? delay : std::chrono::milliseconds(3000);
}

LogsView::LogsView(QWidget* parent)
    : QWidget(parent)
    , m_model(new LogsModel(this)) {
    setObjectName(QStringLiteral("logsView"));
    // The log reloads by itself: no refresh shortcut.
    const Tk::ScreenFrame frame = Tk::screenFrame(this, 12, buildHeader());
    frame.body->addWidget(buildControls());
    buildContent(frame.states);
    updateList();
    updateChrome();
    // Started last, so that the first load finds the model, the labels and the pages already
    // built.
    refreshLoop();
}

LogsView::~LogsView() {
    // Worker jobs hold their own copy of this shared flag, so those still running can see it after
    // the screen is gone.
    m_cancelled->store(true);
}

QWidget* LogsView::buildHeader() {
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(Tk::label(QStringLiteral("Logs"), Tk::TextStyle::LargeTitle, Tk::Weight::Bold));
    auto* description = Tk::label(
        QStringLiteral(
            "Every ZPL packet the agent has sent and what the agent is doing in the background, merged "
            "into a single timeline. Useful when a print didn't come out the way you expected."),
        Tk::TextStyle::Body, Tk::Weight::Regular, Tk::Color::Secondary);
    description->setWordWrap(true);
    layout->addWidget(description);
    return header;
}

QWidget* LogsView::buildControls() {
    auto* controls = new QWidget;
    auto* layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search…"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setMaximumWidth(320);
    connect(m_search, &QLineEdit::textChanged, this, &LogsView::setSearchText);
    layout->addWidget(m_search, 1);

    m_refresh = new QToolButton;
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setIcon(Tk::symbol(QStringLiteral("arrow.clockwise")));
    m_refresh->setToolTip(QStringLiteral("Refresh now (the log auto-refreshes every 3 seconds)"));
    m_refresh->setAccessibleName(m_refresh->toolTip()); // an icon says nothing to a screen reader
    // A manual load can run next to the loop's; loadsInProgress counts both.
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });
    layout->addWidget(m_refresh);

    layout->addStretch(1);

    m_copy = new QPushButton(Tk::symbol(QStringLiteral("doc.on.doc")), QStringLiteral("Copy"));
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_copy->setToolTip(QStringLiteral("Copy the visible log (after filter) to the clipboard."));
    connect(m_copy, &QPushButton::clicked, this, &LogsView::copyAllToClipboard);
    layout->addWidget(m_copy);

    m_save = new QPushButton(QStringLiteral("Save full log…"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setToolTip(QStringLiteral("Export the entire on-disk log file to a location of your choice."));
    connect(m_save, &QPushButton::clicked, this, &LogsView::saveFullLogPanel);
    layout->addWidget(m_save);
    return controls;
}

void LogsView::buildContent(Tk::StateStack* states) {
    m_states = states;
    // The error page is added first; updateChrome switches between it and the timeline page.
    m_errorBox = states->addPage(new Tk::FailureBox(QStringLiteral("Couldn't load logs")));
    m_errorBox->setObjectName(QStringLiteral("loadErrorBox"));

    m_timelinePage = new QWidget;
    m_timelinePage->setObjectName(QStringLiteral("timelinePage"));
    auto* listLayout = new QVBoxLayout(m_timelinePage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(12);
    m_count = Tk::label(QString(), Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary);
    m_count->setObjectName(QStringLiteral("countLabel"));
    countRow->addWidget(m_count);
    countRow->addStretch(1);
    m_legend = new QWidget;
    m_legend->setObjectName(QStringLiteral("sourceLegend"));
    auto* legendLayout = new QHBoxLayout(m_legend);
    legendLayout->setContentsMargins(0, 0, 0, 0);
    legendLayout->setSpacing(8);
    legendLayout->addWidget(legendBadge(QStringLiteral("ZPL"), Tk::Color::Blue));
    legendLayout->addWidget(legendBadge(QStringLiteral("AGENT"), Tk::Color::Green));
    countRow->addWidget(m_legend);
    listLayout->addLayout(countRow);
    m_timeline = new TimelineView;
    m_timeline->setModel(m_model);
    // A row's or a packet block's copy request goes straight to the pasteboard.
    connect(m_timeline, &TimelineView::copyRequested, this,
            [](const QString& text) { Tk::Seams::setPasteboardText(text); });
    listLayout->addWidget(m_timeline, 1);
    states->addPage(m_timelinePage, Tk::StateStack::Fill::height);
}

QCoro::Task<> LogsView::refreshLoop() {
    // The QPointer turns null if the screen is destroyed while the loop is suspended; every resume
    // checks it before touching members.
    QPointer<LogsView> self(this);
    while (self) {
        co_await load();
        if (!self)
            co_return;
        // The delay is counted from the end of each load, so a slow load pushes the next one back
        // instead of overlapping it.
        co_await preciseSleep(refreshDelay);
    }
}

QCoro::Task<> LogsView::load() {
    QPointer<LogsView> self(this);
    // The guard decrements the count on every co_return and on exceptions, and skips it when the
    // screen is already gone.
    struct Running {
        QPointer<LogsView> view;
        explicit Running(LogsView* v)
            : view(v) {
            ++v->m_loadsInProgress;
        }
        ~Running() {
            if (view)
                --view->m_loadsInProgress;
        }
    } running(this);
    // A copy of the shared flag keeps the atomic alive for the worker jobs even after the screen
    // is destroyed.
    const LogReplies::CancelFlag cancelled = m_cancelled;
    AgentClient& client = AgentClient::shared();
    // Both requests run at once; the ZPL reply is awaited and read first. Each reply is read on a
    // worker, where one equal to the reply the timeline was built from is recognised before any parse.
    // The requests belong to a child of the screen, so that leaving the screen hangs them up, and so
    // does deleting it once they are not wanted.
    auto* requests = new QObject(this);
    AgentClient::Request zplRequest = LogReplies::zplRequest();
    AgentClient::Request agentRequest = LogReplies::agentRequest();
    zplRequest.owner = requests;
    agentRequest.owner = requests;
    QCoro::Task<QByteArray> zplTask = client.send(std::move(zplRequest));
    QCoro::Task<QByteArray> agentTask = client.send(std::move(agentRequest));
    std::optional<LogReplies::ZplSource> zpl;
    std::optional<LogReplies::AgentSource> agent;
    QString error;
    try {
        QByteArray body = co_await std::move(zplTask);
        if (!self)
            co_return;
        // An exception from the request or the read lands in error and leaves zpl empty.
        zpl = co_await LogReplies::readZplOffThread(std::move(body), m_zplSource, cancelled);
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    // On failure the previous timeline stays in m_entries; only the error page is shown over it.
    if (!zpl) {
        delete requests; // the agent log is of no use without the packets: its request is aborted
        m_loadError = error;
        updateChrome();
        co_return;
    }
    try {
        QByteArray body = co_await std::move(agentTask);
        if (!self)
            co_return;
        agent = co_await LogReplies::readAgentOffThread(std::move(body), m_agentSource, cancelled);
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    // Both replies are in, so deleting the owner now ends nothing still wanted.
    delete requests;
    if (!agent) {
        m_loadError = error;
        updateChrome();
        co_return;
    }
    // Both fingerprints must match: if either reply changed, the whole merge runs again.
    if (zpl->fingerprint == m_zplSource.fingerprint && agent->fingerprint == m_agentSource.fingerprint) {
        // The timeline already shows exactly these replies: it stays as it is, rows, search, expanded
        // packets and scroll position included.
        if (m_loadError) {
            m_loadError.reset();
            updateChrome();
        }
        co_return;
    }
    QList<UnifiedLogEntry> merged;
    try {
        // The current time is taken once per load; the AgentLogLine header gives the load's time
        // to lines that have no stamp.
        merged = co_await LogReplies::mergeOffThread(zpl->entries, agent->lines,
                                                     QDateTime::currentMSecsSinceEpoch(), cancelled);
    } catch (const LogReplies::Cancelled&) {
        co_return;
    }
    if (!self)
        co_return;
    // All state of a successful load is written together, so no partial merge is ever shown.
    m_entries = std::move(merged);
    // The path is copied before *zpl is moved from.
    m_zplPath = zpl->path;
    m_zplSource = std::move(*zpl);
    m_agentSource = std::move(*agent);
    m_loadError.reset();
    // updateList runs first because the count label and the Copy button in updateChrome read
    // m_visibleCount, which it sets.
    updateList();
    updateChrome();
}

QList<UnifiedLogEntry> LogsView::filteredEntries() const {
    return Timeline::filteredEntries(m_entries, m_searchText);
}

void LogsView::setSearchText(const QString& text) {
    // Each change of the search text rebuilds the model from the full entry list.
    m_searchText = text;
    updateList();
    updateChrome();
}

void LogsView::updateList() {
    // The filtered list is still oldest first; the model reverses it.
    const QList<UnifiedLogEntry> visible = filteredEntries();
    m_visibleCount = int(visible.size());
    m_model->setEntries(visible);
}

void LogsView::updateChrome() {
    if (m_loadError)
        m_errorBox->setMessage(*m_loadError);
    // The cast gives both branches of the conditional one pointer type.
    m_states->setCurrent(m_loadError ? static_cast<QWidget*>(m_errorBox) : m_timelinePage);
    // With 12 matches among 1,500 entries this reads "Showing 12 of 1500 entries"; a search that
    // matches nothing shows the hint even when entries are loaded.
    m_count->setText(
        m_visibleCount > 0
            ? QStringLiteral("Showing %1 of %2 entries").arg(m_visibleCount).arg(m_entries.size())
            : QStringLiteral("No log entries yet — try the Test Prints tab or restart the agent."));
    // The legend appears once a load has recorded a non-empty ZPL path.
    m_legend->setVisible(!m_zplPath.isEmpty());
    m_copy->setEnabled(m_visibleCount > 0);
    // Copy needs visible rows; Save needs at least one loaded entry.
    m_save->setEnabled(!m_entries.isEmpty());
}

void LogsView::copyAllToClipboard() {
    Tk::Seams::setPasteboardText(Timeline::exportText(filteredEntries()));
}

void LogsView::saveFullLogPanel() {
    QPointer<LogsView> self(this);
    const QString path = Tk::Seams::saveFileName(this, QStringLiteral("Save merged log"),
                                                 Tk::proposedSavePath(QStringLiteral("velm-merged.log")));
    // The screen may be gone by the time the panel returns, and an empty path means the panel was
    // cancelled; in either case nothing is written.
    if (!self || path.isEmpty())
        return;
    // The text is taken now, after the panel closed, from what passes the search at this moment.
    const QByteArray bytes = Timeline::exportText(filteredEntries()).toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file as it was.
    QSaveFile file(path);
    QString error;
    if (!file.open(QIODevice::WriteOnly))
        error = file.errorString();
    else if (file.write(bytes) != bytes.size() || !file.commit())
        error = file.errorString();
    if (!error.isEmpty())
        Tk::Seams::warningAlert(this, QStringLiteral("Couldn't save log"), error);
}
