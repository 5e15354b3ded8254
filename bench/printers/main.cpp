// The Printers screen in the real window while it fills, against the stand-in agent in a process of
// its own whose every reply takes a while (300 ms by default): how long until every row is filled,
// the longest single event and the longest gap between two turns of the event loop meanwhile, and the
// process's peak memory.
//
//   bench_printers [--printers N] [--delay MS] [--rounds R] [--size WxH] [--grab file.png] [--hostile]
//                  [--list-over MS] [--close-after MS]
//
//   --printers N      printers the agent lists (default 56; the large case is --printers 10000)
//   --delay MS        every reply of the agent comes this late (default 300)
//   --rounds R        first loads, each in a fresh window and followed by a Refresh (default 3)
//   --grab FILE       saves a picture of the window once the last first load has filled it
//   --hostile         adds printers with megabyte, unbroken and bidi-overridden texts, and calibrates
//                     the one whose calibration fails with a long error before the picture
//   --list-over MS    lists every event longer than this as it ends
//   --close-after MS  closes the window this long after the section opened, as a person would, and
//                     reports how long the process then took to end
//
// The first load takes three rounds of replies ("/available", then geometry and offset, then the
// statuses), so with a delay D its floor is 3 × D. The longest event is the window's own work (its CPU
// time beside it); the longest gap also counts whatever else the machine was doing. The stand-in agent
// runs in another process, so the memory is the window's alone.

#include "AgentClient.h"
#include "ContentView.h"
#include "EventWatch.h"
#include "LazyList.h"
#include "PrintersView.h"
#include "VelmoraBrowserAgentUIApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using Bench::ms;

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Runs the event loop until `condition` holds after an event, or `timeoutMs` passes.
bool runUntil(Bench::EventTimingApp& app, std::function<bool()> condition, int timeoutMs) {
    if (condition())
        return true;
    QEventLoop loop;
    bool met = false;
    app.afterEvent = [&] {
        if (!met && condition()) {
            met = true;
            loop.quit();
        }
    };
    QTimer::singleShot(timeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    app.afterEvent = nullptr;
    return met;
}

// The stand-in agent as a program: `agent-sim` built next to this benchmark, serving the first of its six
// demo printers and as many generated ones as it takes.
class SimProcess {
public:
    SimProcess(int printers, int delayMs, bool hostile) {
        constexpr int demo = 6;
        QStringList args{"--port",          "0",
                         "--delay",         QString::number(delayMs),
                         "--demo-printers", QString::number(std::clamp(printers, 0, demo)),
                         "--printers",      QString::number(std::max(0, printers - demo))};
        if (hostile)
            args << "--hostile-printers";
        m_process.setProgram(QStringLiteral(VELM_AGENT_SIM));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(60000))
            qFatal("the stand-in agent did not start");
        const QString line = QString::fromUtf8(m_process.readLine());
        const auto m = QRegularExpression(QStringLiteral("(http://\\S+)")).match(line);
        if (!m.hasMatch())
            qFatal("the stand-in agent said: %s", qPrintable(line));
        base = QUrl(m.captured(1));
    }
    ~SimProcess() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QUrl base;

private:
    QProcess m_process;
};

QElapsedTimer sinceClose;

// Registered first, so that it runs last: after main has returned, the application is gone and every
// static has been destroyed.
void reportExit() {
    if (sinceClose.isValid())
        std::printf("window closed -> process end: %.1f ms\n", ms(sinceClose.nsecsElapsed()));
    std::fflush(stdout);
}

struct Options {
    int printers = 56;
    int delayMs = 300;
    int rounds = 3;
    QSize size{960, 640};
    QString grab;
    bool hostile = false;
    double listOverMs = 0;
    int closeAfterMs = -1;
};

