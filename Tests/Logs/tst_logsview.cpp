// The Logs screen against the stand-in agent: loading and its failures, the refresh loop and its end,
// search, copy and save, the expanded packets, the selectable agent message, and the model's contract.

#include "AgentClient.h"
#include "AgentSim.h"
#include "LogsModel.h"
#include "LogsView.h"
#include "Seams.h"
#include "TestSupport.h"
#include "TimelineView.h"
#include "Wait.h"
#include "ZplBlock.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A ZPL log reply of `count` packets, oldest first, the one at `bad` (if any) without its "uid".
QByteArray zplReply(int count, int bad = -1) {
    QJsonArray entries;
    for (int i = 0; i < count; ++i) {
        // The stamp is built from the index: minutes are i / 60 % 60 and seconds i % 60, each
        // padded to two digits. For example, i = 75 gives "06:01:15". Stamps repeat only after
        // 3600 packets, so the 1300 sent here are all distinct and sort in index order.
        QJsonObject e{{"ts", QStringLiteral("2024-05-01T06:%1:%2.000Z")
                                 .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'))},
                      {"src", "web"},
                      {"uid", QStringLiteral("printer-%1").arg(i)},
                      {"bytes", 10},
                      {"zpl", "^XA^XZ"}};
        // The packet at `bad` loses its "uid". That makes the whole reply one that the client's
        // decoding refuses. The default -1 never equals an index, because indices start at 0.
        if (i == bad)
            e.remove("uid");
        entries.append(e);
    }
    // "count" reports every entry sent, not the limit asked for, so a reply larger than the query
    // can look consistent.
    return QJsonDocument(QJsonObject{{"path", "/var/log/zpl.log"}, {"count", count}, {"entries", entries}})
        .toJson(QJsonDocument::Compact);
}

// An agent log reply of `count` lines, oldest first, the one at `bad` (if any) a number.
QByteArray agentReply(int count, int bad = -1) {
    // Same shape as zplReply, but the entries are plain strings. All lines share one stamp, so
    // only the " line N" suffix tells them apart.
    QJsonArray entries;
    for (int i = 0; i < count; ++i) {
        // A bare number where a string is expected is the malformed item that decoding must
        // reject.
        if (i == bad)
            entries.append(i);
        else
            entries.append(QStringLiteral("2024/05/01 12:00:00.000000 line %1").arg(i));
    }
    // The wrapper object matches zplReply's, differing only in the path field.
    return QJsonDocument(QJsonObject{{"path", "/var/log/agent.log"}, {"count", count}, {"entries", entries}})
        .toJson(QJsonDocument::Compact);
}

// Status 200 with a JSON body makes the sim answer with this exact reply instead of its own log,
// so a SimFault here overrides content rather than causing a failure.
SimFault reply(QByteArray body) {
    return SimFault{.status = 200, .body = std::move(body), .contentType = "application/json"};
}

} // namespace

// Drives LogsView against an AgentSim on a free local port. init() replaces the pasteboard, alert
// and save-panel seams with recorders kept as fields, so each test can assert on what the screen
// would have shown the user. Most tests wait on the model or the sim's request counts, because the
// first load runs asynchronously after show().
class LogsViewTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before and cleanup after every test function and every data row, so each
    // one starts with a fresh sim and fresh recorders.
    void init();
    void cleanup();

    void firstLoadShowsTimelineNewestFirst();
    void controlsCarryTheirTexts();
    void emptyLogs();
    void searchFiltersListCountAndCopy();
    void copyAndSaveOldestFirst();
    void saveFailureAndCancel();
    // A slot named after a test with "_data" supplies the rows that QtTest runs the test once for,
    // fetched there with QFETCH.
    void saveProposesDocumentsElseHome_data();
    void saveProposesDocumentsElseHome();
    void failedLoadHidesTimelineUntilNextSuccess_data();
    void failedLoadHidesTimelineUntilNextSuccess();
    void loopRepeatsAndRefreshLoadsAtOnce();
    void destroyedWhileLoadHeldStopsLoop_data();
    void destroyedWhileLoadHeldStopsLoop();
    void unwantedRequestsAreHungUp_data();
    void unwantedRequestsAreHungUp();
    void reloadRebuildsOnlyChangedReplies_data();
    void reloadRebuildsOnlyChangedReplies();
    void logRequestsAsTheTypedOperationsSendThem();
    void logsLongerThanAskedKeepTheNewest_data();
    void logsLongerThanAskedKeepTheNewest();
    void logsLongerThanAskedFailAsTheClientWould_data();
    void logsLongerThanAskedFailAsTheClientWould();
    void expandedPacketKeptAcrossReload();
    void selectedAgentRowOffersSelectableMessage();
    void modelContract();

