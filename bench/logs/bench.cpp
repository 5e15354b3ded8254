// Benchmark of the Logs timeline with a full log: 500 ZPL packets (every tenth of them 16 KB) and
// 1,000 agent lines, served by the agent-sim program, so that the time and memory of this process
// are the window's alone.
//
//   reload, unchanged : one load() whose replies equal the last ones (the refresh loop's usual case),
//                       as CPU time of the GUI thread and of the whole process (workers included).
//   reload, changed   : one load() after a print added a packet and a line to both logs.
//   search            : one keystroke in the search field, until the list is laid out and painted.
//   memory            : resident memory as the window runs (the allocator is never trimmed) over
//                       1,000 reloads with one packet expanded, with the small demo log and with the
//                       full log, each in a fresh process; a reading every 25 reloads, so that the
//                       growth is a fitted slope over 40 readings rather than two noisy ones.
//
// Run: QT_QPA_PLATFORM=offscreen <build>/bench/logs/bench_logs [reloads]
//      QT_QPA_PLATFORM=offscreen <build>/bench/logs/bench_logs --memory small|full [reloads]

#include "AgentClient.h"
#include "BenchSupport.h"
#include "LogsModel.h"
#include "LogsView.h"
#include "TimelineView.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace Bench;

namespace {

const QStringList fullLog = {QStringLiteral("--zpl-packets"), QStringLiteral("500"),
                             QStringLiteral("--agent-lines"), QStringLiteral("1000")};

// Lets the window lay out and paint what changed (and nothing when nothing did).
void settle(LogsView&) {
    QCoreApplication::processEvents();
}

std::unique_ptr<LogsView> showLoaded() {
    auto view = std::make_unique<LogsView>();
    view->resize(900, 800);
    view->show();
    if (!spinUntil([&] { return !view->entries().isEmpty(); }, 30000)) {
        std::fprintf(stderr, "the first load did not end\n");
        std::exit(1);
    }
    settle(*view);
    return view;
}

void expandFirstPacket(LogsView& view) {
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        if (view.model()->entry(row).isZpl()) {
            view.model()->setData(view.model()->index(row), true, LogsModel::ExpandedRole);
            break;
        }
    }
    settle(view);
}

struct Cost {
    double gui = 0, process = 0;
};

template <class F> Cost measure(F work) {
    const double g0 = threadCpuMs(), p0 = processCpuMs();
    work();
    return {threadCpuMs() - g0, processCpuMs() - p0};
}

void report(const char* what, const std::vector<Cost>& costs) {
    std::vector<double> gui, process;
    for (const Cost& c : costs) {
        gui.push_back(c.gui);
        process.push_back(c.process);
    }
    std::printf("%s: GUI thread median %.2f ms (p90 %.2f), whole process median %.2f ms (p90 %.2f)\n", what,
                median(gui), percentile(gui, 0.9), median(process), percentile(process, 0.9));
}

// One memory run: resident memory every 25 reloads, as the window runs.
int memoryRun(bool full, int reloads) {
    SimProcess sim(full ? fullLog : QStringList());
    AgentClient::setBaseForTesting(sim.baseUrl());
    auto view = showLoaded();
    expandFirstPacket(*view);
    std::vector<double> at, rss, anon;
    for (int i = 1; i <= reloads; ++i) {
        runBlocking(view->load());
        settle(*view);
        if (i % 25 == 0) {
            at.push_back(i);
            rss.push_back(residentMb());
            anon.push_back(anonymousResidentMb());
        }
    }
    // Medians of the first and of the last five readings, and the fitted growth over all of them.
    const auto ends = [](const std::vector<double>& v) {
        const size_t k = std::min<size_t>(5, v.size());
        return std::pair(median({v.begin(), v.begin() + k}), median({v.end() - k, v.end()}));
    };
    const auto [first, last] = ends(rss);
    const auto [anonFirst, anonLast] = ends(anon);
    std::printf("memory, %s log (%lld entries), %d reloads: resident %.1f MB after 25, %.1f MB at the end "
                "(range %.1f-%.1f); growth fitted %.2f MB, last-first %.2f MB; of it the process's own "
                "data (RssAnon) %.1f -> %.1f MB, growth fitted %.2f MB\n",
                full ? "full" : "small", qint64(view->entries().size()), reloads, first, last,
                *std::min_element(rss.begin(), rss.end()), *std::max_element(rss.begin(), rss.end()),
                slope(at, rss) * reloads, last - first, anonFirst, anonLast, slope(at, anon) * reloads);
    std::printf("END %.3f\n", last);
    return 0;
}

double runMemoryChild(const char* self, const char* which, int reloads) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self),
                {QStringLiteral("--memory"), QString::fromLatin1(which), QString::number(reloads)});
    child.waitForFinished(-1);
    double end = 0;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("END "))
            end = line.mid(4).toDouble();
        else if (!line.isEmpty())
            std::printf("%s\n", line.constData());
    }
    return end;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--memory")
        return memoryRun(QByteArray(argv[2]) == "full", argc > 3 ? std::atoi(argv[3]) : 1000);
    const int reloads = argc > 1 ? std::atoi(argv[1]) : 1000;
    LogsView::setRefreshDelayForTesting(std::chrono::hours(1)); // the benchmark drives the loads

    {
        SimProcess sim(fullLog);
        AgentClient::setBaseForTesting(sim.baseUrl());
        auto view = showLoaded();
        std::printf("timeline: %lld entries\n", qint64(view->entries().size()));

        std::vector<Cost> unchanged, changed;
        for (int i = 0; i < 60; ++i)
            unchanged.push_back(measure([&] {
                runBlocking(view->load());
                settle(*view);
            }));
        for (int i = 0; i < 30; ++i) {
            runBlocking(printOnce(i));
            changed.push_back(measure([&] {
                runBlocking(view->load());
                settle(*view);
            }));
        }
        report("reload, unchanged replies", unchanged);
        report("reload, changed replies", changed);

        // Search keystrokes: type a query and erase it again; the first keystroke after a changed
        // reload builds the lower-cased search texts and is reported apart.
        auto* field = view->findChild<QLineEdit*>(QStringLiteral("searchField"));
        std::vector<double> keys, firstKeys;
        for (int round = 0; round < 5; ++round) {
            runBlocking(printOnce(100 + round));
            runBlocking(view->load());
            settle(*view);
            const std::vector<double> times = keystrokes(field, QStringLiteral("sim1003 order"));
            firstKeys.push_back(times.front());
            keys.insert(keys.end(), times.begin() + 1, times.end());
        }
        std::printf("search keystroke: median %.2f ms, p90 %.2f ms; first after a reload: median %.2f ms\n",
                    median(keys), percentile(keys, 0.9), median(firstKeys));
    }

    const double small = runMemoryChild(argv[0], "small", reloads);
    const double full = runMemoryChild(argv[0], "full", reloads);
    std::printf("memory: full log %.1f MB against small log %.1f MB: %.2fx\n", full, small,
                small > 0 ? full / small : 0);
    return 0;
}