Options parse(const QStringList& args) {
    const auto option = [&](const char* name, const QString& fallback) {
        const qsizetype i = args.indexOf(QLatin1String(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    Options o;
    o.printers = option("--printers", "56").toInt();
    o.delayMs = option("--delay", "300").toInt();
    o.rounds = std::max(1, option("--rounds", "3").toInt());
    const QStringList size = option("--size", "960x640").split(QLatin1Char('x'));
    if (size.size() == 2)
        o.size = QSize(size[0].toInt(), size[1].toInt());
    o.grab = option("--grab", QString());
    o.hostile = args.contains(QStringLiteral("--hostile"));
    o.listOverMs = option("--list-over", "0").toDouble();
    o.closeAfterMs = option("--close-after", "-1").toInt();
    return o;
}

void report(const char* what, const Bench::EventTimingApp& app, const Bench::GapWatch& gaps, qint64 wallNs) {
    std::printf("%-24s wall %8.1f ms   longest event %s   longest gap %7.2f ms   GUI busy %8.1f ms   "
                "peak RSS %6.1f MB\n",
                what, ms(wallNs), qPrintable(app.longestText()), ms(gaps.longestNs()), ms(app.busyNs),
                peakRssMb());
    std::fflush(stdout);
}

PrintersView* printersScreen(VelmoraBrowserAgentUIApp& app) {
    return qobject_cast<PrintersView*>(app.contentView()->currentScreen());
}

// The load over: every printer listed with its geometry, offset and status (the section starts its load
// as it opens, and a Refresh as it is clicked, so `loading` is already set when this is first asked).
bool filled(VelmoraBrowserAgentUIApp& app) {
    PrintersView* view = printersScreen(app);
    return view && !view->loading();
}

// Calibrates the printer whose calibration the agent refuses with a long error, and shows its row.
void showRefusedCalibration(Bench::EventTimingApp& qapp, PrintersView* view) {
    const QList<PrinterDTO>& printers = view->printers();
    for (int i = 0; i < printers.size(); ++i) {
        if (!printers[i].uid.startsWith(QStringLiteral("hostile:bidi")))
            continue;
        view->runCalibrate(printers[i]);
        runUntil(
            qapp, [&] { return view->calibrateFlash().has_value(); }, 10000);
        QTest::qWait(50); // the row takes the message in
        view->findChild<Tk::LazyList*>(QStringLiteral("printerList"))->scrollToIndex(i);
        QTest::qWait(50);
        return;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    std::atexit(reportExit);
    Bench::EventTimingApp qapp(argc, argv);
    const Options o = parse(qapp.arguments());
    qapp.listOverNs = qint64(o.listOverMs * 1e6);

    SimProcess sim(o.printers, o.delayMs, o.hostile);
    Bench::GapWatch gaps;
    AgentClient::setBaseForTesting(sim.base);
    std::printf("Printers screen in the window (%dx%d), %d printers%s, every reply %d ms late\n",
                o.size.width(), o.size.height(), o.printers, o.hostile ? " and the hostile ones" : "",
                o.delayMs);

    for (int round = 0; round < o.rounds; ++round) {
        // A fresh window on the About section (which asks nothing of the agent), then the Printers section.
        auto app = std::make_unique<VelmoraBrowserAgentUIApp>();
        app->setSelection(Tab::about);
        QMainWindow* window = app->window();
        window->resize(o.size);
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("the window was not shown");
        QCoreApplication::processEvents();

        qapp.reset();
        gaps.reset();
        QElapsedTimer wall;
        wall.start();
        app->setSelection(Tab::printers);

        if (o.closeAfterMs >= 0) {
            runUntil(
                qapp, [] { return false; }, o.closeAfterMs);
            report("until the window closed", qapp, gaps, wall.nsecsElapsed());
            // Closed from inside the application's loop, as a click on the close button would: the loop
            // then ends, and everything goes as in the program (the window, the store, the application).
            QTimer::singleShot(0, window, [window] {
                sinceClose.start();
                window->close();
            });
            return QApplication::exec();
        }

        // When the list arrived, when every printer had its geometry and offset, when the load ended.
        qint64 listed = -1, settings = -1;
        const int expected = o.printers + (o.hostile ? 3 : 0);
        const bool done = runUntil(
            qapp,
            [&] {
                PrintersView* view = printersScreen(*app);
                if (listed < 0 && view && !view->printers().isEmpty())
                    listed = wall.elapsed();
                if (settings < 0 && app->dimsStore().offsetByUID().size() >= expected &&
                    app->dimsStore().byUID().size() >= expected)
                    settings = wall.elapsed();
                return filled(*app);
            },
            600000);
        if (!done)
            qFatal("the first load did not finish");
        report("first load", qapp, gaps, wall.nsecsElapsed());
        std::printf("  %d printers listed at %lld ms, every geometry and offset at %lld ms\n",
                    int(printersScreen(*app)->printers().size()), listed, settings);

        if (round == o.rounds - 1 && !o.grab.isEmpty()) {
            if (o.hostile)
                showRefusedCalibration(qapp, printersScreen(*app));
            QCoreApplication::processEvents();
            window->grab().save(o.grab);
            std::printf("  picture: %s\n", qPrintable(o.grab));
        }

        // Refresh: every printer probed (geometry, offset, quality) and its status read again.
        qapp.reset();
        gaps.reset();
        wall.restart();
        QTest::mouseClick(printersScreen(*app)->findChild<QPushButton*>(QStringLiteral("refreshButton")),
                          Qt::LeftButton);
        if (!runUntil(
                qapp, [&] { return filled(*app); }, 600000))
            qFatal("the refresh did not finish");
        report("Refresh", qapp, gaps, wall.nsecsElapsed());
    }
    return 0;
}