private:
    // Builds, sizes and shows a view. The tests never call load() before waiting for the first
    // rows, which arrive on their own.
    std::unique_ptr<LogsView> show();
    // Assumes a QLabel with that object name exists; findChild returns null otherwise.
    QString label(LogsView* v, const char* name) { return v->findChild<QLabel*>(name)->text(); }

    // A new sim per test, so request counts, faults and log contents never leak from one test into
    // the next.
    std::unique_ptr<AgentSim> sim;
    // Every text the screen puts on the pasteboard, in order, through the seam set in init.
    QStringList pasteboard;
    // Each warning alert, recorded as "title|text".
    QStringList alerts;
    // What the save panel seam returns. An empty string means the panel was cancelled.
    QString savePath;
    // Each save panel opened, as "title|proposed file name".
    QStringList panels;
    // The folder part of each proposed save path, checked against HOME/Documents or HOME.
    QStringList panelFolders;
};

void LogsViewTest::init() {
    sim = std::make_unique<AgentSim>();
    // Port 0 lets the system choose a free port, and baseUrl() then points the client at it.
    QVERIFY(sim->listen(0));
    AgentClient::setBaseForTesting(sim->baseUrl());
    // One load per test unless a test asks for more.
    LogsView::setRefreshDelayForTesting(1h);
    // The test object lives across all test functions, so these recorders must be emptied here or
    // earlier results would be counted again.
    pasteboard.clear();
    alerts.clear();
    panels.clear();
    panelFolders.clear();
    savePath.clear();
    Tk::Seams::setPasteboardText = [this](const QString& text) { pasteboard << text; };
    Tk::Seams::warningAlert = [this](QWidget*, const QString& title, const QString& text) {
        alerts << title + u'|' + text;
    };
    // Records the title and the proposed location, then returns savePath. Tests therefore choose
    // the target, or cancel, before triggering a save.
    Tk::Seams::saveFileName = [this](QWidget*, const QString& title, const QString& proposed) {
        panels << title + u'|' + QFileInfo(proposed).fileName();
        panelFolders << QFileInfo(proposed).path();
        return savePath;
    };
}

void LogsViewTest::cleanup() {
    // The seams are reset before the sim goes, so no later code path reaches a recorder capturing
    // this object.
    Tk::Seams::reset();
    // Sets the refresh delay to 0 ms for whatever runs after cleanup.
    LogsView::setRefreshDelayForTesting(0ms);
    sim.reset();
}

std::unique_ptr<LogsView> LogsViewTest::show() {
    auto view = std::make_unique<LogsView>();
    view->resize(800, 700);
    view->show();
    return view;
}

void LogsViewTest::firstLoadShowsTimelineNewestFirst() {
    auto view = show();
    // TRY_COMPARE polls while the event loop runs, because rows arrive only after both replies
    // have been read.
    TRY_COMPARE(view->model()->rowCount(), 12);
    QCOMPARE(view->entries().size(), 12);
    QCOMPARE(label(view.get(), "countLabel"), QStringLiteral("Showing 12 of 12 entries"));
    QVERIFY(view->findChild<QWidget*>("sourceLegend")->isVisible());
    QVERIFY(view->findChild<QWidget*>("timeline")->isVisible());
    // The unstamped "agent starting" line carries the load's time, so it is the newest.
    QCOMPARE(view->model()->entry(0).agentLine().message, QStringLiteral("agent starting"));
    // The model lists newest first. Equal stamps are allowed, since several sim lines share a
    // time.
    for (int row = 1; row < view->model()->rowCount(); ++row)
        QVERIFY(view->model()->entry(row - 1).msecs() >= view->model()->entry(row).msecs());
    // The last row is the oldest entry, the earliest agent line.
    QCOMPARE(view->model()->entry(view->model()->rowCount() - 1).agentLine().message,
             QStringLiteral("listening on 127.0.0.1:9100 and [::1]:9100"));
    QVERIFY(view->findChild<QPushButton*>("copyButton")->isEnabled());
    QVERIFY(view->findChild<QPushButton*>("saveButton")->isEnabled());
    // value(0) yields a default request if none was recorded, so a missing request fails the
    // comparison instead of crashing. The screen asks for 500 packets and 1000 agent lines.
    QCOMPARE(sim->requests("/__logs/zpl").value(0).query, QByteArray("limit=500"));
    QCOMPARE(sim->requests("/__logs/agent").value(0).query, QByteArray("limit=1000"));
}

