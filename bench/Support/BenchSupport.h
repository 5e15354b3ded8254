#pragma once

// What the benchmarks share: the stand-in agent as a process of its own (so that the figures of this
// process are the window's alone), CPU and memory readings, and waits that block in the event loop as
// the window does. The event and gap watches are in EventWatch.h.

#include "AgentClient.h"
#include "EventWatch.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace Bench {

inline double cpuMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
inline double threadCpuMs() {
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}
inline double processCpuMs() {
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

// Resident memory as the window has it: no trimming of the allocator before the reading.
inline double residentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A "<name>: N kB" line of /proc/self/status, in MB.
inline double statusMb(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(QStringLiteral("%1:\\s*(\\d+) kB").arg(QLatin1String(name)));
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : 0;
}

// The highest resident memory of the process so far.
inline double peakResidentMb() {
    return statusMb("VmHWM");
}

// Resident memory that is the process's own data (heap, stacks, buffers), not pages of mapped files.
inline double anonymousResidentMb() {
    return statusMb("RssAnon");
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Least-squares slope of y over x.
inline double slope(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = double(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

// The agent-sim program on a free port, ended with this object.
class SimProcess {
public:
    explicit SimProcess(const QStringList& arguments) {
        m_process.setProgram(QStringLiteral(AGENT_SIM_PATH));
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        QByteArray out;
        QElapsedTimer wait;
        wait.start();
        while (!out.contains('\n') && wait.elapsed() < 30000 && m_process.waitForReadyRead(30000))
            out += m_process.readAllStandardOutput();
        static const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
        const QRegularExpressionMatch m = listening.match(QString::fromUtf8(out));
        if (!m.hasMatch()) {
            std::fprintf(stderr, "agent-sim did not start\n");
            std::exit(1);
        }
        m_base = QUrl(m.captured(1));
    }
    ~SimProcess() {
        m_process.kill();
        m_process.waitForFinished();
    }
    QUrl baseUrl() const { return m_base; }

private:
    QProcess m_process;
    QUrl m_base;
};

// Runs the event loop (blocking in it as the window does) until `done` holds or `ms` pass; whether
// it held.
template <class F> bool spinUntil(F done, int ms) {
    QEventLoop loop;
    QElapsedTimer t;
    t.start();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() >= ms)
            loop.quit();
    });
    check.start(5);
    if (!done())
        loop.exec();
    return done();
}

inline void spinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace detail {
inline QCoro::Task<> quitWhenDone(QCoro::Task<> task, QEventLoop* loop, bool* done) {
    co_await std::move(task);
    *done = true;
    loop->quit();
}
} // namespace detail

// Runs a task while the event loop blocks as the window's does (a spinning wait would count its own
// polling as GUI-thread time).
inline void runBlocking(QCoro::Task<> task) {
    QEventLoop loop;
    bool done = false;
    auto waiter = detail::quitWhenDone(std::move(task), &loop, &done);
    if (!done)
        loop.exec();
}

// A print through the agent: one more packet in its ZPL log and one more line in its own log.
inline QCoro::Task<> printOnce(int n) {
    const PrinterDTO printer{QStringLiteral("printer"),
                             QStringLiteral("usb:0a00:0001:SIM1001"),
                             QStringLiteral("Desk Label Printer"),
                             QStringLiteral("usb"),
                             {},
                             {},
                             {}};
    co_await AgentClient::shared().write(QStringLiteral("^XA^FDprint %1^FS^XZ").arg(n), printer);
}

// Types `query` into the field and erases it again, one key at a time; the time of each keystroke
// until the window has laid out and painted what it changed.
inline std::vector<double> keystrokes(QLineEdit* field, const QString& query) {
    std::vector<double> times;
    for (int i = 0; i < query.size() * 2; ++i) {
        QElapsedTimer t;
        t.start();
        if (i < query.size())
            QTest::keyClick(field, query[i].toLatin1());
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return times;
}

} // namespace Bench
