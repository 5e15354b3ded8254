// Benchmark of the Logs screen against an agent whose log has grown huge and that ignores the limit
// it is asked for: 1,000,000 agent lines (about 59 MB of reply) beside a full ZPL log of 500 packets,
// served by the agent-sim program. Figures, each with the longest event-loop block it saw (the gap
// between two turns of a 1 ms timer):
//
//   first load : from showing the screen until the timeline is there.
//   steady     : 15 s of the screen left alone, reloading every 3 s; CPU of the GUI thread and of
//                the whole process over that time.
//   changing   : five reloads, each after a print changed both logs.
//   search     : keystrokes in the search field.
//   leaving    : the screen destroyed at points of a reload; the time until no request and no
//                worker job of it is left.
//   peak memory of the process.
//
// Run: QT_QPA_PLATFORM=offscreen <build>/bench/logs/bench_logs_huge [lines]

#include "AgentClient.h"
#include "BenchSupport.h"
#include "LogsView.h"
#include "TimelineView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <cstdio>
#include <memory>

using namespace Bench;

namespace {

bool idle() {
    return AgentClient::shared().requestsInFlight() == 0 &&
           QThreadPool::globalInstance()->activeThreadCount() == 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString lines = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("1000000");
    SimProcess sim(
        {QStringLiteral("--zpl-packets"), QStringLiteral("500"), QStringLiteral("--agent-lines"), lines});
    AgentClient::setBaseForTesting(sim.baseUrl());
    GapWatch watch;
    std::printf("agent log: %s generated lines, ZPL log: 500 packets\n", qPrintable(lines));

    auto view = std::make_unique<LogsView>();
    view->resize(900, 800);
    {
        watch.reset();
        QElapsedTimer t;
        t.start();
        view->show();
        const bool loaded =
            spinUntil([&] { return !view->entries().isEmpty() || view->loadError().has_value(); }, 300000);
        std::printf("first load: %s after %.0f ms (%lld entries%s%s); longest block %.0f ms\n",
                    loaded ? "ended" : "still running", t.nsecsElapsed() / 1e6,
                    qint64(view->entries().size()), view->loadError() ? ", error: " : "",
                    view->loadError() ? qPrintable(*view->loadError()) : "", ms(watch.longestNs()));
        std::printf("  peak resident so far %.0f MB\n", peakResidentMb());
    }

    {
        spinFor(500);
        watch.reset();
        const double g0 = threadCpuMs(), p0 = processCpuMs();
        QElapsedTimer t;
        t.start();
        spinFor(15000);
        const double wall = t.nsecsElapsed() / 1e6;
        std::printf(
            "steady, 15 s of reloads every 3 s: GUI thread busy %.1f %%, whole process %.1f %% of one "
            "core; longest block %.0f ms\n",
            100 * (threadCpuMs() - g0) / wall, 100 * (processCpuMs() - p0) / wall, ms(watch.longestNs()));
    }

    {
        std::vector<double> gui, process, blocks;
        for (int i = 0; i < 5; ++i) {
            runBlocking(printOnce(i));
            watch.reset();
            const double g0 = threadCpuMs(), p0 = processCpuMs();
            runBlocking(view->load());
            QCoreApplication::processEvents();
            gui.push_back(threadCpuMs() - g0);
            process.push_back(processCpuMs() - p0);
            blocks.push_back(ms(watch.longestNs()));
        }
        std::printf(
            "changing, a reload after each print: GUI thread median %.0f ms, whole process median %.0f "
            "ms; longest block %.0f ms\n",
            median(gui), median(process), *std::max_element(blocks.begin(), blocks.end()));
    }

    {
        LogsView::setRefreshDelayForTesting(std::chrono::hours(1));
        auto* field = view->findChild<QLineEdit*>(QStringLiteral("searchField"));
        spinUntil(idle, 30000);
        watch.reset();
        const std::vector<double> keys = keystrokes(field, QStringLiteral("job 999 sent"));
        std::printf("search keystroke (%lld entries): median %.1f ms, max %.1f ms; longest block %.0f ms\n",
                    qint64(view->entries().size()), median(keys), *std::max_element(keys.begin(), keys.end()),
                    ms(watch.longestNs()));
    }

    {
        std::printf("leaving the screen during a reload (time until no request or worker job is left):");
        for (int afterMs : {0, 50, 150, 300, 600}) {
            spinUntil(idle, 60000);
            QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
            spinFor(afterMs);
            watch.reset();
            QElapsedTimer t;
            t.start();
            view.reset();
            spinUntil(idle, 60000);
            std::printf(" %d ms in: %.0f ms (block %.0f ms);", afterMs, t.nsecsElapsed() / 1e6,
                        ms(watch.longestNs()));
            std::fflush(stdout);
            view = std::make_unique<LogsView>();
            view->resize(900, 800);
            view->show();
            spinUntil([&] { return !view->entries().isEmpty() || view->loadError().has_value(); }, 300000);
        }
        std::printf("\n");
    }
    view.reset();
    spinUntil(idle, 60000);
    std::printf("peak resident memory: %.0f MB\n", peakResidentMb());
    return 0;
}