void LogsViewTest::controlsCarryTheirTexts() {
    // No wait here: every check below runs before the first load has ended.
    auto view = show();
    auto* search = view->findChild<QLineEdit*>("searchField");
    QCOMPARE(search->placeholderText(), QStringLiteral("Search…"));
    QCOMPARE(search->maximumWidth(), 320);
    auto* refresh = view->findChild<QToolButton*>("refreshButton");
    // The refresh button carries no text, only an icon and the tooltip checked next.
    QVERIFY(refresh->text().isEmpty());
    QCOMPARE(refresh->toolTip(), QStringLiteral("Refresh now (the log auto-refreshes every 3 seconds)"));
    auto* copy = view->findChild<QPushButton*>("copyButton");
    QCOMPARE(copy->text(), QStringLiteral("Copy"));
    QCOMPARE(copy->toolTip(), QStringLiteral("Copy the visible log (after filter) to the clipboard."));
    auto* save = view->findChild<QPushButton*>("saveButton");
    QCOMPARE(save->text(), QStringLiteral("Save full log…"));
    QCOMPARE(save->toolTip(),
             QStringLiteral("Export the entire on-disk log file to a location of your choice."));
    // Until the first load ends: the empty timeline with its no-entries line.
    QCOMPARE(label(view.get(), "countLabel"),
             QStringLiteral("No log entries yet — try the Test Prints tab or restart the agent."));
    // Copy and save stay disabled until there are entries to export.
    QVERIFY(!copy->isEnabled());
    QVERIFY(!save->isEnabled());
}

void LogsViewTest::emptyLogs() {
    sim->setEmptyState();
    // With no ZPL log path, the source legend has nothing to describe and stays hidden.
    sim->zplLogPath.clear();
    auto view = show();
    // The first load has ended: a second one started before would race it for the legend.
    TRY_VERIFY(sim->count("/__logs/agent") == 1 && view->loadsInProgress() == 0);
    QCOMPARE(label(view.get(), "countLabel"),
             QStringLiteral("No log entries yet — try the Test Prints tab or restart the agent."));
    QVERIFY(!view->findChild<QPushButton*>("copyButton")->isEnabled());
    QVERIFY(!view->findChild<QPushButton*>("saveButton")->isEnabled());
    QVERIFY(!view->findChild<QWidget*>("sourceLegend")->isVisible());
    // The legend follows the ZPL log's path, even with no entries.
    sim->zplLogPath = QStringLiteral("/var/log/zpl.log");
    // TestSupport::run completes the load before returning, so the legend's state can be read
    // right away.
    TestSupport::run(view->load());
    QVERIFY(view->findChild<QWidget*>("sourceLegend")->isVisible());
}

void LogsViewTest::searchFiltersListCountAndCopy() {
    auto view = show();
    TRY_COMPARE(view->model()->rowCount(), 12);
    auto* search = view->findChild<QLineEdit*>("searchField");
    // The leading and trailing spaces and the capitals still match the lowercase "head open", so
    // the search is trimmed and case-insensitive.
    QTest::keyClicks(search, QStringLiteral("  HEAD OPEN "));
    QCOMPARE(view->model()->rowCount(), 2); // the packet's error and the agent's line
    QCOMPARE(label(view.get(), "countLabel"), QStringLiteral("Showing 2 of 12 entries"));
    QVERIFY(view->model()->entry(0).msecs() >= view->model()->entry(1).msecs());
    QTest::mouseClick(view->findChild<QPushButton*>("copyButton"), Qt::LeftButton);
    QCOMPARE(pasteboard.size(), 1);
    const QStringList lines = pasteboard.first().split(u'\n');
    // Copy writes oldest first while the list shows newest first. The packet's plain text takes
    // two lines, its second ending with the error.
    QCOMPARE(lines.size(), 3); // two lines of the packet, then the agent line: oldest first
    QVERIFY(lines[0].contains(QStringLiteral("[ZPL  ]")) && lines[0].endsWith(QStringLiteral("head open")));
    QVERIFY(lines[2].contains(QStringLiteral("[AGENT] write net:192.0.2.10:9100 failed")));

    search->setText(QStringLiteral("nothing like this"));
    // Zero matches shows the same no-entries line as an empty log, and disables Copy. Save stays
    // enabled because the unfiltered log still has entries.
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(label(view.get(), "countLabel"),
             QStringLiteral("No log entries yet — try the Test Prints tab or restart the agent."));
    QVERIFY(!view->findChild<QPushButton*>("copyButton")->isEnabled());
    QVERIFY(view->findChild<QPushButton*>("saveButton")->isEnabled());
    // A search of spaces only trims to nothing and restores all 12 rows.
    search->setText(QStringLiteral("   "));
    QCOMPARE(view->model()->rowCount(), 12);
}

