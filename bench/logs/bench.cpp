// Benchmark of the Logs timeline with a full log: 500 ZPL packets (every tenth of them 16 KB) and
// 1,000 agent lines, served by the stand-in agent from a thread of its own so that the GUI thread's
// time is the window's alone.
//
//   reload  : one load() end to end (both requests, decoding, merge, model reset, layout, paint),
//             counted as CPU time of the GUI thread; and the screen's own share of it (merge, model
//             reset, layout, paint) on the same replies.
//   search  : one keystroke in the search field, until the list is laid out and painted.
//   memory  : resident memory after 1,000 reloads with an expanded packet, against after 50.
//
// Run: QT_QPA_PLATFORM=offscreen <build>/bench/logs/bench_logs [reloads]

#include "AgentClient.h"
#include "AgentSim.h"
#include "LogsModel.h"
#include "LogsView.h"
#include "TestSupport.h"
#include "TimelineView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <unistd.h>

namespace {

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double residentMb() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * v.size()))];
}

void fill(AgentSim& sim) {
    sim.zplLog.clear();
    sim.agentLog.clear();
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QString big = QStringLiteral("^FO50,50^A0N,30,30^FDLine of a long label^FS\n").repeated(16384 / 44);
    for (int i = 0; i < 500; ++i) {
        SimZplEntry e;
        e.ts = start.addMSecs(i * 7000).toString(Qt::ISODateWithMs);
        e.src = i % 3 ? QStringLiteral("web") : QStringLiteral("ui");
        e.uid = QStringLiteral("usb:0a00:%1:SIM%2").arg(i % 4).arg(1000 + i % 4);
        if (i % 2)
            e.origin = QStringLiteral("https://shop%1.example.com").arg(i % 5);
        e.zpl = i % 10 == 0
                    ? big.left(16384)
                    : QStringLiteral("^XA\n^FO20,20^A0N,40,40^FDOrder %1^FS\n^XZ").arg(i).repeated(12);
        e.bytes = e.zpl.size();
        e.truncated = i % 10 == 0;
        if (i % 37 == 0)
            e.error = QStringLiteral("printer reports head open");
        sim.zplLog.append(e);
    }
    for (int i = 0; i < 1000; ++i) {
        const QDateTime t = start.toLocalTime().addMSecs(i * 3500 + 123);
        if (i % 20 == 19)
            sim.agentLog.append(QStringLiteral("panic: unstamped line %1").arg(i));
        else
            sim.agentLog.append(
                t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz")) + QStringLiteral("456 ") +
                QStringLiteral("write usb:0a00:0001:SIM1001: %1 bytes to printer, status ok").arg(i * 13));
    }
}

class SimThread : public QThread {
public:
    QUrl base;
    QSemaphore* ready = nullptr;
    AgentSim* sim = nullptr;
    void run() override {
        AgentSim local;
        sim = &local;
        fill(local);
        local.listen(0);
        base = local.baseUrl();
        ready->release();
        exec();
        sim = nullptr;
    }
    // The stand-in keeps every request it received; forget them so that only the window's memory counts.
    void forgetRequests() {
        QMetaObject::invokeMethod(
            sim, [s = sim] { s->clearRequests(); }, Qt::BlockingQueuedConnection);
    }
};

// Runs a task while the event loop blocks as the window's does (a spinning wait would count its own
// polling as GUI-thread time).
QCoro::Task<> quitWhenDone(QCoro::Task<> task, QEventLoop* loop, bool* done) {
    co_await std::move(task);
    *done = true;
    loop->quit();
}

void runBlocking(QCoro::Task<> task) {
    QEventLoop loop;
    bool done = false;
    auto waiter = quitWhenDone(std::move(task), &loop, &done);
    if (!done)
        loop.exec();
}

