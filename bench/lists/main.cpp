// The Approved sites and Test prints screens in the real window with lists of any length and texts of
// a megabyte: the longest time the event loop could not turn, the process's peak memory, how long the
// list took to show, and how long the process took to end once its window was closed.
//
//   bench_lists [--only NAME] [--grab DIR]
//
// Each case runs in a process of its own (this program again, with --case), against the stand-in agent
// in a third process, so that the figures hold the window's work and memory alone. The longest block
// is the largest gap between two turns of a 1 ms timer on the GUI thread; the event that took longest
// is named beside it.

#include "AgentClient.h"
#include "DomainsView.h"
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
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>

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
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double peakRssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const QRegularExpressionMatch m = hwm.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : 0;
}

// Names the event the GUI thread took longest over, from its loop (nested dispatches count once).
class TimingApp : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (QThread::currentThread() != thread()) // decoding threads: not the GUI thread's time
            return QApplication::notify(receiver, event);
        if (m_depth > 0) {
            ++m_depth;
            const bool r = QApplication::notify(receiver, event);
            --m_depth;
            return r;
        }
        ++m_depth;
        const qint64 start = monotonicNs();
        const bool r = QApplication::notify(receiver, event);
        const qint64 ns = monotonicNs() - start;
        --m_depth;
        if (ns > longestEventNs) {
            longestEventNs = ns;
            longestEvent = QStringLiteral("event %1 to %2")
                               .arg(int(event->type()))
                               .arg(receiver->metaObject()->className());
        }
        return r;
    }
    qint64 longestEventNs = 0;
    QString longestEvent;

private:
    int m_depth = 0;
};

// The largest gap between two turns of a 1 ms timer: how long the event loop stood still.
class BlockMonitor : public QObject {
public:
    BlockMonitor() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = monotonicNs();
            if (m_last)
                longestNs = std::max(longestNs, now - m_last);
            m_last = now;
        });
        m_timer.start();
    }
    qint64 longestNs = 0;

private:
    QTimer m_timer;
    qint64 m_last = 0;
};

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// One case, in this process: the real window against the agent at `base`.
int runCase(TimingApp& app, const Case& c, const QUrl& base, const QString& grabDir) {
    AgentClient::setBaseForTesting(base);
    BlockMonitor monitor;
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

    std::printf("RESULT ready=%.0fms block=%.1fms longest=\"%s %.1fms\" rss=%.0fMB rows=%lld\n",
                ms(readyAt - start), ms(monitor.longestNs), qPrintable(app.longestEvent),
                ms(app.longestEventNs), peakRssMb(), qlonglong(list()->builtRows().size()));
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
    TimingApp app(argc, argv);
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
    std::printf("%-22s %s\n", "case", "figures (block: longest event-loop stall; rss: peak resident memory)");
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
            closingAt ? qPrintable(QStringLiteral("%1ms").arg(ms(endedAt - closingAt), 0, 'f', 0)) : "-");
        std::fflush(stdout);
        sim.kill();
        sim.waitForFinished();
    }
    return 0;
}