void LogsViewTest::copyAndSaveOldestFirst() {
    auto view = show();
    TRY_COMPARE(view->model()->rowCount(), 12);
    QTest::mouseClick(view->findChild<QPushButton*>("copyButton"), Qt::LeftButton);
    QCOMPARE(pasteboard.size(), 1);
    // entries() is ordered oldest first, so the export starts with the first entry's text and ends
    // with the load-stamped "agent starting".
    QCOMPARE(pasteboard.first(), Timeline::exportText(view->entries()));
    QVERIFY(pasteboard.first().startsWith(view->entries().first().plainText()));
    QVERIFY(pasteboard.first().endsWith(QStringLiteral("[AGENT] agent starting")));

    QTemporaryDir dir;
    // Set before the click, so the save seam returns this path and the screen writes there.
    savePath = dir.filePath(QStringLiteral("merged.log"));
    QTest::mouseClick(view->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
    // The panel was offered "velm-merged.log" under the title "Save merged log".
    QCOMPARE(panels, QStringList({QStringLiteral("Save merged log|velm-merged.log")}));
    QFile file(savePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file holds exactly what Copy produced.
    QCOMPARE(QString::fromUtf8(file.readAll()), pasteboard.first());
    file.close();

    // A search that matches nothing saves an empty file over the old one.
    view->findChild<QLineEdit*>("searchField")->setText(QStringLiteral("no such text"));
    // The save follows the search. With nothing matching it writes zero bytes over the earlier
    // file, and raises no alert.
    QTest::mouseClick(view->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray());
    QVERIFY(alerts.isEmpty());
}

void LogsViewTest::saveFailureAndCancel() {
    auto view = show();
    TRY_COMPARE(view->model()->rowCount(), 12);
    QTemporaryDir dir;
    // The intermediate folders do not exist, so opening the file for writing fails.
    savePath = dir.filePath(QStringLiteral("missing/folder/merged.log"));
    view->saveFullLogPanel();
    QCOMPARE(alerts.size(), 1);
    // The alert's text after "|" must carry a reason, not only the title.
    QVERIFY(alerts.first().startsWith(QStringLiteral("Couldn't save log|")));
    QVERIFY(alerts.first().size() > QStringLiteral("Couldn't save log|").size());
    QVERIFY(!QFile::exists(savePath));

    savePath.clear(); // cancelled
    // An empty path from the panel cancels silently: no new alert, but the panel was still opened,
    // which makes two in total.
    view->saveFullLogPanel();
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(panels.size(), 2);
}

void LogsViewTest::saveProposesDocumentsElseHome_data() {
    QTest::addColumn<bool>("hasDocuments");
    QTest::newRow("Documents folder") << true;
    QTest::newRow("no Documents folder") << false;
}

// The panel opens in a folder that exists, never in the process's working directory.
void LogsViewTest::saveProposesDocumentsElseHome() {
    QFETCH(bool, hasDocuments);
    QTemporaryDir home;
    if (hasDocuments)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    // Both variables are saved so they can be restored. A null QByteArray means the variable was
    // unset.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // On Linux, QStandardPaths reads the user-dirs file under the config home. Unsetting it makes
    // Documents resolve from HOME alone.
    qunsetenv("XDG_CONFIG_HOME"); // no user-dirs file of the developer's names another folder
    auto view = show();
    TRY_COMPARE(view->model()->rowCount(), 12);
    view->saveFullLogPanel();
    // Restored before the comparisons, so a failing QCOMPARE below still leaves the environment as
    // it was.
    qputenv("HOME", oldHome);
    if (!oldConfig.isNull())
        qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(panels, QStringList({QStringLiteral("Save merged log|velm-merged.log")}));
    // With Documents present the panel proposes it. Without it, the proposal falls back to HOME.
    QCOMPARE(panelFolders, QStringList({hasDocuments ? QDir(home.path()).filePath(QStringLiteral("Documents"))
                                                     : home.path()}));
}

void LogsViewTest::failedLoadHidesTimelineUntilNextSuccess_data() {
    QTest::addColumn<QString>("path");
    // Each row makes a different one of the two requests fail. Either failure fails the whole
    // load.
    QTest::newRow("zpl") << "/__logs/zpl";
    QTest::newRow("agent") << "/__logs/agent";
}

void LogsViewTest::failedLoadHidesTimelineUntilNextSuccess() {
    QFETCH(QString, path);
    auto view = show();
    TRY_COMPARE(view->model()->rowCount(), 12);
    const QList<UnifiedLogEntry> before = view->entries();
    sim->setFault(path, SimFault{.status = 503, .body = "agent busy"});
    // Added during the failure. It shows only after the next successful load, which brings the
    // count from 12 to 13.
    sim->agentLog.append(QStringLiteral("2030/01/01 00:00:00.000000 not seen"));
    TestSupport::run(view->load());
    // The error text is "HTTP <status>: <body>".
    QCOMPARE(view->loadError().value_or(QString()), QStringLiteral("HTTP 503: agent busy"));
    QCOMPARE(label(view.get(), "errorText"), QStringLiteral("HTTP 503: agent busy"));
    QVERIFY(view->findChild<QWidget*>("loadErrorBox")->isVisible());
    QVERIFY(!view->findChild<QWidget*>("timeline")->isVisible());
    QVERIFY(!view->findChild<QWidget*>("countLabel")->isVisible());
    // The failed load keeps the previous entries and only hides the timeline. That is why Save
    // stays enabled.
    QCOMPARE(view->entries().size(), before.size()); // kept, only hidden
    QVERIFY(view->findChild<QPushButton*>("saveButton")->isEnabled());

    sim->clearFaults();
    TestSupport::run(view->load());
    QVERIFY(!view->loadError());
    QVERIFY(view->findChild<QWidget*>("timeline")->isVisible());
    QVERIFY(!view->findChild<QWidget*>("loadErrorBox")->isVisible());
    QCOMPARE(view->entries().size(), 13);
}

void LogsViewTest::loopRepeatsAndRefreshLoadsAtOnce() {
    auto view = show();
    TRY_COMPARE(sim->count("/__logs/zpl"), 1);
    // The refresh button loads at once, while the loop waits its hour.
    QTest::mouseClick(view->findChild<QToolButton*>("refreshButton"), Qt::LeftButton);
    TRY_COMPARE(sim->count("/__logs/zpl"), 2);
    TRY_COMPARE(sim->count("/__logs/agent"), 2); // the pair may arrive in either order

    // The shorter delay is set before creating a second view, so that view's loop runs many times
    // within the test.
    LogsView::setRefreshDelayForTesting(20ms);
    auto looping = show();
    // The counts include the first view's two requests on each path, so at least four of these zpl
    // requests come from the looping view.
    TRY_VERIFY(sim->count("/__logs/zpl") >= 6);
    // Loads never overlap within the loop: each request pair ends before the next begins.
    QVERIFY(sim->count("/__logs/agent") >= 5);
}

void LogsViewTest::destroyedWhileLoadHeldStopsLoop_data() {
    QTest::addColumn<QString>("held");
    QTest::newRow("zpl held") << "/__logs/zpl";
    QTest::newRow("agent held") << "/__logs/agent";
}

void LogsViewTest::destroyedWhileLoadHeldStopsLoop() {
    QFETCH(QString, held);
    // A 10 ms loop period gives many chances for a stray load within the 300 ms wait below.
    LogsView::setRefreshDelayForTesting(10ms);
    // Hold keeps the request open unanswered until releaseHeld.
    sim->setFault(held, SimFault{.kind = SimFault::Kind::Hold});
    auto view = show();
    TRY_COMPARE(sim->heldCount(), 1);
    // Both requests of the first load have been sent by now, one of them held, before the view is
    // destroyed.
    TRY_COMPARE(sim->count("/__logs/agent"), 1);
    view.reset();
    // Released after the view is gone, so the answer can only reach a destroyed screen, and faults
    // are cleared so a new load would succeed.
    sim->releaseHeld();
    sim->clearFaults();
    // Snapshot after release. Any request added to the log from here on would come from the dead
    // screen.
    const int requests = int(sim->requests().size());
    // Many loop periods pass; no request may follow the screen's end.
    QTest::qWait(300);
    QCOMPARE(int(sim->requests().size()), requests);
}

// A request whose result nobody will read is aborted, not left to run: the agent log once the packet
// log failed, and both when the screen goes.
void LogsViewTest::unwantedRequestsAreHungUp_data() {
    QTest::addColumn<bool>("leave");
    QTest::addColumn<QStringList>("hungUp");
    // The zpl request fails with 503 while the agent request is held. Once the load has failed,
    // the held agent request must be aborted.
    QTest::newRow("packet log failed") << false << QStringList{"/__logs/agent"};
    // Both requests are held, and destroying the view must abort both.
    QTest::newRow("screen left") << true << QStringList{"/__logs/zpl", "/__logs/agent"};
}

void LogsViewTest::unwantedRequestsAreHungUp() {
    QFETCH(bool, leave);
    QFETCH(QStringList, hungUp);
    sim->setFault("/__logs/agent", SimFault{.kind = SimFault::Kind::Hold});
    if (leave)
        sim->setFault("/__logs/zpl", SimFault{.kind = SimFault::Kind::Hold});
    else
        sim->setFault("/__logs/zpl", SimFault{.kind = SimFault::Kind::Status, .status = 503});
    QStringList seen;
    // hungUp reports each request the client aborted before its answer arrived.
    connect(sim.get(), &AgentSim::hungUp, this, [&](const SimRequest& r) { seen << r.decodedPath; });
    auto view = show();
    // Waiting until the held requests are in progress means an abort can only come after they
    // reached the sim.
    TRY_COMPARE(sim->heldCount(), leave ? 2 : 1);
    if (leave)
        view.reset();
    TRY_COMPARE(seen.size(), hungUp.size());
    // Both lists are sorted because the two aborts can arrive in either order.
    seen.sort();
    hungUp.sort();
    QCOMPARE(seen, hungUp);
    if (!leave)
        QCOMPARE(*view->loadError(), QStringLiteral("HTTP 503: simulated failure"));
}

void LogsViewTest::reloadRebuildsOnlyChangedReplies_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("neither log changed") << "none" << false;
    QTest::newRow("after a failed load, neither changed") << "failure" << false;
    QTest::newRow("a packet was added") << "packet" << true;
    QTest::newRow("an agent line was added") << "line" << true;
    QTest::newRow("only the packet log's path changed") << "path" << true;
}

// A reload whose replies are byte for byte those the timeline was built from leaves the screen as
// it is: no merge (the unstamped line keeps the first load's time), no model reset, so the search,
// the expanded packet, the current row and the scroll position stay without being restored.
void LogsViewTest::reloadRebuildsOnlyChangedReplies() {
    QFETCH(QString, change);
    QFETCH(bool, rebuilt);
    // Forty extra lines make 52 rows, enough for the list to scroll so that the scroll position
    // can be checked.
    for (int i = 0; i < 40; ++i)
        sim->agentLog.append(QStringLiteral("2024/05/01 12:00:00.000000 filler line %1").arg(i));
    auto view = show();
    TRY_COMPARE(view->model()->rowCount(), 52);
    LogsModel* model = view->model();
    TimelineView* timeline = view->timeline();
    int packet = 0;
    while (!model->entry(packet).isZpl())
        ++packet;
    QVERIFY(model->setData(model->index(packet), true, LogsModel::ExpandedRole));
    timeline->setCurrentIndex(model->index(packet + 1));
    // Scrolled to the middle. The value must be above zero for "kept" to mean anything.
    timeline->verticalScrollBar()->setValue(timeline->verticalScrollBar()->maximum() / 2);
    const int scrolled = timeline->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    // The newest entry in entries() is the unstamped line that takes the load's time. A rebuild
    // gives it a new stamp.
    const qint64 loadTime = view->entries().last().msecs(); // "agent starting", stamped by the load

    if (change == "failure") {
        // remaining = 1 fails only this one load. The next load then sees the same replies as the
        // first, which should not count as a change.
        sim->setFault("/__logs/agent", SimFault{.status = 503, .body = "agent busy", .remaining = 1});
        TestSupport::run(view->load());
        QVERIFY(view->loadError());
    } else if (change == "packet") {
        // The copy gets the oldest stamp, so it is a new packet at the end of the list.
        sim->zplLog.append(sim->zplLog.first());
        sim->zplLog.last().ts = QStringLiteral("2001-01-01T00:00:00.000Z");
    } else if (change == "line") {
        sim->agentLog.prepend(QStringLiteral("2001/01/01 00:00:00.000000 oldest"));
    } else if (change == "path") {
        sim->zplLogPath = QStringLiteral("/elsewhere/zpl.log");
    }
    // Created after any failed load above, so only a reset caused by the load below is counted.
    QSignalSpy resets(model, &QAbstractItemModel::modelAboutToBeReset);
    // Waits until the clock passes loadTime. A rebuild within the same millisecond would otherwise
    // restamp with an equal time and fail the "later" check.
    TRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > loadTime); // a rebuilt timeline gets a later one
    TestSupport::run(view->load());
    QVERIFY(!view->loadError());
    QVERIFY(timeline->isVisible());
    QCOMPARE(resets.size(), rebuilt ? 1 : 0);
    QCOMPARE(view->entries().last().msecs() > loadTime, rebuilt);
    // The path is updated in every case, including "path", where only the path changed.
    QCOMPARE(view->zplPath(), sim->zplLogPath);
    if (!rebuilt) {
        QCOMPARE(timeline->verticalScrollBar()->value(), scrolled);
        QCOMPARE(timeline->currentIndex().row(), packet + 1);
        QVERIFY(model->isExpanded(packet));
        QCOMPARE(label(view.get(), "countLabel"), QStringLiteral("Showing 52 of 52 entries"));
    }
    // A reload asks for the same limits as the first load.
    QCOMPARE(sim->requests("/__logs/zpl").last().query, QByteArray("limit=500"));
    QCOMPARE(sim->requests("/__logs/agent").last().query, QByteArray("limit=1000"));
}

