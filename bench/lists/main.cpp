// The Approved sites and Test prints screens in the real window with lists of any length and texts of
// a megabyte: the longest time the event loop could not turn, the process's peak memory, how long the
// list took to show, and how long the process took to end once its window was closed.
//
//   bench_lists [--only NAME] [--grab DIR]
//
// Each case runs in a process of its own (this program again, with --case), against the stand-in agent
// in a third process, so that the figures hold the window's work and memory alone. The longest event is
// the time spent inside one event of the GUI thread's loop (the window's own work); the longest gap,
// between two turns of a 1 ms timer, also counts whatever else the machine was doing.

#include "AgentClient.h"
#include "DomainsView.h"
#include "EventWatch.h"
#include "LazyList.h"
#include "TestPrintsView.h"
#include "VelmoraBrowserAgentUIApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

namespace {

struct Case {
    const char* name;
    QStringList simArgs;
    Tab tab;
    const char* list; // the LazyList that shows the long list
    int items;        // the list's length once loaded
};

// The stand-in's default state holds 6 printers, 4 sample labels and 4 approved sites.
const QList<Case> cases = {
    {"sites-100k", {"--origins", "100000"}, Tab::domains, "originRows", 100004},
    {"labels-100k", {"--demos", "100000"}, Tab::testPrints, "demoList", 100004},
    {"printers-10k", {"--printers", "10000"}, Tab::testPrints, "printerRows", 10006},
    {"megabyte-texts-sites", {"--long-texts", "1048576"}, Tab::domains, "originRows", 4},
    {"megabyte-texts-prints", {"--long-texts", "1048576"}, Tab::testPrints, "demoList", 4},
};

qint64 monotonicNs() {
    return Bench::clockNs(CLOCK_MONOTONIC);
}

double peakRssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const QRegularExpressionMatch m = hwm.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : 0;
}

// One case, in this process: the real window against the agent at `base`.
int runCase(Bench::EventTimingApp& app, const Case& c, const QUrl& base, const QString& grabDir) {
    AgentClient::setBaseForTesting(base);
    Bench::GapWatch gaps;
    VelmoraBrowserAgentUIApp shell;
    QMainWindow* window = shell.window();
    window->resize(960, 720);
    window->show();

    const qint64 start = monotonicNs();
    qint64 readyAt = 0;
    QTimer::singleShot(0, &shell, [&] { shell.setSelection(c.tab); });

    const auto list = [&]() -> Tk::LazyList* {
        QWidget* screen = shell.contentView()->currentScreen();
        return screen ? screen->findChild<Tk::LazyList*>(QLatin1String(c.list)) : nullptr;
    };
    const auto ready = [&] {
        Tk::LazyList* l = list();
        if (!l || l->count() != c.items || !l->isVisible() || l->builtRows().isEmpty())
            return false;
        if (auto* prints = qobject_cast<TestPrintsView*>(shell.contentView()->currentScreen()))
            return !prints->loading;
        return true;
    };
    const auto grab = [&](const char* what) {
        if (!grabDir.isEmpty())
            window->grab().save(QDir(grabDir).filePath(QStringLiteral("%1-%2.png").arg(c.name, what)));
    };

    QElapsedTimer deadline;
    deadline.start();
    while (!ready() && deadline.elapsed() < 180000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!ready()) {
        std::printf("RESULT ready=never count=%d\n", list() ? list()->count() : -1);
        std::fflush(stdout);
        return 1;
    }
    readyAt = monotonicNs();
    // Let the rows that follow a load (settings replies, status marks) land before the picture.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        app.processEvents(QEventLoop::WaitForMoreEvents, 20);
    grab("top");

    // Scrolling: to the end, to the middle, and back to the top, each left to settle.
    for (const double at : {1.0, 0.5, 0.0}) {
        QScrollBar* bar = list()->verticalScrollBar();
        bar->setValue(int(bar->maximum() * at));
        settle.restart();
        while (settle.elapsed() < 300)
            app.processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (at == 1.0)
            grab("end");
    }

    std::printf("RESULT ready=%.0fms event=%.1fms cpu=%.1fms (%s) gap=%.1fms rss=%.0fMB rows=%lld\n",
                Bench::ms(readyAt - start), Bench::ms(app.longest.ns), Bench::ms(app.longest.cpuNs),
                qPrintable(app.longest.what), Bench::ms(gaps.longestNs()), peakRssMb(),
                qlonglong(list()->builtRows().size()));
    std::printf("CLOSING %lld\n", qlonglong(monotonicNs()));
    std::fflush(stdout);
    // Closed from the running loop, as a user closes it: the last window closed quits the application.
    QTimer::singleShot(0, window, &QWidget::close);
    return app.exec();
}

// The stand-in agent in a process of its own; returns its base URL.
QUrl startSim(QProcess& sim, const QStringList& args) {
    sim.setProgram(QStringLiteral(AGENT_SIM_PATH));
    sim.setArguments(QStringList{"--port", "0"} + args);
    sim.start();
    static const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
    QByteArray out;
    while (sim.waitForReadyRead(30000)) {
        out += sim.readAllStandardOutput();
        const QRegularExpressionMatch m = listening.match(QString::fromUtf8(out));
        if (m.hasMatch())
            return QUrl(m.captured(1));
    }
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    Bench::EventTimingApp app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const QString& name) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    const QString grabDir = option("--grab");

    // A case in this process.
    if (const QString name = option("--case"); !name.isEmpty()) {
        for (const Case& c : cases)
            if (QLatin1String(c.name) == name)
                return runCase(app, c, QUrl(option("--base")), grabDir);
        return 2;
    }

    // Every case (or one), each in a process of its own.
    const QString only = option("--only");
    std::printf("%-22s %s\n", "case",
                "figures (event: longest single event, cpu: its CPU time; gap: longest event-loop stall; "
                "rss: peak resident memory)");
    for (const Case& c : cases) {
        if (!only.isEmpty() && only != QLatin1String(c.name))
            continue;
        QProcess sim;
        const QUrl base = startSim(sim, c.simArgs);
        if (base.isEmpty()) {
            std::printf("%-22s the stand-in agent did not start\n", c.name);
            continue;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList childArgs{"--case", QLatin1String(c.name), "--base", base.toString()};
        if (!grabDir.isEmpty())
            childArgs << "--grab" << grabDir;
        child.start(app.applicationFilePath(), childArgs);
        QByteArray out;
        qint64 closingAt = 0;
        while (child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(200);
            out += child.readAllStandardOutput();
            static const QRegularExpression closing(QStringLiteral("CLOSING (\\d+)"));
            if (const auto m = closing.match(QString::fromUtf8(out)); m.hasMatch() && !closingAt)
                closingAt = m.captured(1).toLongLong();
        }
        const qint64 endedAt = monotonicNs();
        out += child.readAllStandardOutput();
        static const QRegularExpression result(QStringLiteral("RESULT (.*)"));
        const QRegularExpressionMatch m = result.match(QString::fromUtf8(out));
        std::printf(
            "%-22s %s close-to-exit=%s\n", c.name, m.hasMatch() ? qPrintable(m.captured(1)) : "no result",
            closingAt ? qPrintable(QStringLiteral("%1ms").arg(Bench::ms(endedAt - closingAt), 0, 'f', 0))
                      : "-");
        std::fflush(stdout);
        sim.kill();
        sim.waitForFinished();
    }
    return 0;
}