void settle(LogsView& view) {
    QCoreApplication::processEvents();
    view.timeline()->viewport()->repaint();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int reloads = argc > 1 ? std::atoi(argv[1]) : 1000;

    QSemaphore ready;
    SimThread simThread;
    simThread.ready = &ready;
    simThread.start();
    ready.acquire();
    AgentClient::setBaseForTesting(simThread.base);
    LogsView::setRefreshDelayForTesting(std::chrono::hours(1)); // the benchmark drives the loads

    LogsView view;
    view.resize(900, 800);
    view.show();
    QElapsedTimer wait;
    wait.start();
    while (view.entries().size() < 1500 && wait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("timeline: %lld entries\n", qint64(view.entries().size()));

    // Reload end to end, GUI-thread CPU time.
    std::vector<double> load;
    for (int i = 0; i < 40; ++i) {
        const double t0 = threadCpuMs();
        runBlocking(view.load());
        settle(view);
        load.push_back(threadCpuMs() - t0);
    }

    // The screen's share on the same replies: merge, model reset, layout, paint.
    const ZplLogsResponse zpl = TestSupport::run(AgentClient::shared().zplLogs(500));
    const AgentLogsResponse agent = TestSupport::run(AgentClient::shared().agentLogs(1000));
    std::vector<double> apply, mergeMs, resetMs, layoutMs, paintMs;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer t;
        t.start();
        const QList<UnifiedLogEntry> merged =
            Timeline::merge(zpl.entries, agent.entries, QDateTime::currentMSecsSinceEpoch());
        const double m = t.nsecsElapsed() / 1e6;
        view.model()->setEntries(merged);
        const double r = t.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        const double l = t.nsecsElapsed() / 1e6;
        view.timeline()->viewport()->repaint();
        const double total = t.nsecsElapsed() / 1e6;
        apply.push_back(total);
        mergeMs.push_back(m);
        resetMs.push_back(r - m);
        layoutMs.push_back(l - r);
        paintMs.push_back(total - l);
    }
    TestSupport::run(view.load());
    settle(view);

    // Search keystrokes: type a query and erase it again; the first keystroke after a reload builds
    // the lower-cased search texts and is reported apart.
    auto* field = view.findChild<QLineEdit*>(QStringLiteral("searchField"));
    std::vector<double> keys, firstKeys;
    const QString query = QStringLiteral("sim1003 order");
    for (int round = 0; round < 5; ++round) {
        TestSupport::run(view.load());
        settle(view);
        for (int i = 0; i < query.size() * 2; ++i) {
            QElapsedTimer t;
            t.start();
            if (i < query.size())
                QTest::keyClick(field, query[i].toLatin1());
            else
                QTest::keyClick(field, Qt::Key_Backspace);
            settle(view);
            (i == 0 ? firstKeys : keys).push_back(t.nsecsElapsed() / 1e6);
        }
    }

    {
        std::vector<double> filterMs;
        for (int i = 1; i <= query.size(); ++i) {
            QElapsedTimer t;
            t.start();
            const QList<UnifiedLogEntry> f = Timeline::filteredEntries(view.entries(), query.left(i));
            filterMs.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  filter alone: median %.2f ms\n", median(filterMs));
    }
    // Memory over many reloads, with one packet expanded (its text area kept across reloads).
    TimelineView* timeline = view.timeline();
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        if (view.model()->entry(row).isZpl()) {
            view.model()->setData(view.model()->index(row), true, LogsModel::ExpandedRole);
            break;
        }
    }
    settle(view);
    double rssAt50 = 0;
    std::vector<double> loadLate;
    for (int i = 0; i < reloads; ++i) {
        const double t0 = threadCpuMs();
        runBlocking(view.load());
        settle(view);
        loadLate.push_back(threadCpuMs() - t0);
        if (i % 50 == 49)
            simThread.forgetRequests();
        if (i == 49)
            rssAt50 = residentMb();
        if (i % 250 == 249)
            std::printf("  resident after %d reloads: %.1f MB\n", i + 1, residentMb());
    }
    const double rssEnd = residentMb();
    Q_UNUSED(timeline);

    std::printf("reload, end to end (GUI-thread CPU): median %.2f ms, p90 %.2f ms\n", median(load),
                percentile(load, 0.9));
    std::printf("reload, screen share (merge+reset+layout+paint): median %.2f ms, p90 %.2f ms\n",
                median(apply), percentile(apply, 0.9));
    std::printf("  of which merge %.2f, model reset %.2f, layout %.2f, paint %.2f ms (medians)\n",
                median(mergeMs), median(resetMs), median(layoutMs), median(paintMs));
    std::printf("reload with an expanded packet (GUI-thread CPU): median %.2f ms\n", median(loadLate));
    std::printf("search keystroke: median %.2f ms, p90 %.2f ms; first after a reload: median %.2f ms\n",
                median(keys), percentile(keys, 0.9), median(firstKeys));
    std::printf("memory: %.1f MB after 50 reloads, %.1f MB after %d (growth %.2f MB)\n", rssAt50, rssEnd,
                reloads, rssEnd - rssAt50);

    simThread.quit();
    simThread.wait();
    return 0;
}