// The screen reads the raw replies itself; what reaches the agent stays what the client's typed
// operations send: method, path, query and every header in its order.
void LogsViewTest::logRequestsAsTheTypedOperationsSendThem() {
    // Setting a token makes the typed operations send it, so the comparison below also covers any
    // headers that depend on it.
    AgentClient::setTokenForTesting(QStringLiteral("secret"));
    // The typed operations are called with the limits the screen uses, so the two requests of each
    // pair can match.
    TestSupport::run(AgentClient::shared().zplLogs(500));
    TestSupport::run(AgentClient::shared().agentLogs(1000));
    const SimRequest typedZpl = sim->requests("/__logs/zpl").last();
    const SimRequest typedAgent = sim->requests("/__logs/agent").last();
    auto view = show();
    // Two requests per path: one from the typed call above and one from the screen's own first
    // load.
    TRY_COMPARE(sim->count("/__logs/agent"), 2);
    TRY_COMPARE(sim->count("/__logs/zpl"), 2);
    // Cleared once the screen's requests are recorded, so no later test inherits the token.
    AgentClient::setTokenForTesting(std::nullopt);
    for (const auto& [typed, screen] : {std::pair(typedZpl, sim->requests("/__logs/zpl").last()),
                                        std::pair(typedAgent, sim->requests("/__logs/agent").last())}) {
        QCOMPARE(screen.method, typed.method);
        QCOMPARE(screen.path, typed.path);
        QCOMPARE(screen.query, typed.query);
        QCOMPARE(screen.headers, typed.headers);
        QCOMPARE(screen.body, typed.body);
    }
}

void LogsViewTest::logsLongerThanAskedKeepTheNewest_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("oldestKept");
    QTest::addColumn<QString>("newestDropped");
    QTest::newRow("agent lines") << "agent" << 5000 << "line 4000"
                                 << "line 3999";
    // 1300 packets against a limit of 500 keep printer-800 to printer-1299. printer-799 is the
    // newest one dropped.
    QTest::newRow("packets") << "zpl" << 1300 << "printer-800"
                             << "printer-799";
}

// An agent that ignores the limit sends more than the screen asked for; the screen keeps the newest
// items of each log up to the limit, as if the agent had kept to it.
void LogsViewTest::logsLongerThanAskedKeepTheNewest() {
    QFETCH(QString, log);
    QFETCH(int, sent);
    QFETCH(QString, oldestKept);
    QFETCH(QString, newestDropped);
    const bool agent = log == "agent";
    // Only the chosen log is oversized. The other is answered from the sim's default state.
    sim->setFault(agent ? "/__logs/agent" : "/__logs/zpl", reply(agent ? agentReply(sent) : zplReply(sent)));
    auto view = show();
    TRY_VERIFY(!view->entries().isEmpty());
    const int kept = agent ? 1000 : 500;
    // The kept part of the oversized log, plus every entry of the other log.
    QCOMPARE(view->entries().size(), kept + (agent ? sim->zplLog.size() : sim->agentLog.size()));
    QStringList shown;
    for (const UnifiedLogEntry& e : view->entries())
        shown << (e.isZpl() ? e.zplRecord().uid : e.agentLine().message);
    QVERIFY(shown.contains(oldestKept));
    QVERIFY(!shown.contains(newestDropped));
}

void LogsViewTest::logsLongerThanAskedFailAsTheClientWould_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("bad");
    // With 3000 lines sent and 1000 kept, indices 0 to 1999 are dropped, so 7 lies among the
    // dropped and 2500 among the kept.
    QTest::newRow("agent line among the dropped") << "agent" << 7;
    QTest::newRow("agent line among the kept") << "agent" << 2500;
    // With 800 packets sent and 500 kept, indices 0 to 299 are dropped, so 3 lies among the
    // dropped and 799 among the kept.
    QTest::newRow("packet among the dropped") << "zpl" << 3;
    QTest::newRow("packet among the kept") << "zpl" << 799;
}

// Items past the limit are still checked: a reply the client's typed operation refuses is refused
// with the same words.
void LogsViewTest::logsLongerThanAskedFailAsTheClientWould() {
    QFETCH(QString, log);
    QFETCH(int, bad);
    const bool agent = log == "agent";
    const QString path = agent ? QStringLiteral("/__logs/agent") : QStringLiteral("/__logs/zpl");
    sim->setFault(path, reply(agent ? agentReply(3000, bad) : zplReply(800, bad)));
    // Calls the typed operation against the same bad reply and captures its DecodingError. That
    // gives the exact wording the screen must reproduce.
    const std::optional<DecodingError> typed =
        agent ? TestSupport::thrown<DecodingError>(AgentClient::shared().agentLogs(1000))
              : TestSupport::thrown<DecodingError>(AgentClient::shared().zplLogs(500));
    QVERIFY(typed);
    // The description names the failing item's index in brackets, such as "[7]", even when that
    // item would have been dropped.
    QVERIFY(typed->localizedDescription().contains(QStringLiteral("[%1]").arg(bad)));
    auto view = show();
    TRY_VERIFY(view->loadError());
    QCOMPARE(*view->loadError(), typed->localizedDescription());
    // A refused reply discards the whole load, including the other log's entries.
    QVERIFY(view->entries().isEmpty());
}

void LogsViewTest::expandedPacketKeptAcrossReload() {
    auto view = show();
    TRY_COMPARE(view->model()->rowCount(), 12);
    TimelineView* timeline = view->timeline();
    LogsModel* model = view->model();
    // Rows move with every reload and filter, so the packet is looked up by uid each time. -1
    // means it is not shown.
    auto rowOfUid = [&](const QString& uid) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->entry(row).isZpl() && model->entry(row).zplRecord().uid == uid)
                return row;
        return -1;
    };
    const QString uid = sim->zplLog[3].uid; // the truncated packet
    int row = rowOfUid(uid);
    QVERIFY(row >= 0);
    QVERIFY(!timeline->zplBlock(row));
    const int collapsedHeight = timeline->visualRect(model->index(row)).height();
    // Clicking the chevron, not the row, toggles the expanded state.
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {}, timeline->chevronRect(row).center());
    QVERIFY(model->index(row).data(LogsModel::ExpandedRole).toBool());
    // Expansion grows the row by more than 80 px, which leaves room for the ZPL block.
    TRY_VERIFY(timeline->visualRect(model->index(row)).height() > collapsedHeight + 80);
    // QPointer becomes null once the block is destroyed. The filter step below relies on this.
    QPointer<ZplBlock> block = timeline->zplBlock(row);
    QVERIFY(block && block->isVisible());
    QCOMPARE(block->textArea()->toPlainText(), sim->zplLog[3].zpl);
    QVERIFY(block->textArea()->isReadOnly());
    QVERIFY(block->findChild<QLabel*>("truncatedLabel"));
    QTest::mouseClick(block->copyButton(), Qt::LeftButton);
    QCOMPARE(pasteboard, QStringList({sim->zplLog[3].zpl}));

    // A reload with a new line keeps the packet expanded, with the same block.
    sim->agentLog.append(QStringLiteral("2031/01/01 00:00:00.000000 newer"));
    TestSupport::run(view->load());
    row = rowOfUid(uid);
    QVERIFY(model->isExpanded(row));
    // The same block object survives the reload instead of being rebuilt.
    QCOMPARE(timeline->zplBlock(row), block.data());
    // Filtered out, then back: it starts collapsed.
    view->findChild<QLineEdit*>("searchField")->setText(QStringLiteral("newer"));
    // Filtering the packet out destroys its block.
    QVERIFY(!block);
    view->findChild<QLineEdit*>("searchField")->clear();
    row = rowOfUid(uid);
    // A packet that returns after being filtered out starts collapsed. Its earlier expanded state
    // was dropped with its row.
    QVERIFY(!model->isExpanded(row));
    QVERIFY(!timeline->zplBlock(row));

    // Collapsing by the chevron.
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {}, timeline->chevronRect(row).center());
    QVERIFY(timeline->zplBlock(row));
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {}, timeline->chevronRect(row).center());
    QVERIFY(!timeline->zplBlock(row));
}

void LogsViewTest::selectedAgentRowOffersSelectableMessage() {
    auto view = show();
    TRY_COMPARE(view->model()->rowCount(), 12);
    TimelineView* timeline = view->timeline();
    // Picks the first agent row other than the load-stamped "agent starting".
    int row = 0;
    while (view->model()->entry(row).isZpl() ||
           view->model()->entry(row).agentLine().message == "agent starting")
        ++row;
    const QString message = view->model()->entry(row).agentLine().message;
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {},
                      timeline->visualRect(view->model()->index(row)).center());
    QLabel* overlay = timeline->messageOverlay();
    QVERIFY(overlay && overlay->isVisible());
    QCOMPARE(overlay->text(), message);
    // Plain text shows any markup in a message literally, as typed.
    QCOMPARE(overlay->textFormat(), Qt::PlainText);
    QVERIFY(overlay->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The current row and its overlay follow the entry across a reload that moves it.
    sim->agentLog.append(QStringLiteral("2031/01/01 00:00:00.000000 newest"));
    TestSupport::run(view->load());
    // The added line's stamp is later than every other entry's, so it takes row 0 and the selected
    // entry moves down one row.
    QCOMPARE(timeline->currentIndex().row(), row + 1);
    TRY_VERIFY(timeline->messageOverlay() && timeline->messageOverlay()->text() == message);
}

void LogsViewTest::modelContract() {
    auto view = show();
    // Attached before the first load, so every insert, reset and data change from loading,
    // expanding, filtering and reloading is checked against the model rules.
    QAbstractItemModelTester tester(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TRY_COMPARE(view->model()->rowCount(), 12);
    int zplRow = 0;
    while (!view->model()->entry(zplRow).isZpl())
        ++zplRow;
    QVERIFY(view->model()->setData(view->model()->index(zplRow), true, LogsModel::ExpandedRole));
    view->findChild<QLineEdit*>("searchField")->setText(QStringLiteral("web"));
    // Filter then clear, so the tester sees rows removed and restored while a packet is expanded.
    view->findChild<QLineEdit*>("searchField")->clear();
    TestSupport::run(view->load());
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row);
        QCOMPARE(index.data(LogsModel::IdRole).toString(), view->model()->entry(row).id());
        QCOMPARE(index.data(LogsModel::PlainTextRole).toString(), view->model()->entry(row).plainText());
        // entryAt returns the entry behind any index of the model, matching entry(row).
        QCOMPARE(LogsModel::entryAt(index)->id(), view->model()->entry(row).id());
        // Agent rows have no expanded state.
        if (!view->model()->entry(row).isZpl())
            QVERIFY(!view->model()->setData(index, true, LogsModel::ExpandedRole));
    }
}

QTEST_MAIN(LogsViewTest)
#include "tst_logsview.moc"
