#pragma once

// How the list benchmarks tell the window's own work from the machine's load. Two figures side by side:
// the longest single event (the time the GUI thread spent inside one event its loop handed out, nested
// dispatches counted with the event that started them, and the thread's CPU time meanwhile), and the
// longest wall-clock gap between two turns of the loop, which a busy machine lengthens too.

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace Bench {

inline qint64 clockNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// An application that times every event the GUI thread's loop hands out.
class EventTimingApp : public QApplication {
public:
    using QApplication::QApplication;

    struct Longest {
        qint64 ns = 0;
        qint64 cpuNs = 0; // the GUI thread's CPU time inside that event
        QString what;
    };

    bool notify(QObject* receiver, QEvent* event) override {
        if (QThread::currentThread() != thread() || m_depth > 0) { // other threads; nested dispatches
            ++m_depth;
            const bool r = QApplication::notify(receiver, event);
            --m_depth;
            return r;
        }
        // Read before the event is handled: handling it may delete the receiver.
        const char* receiverClass = receiver->metaObject()->className();
        const int type = int(event->type());
        ++m_depth;
        const qint64 cpu = clockNs(CLOCK_THREAD_CPUTIME_ID);
        const qint64 start = clockNs(CLOCK_MONOTONIC);
        const bool r = QApplication::notify(receiver, event);
        const qint64 ns = clockNs(CLOCK_MONOTONIC) - start;
        const qint64 cpuNs = clockNs(CLOCK_THREAD_CPUTIME_ID) - cpu;
        --m_depth;
        busyNs += ns;
        if (ns > longest.ns)
            longest = {ns, cpuNs,
                       QStringLiteral("event %1 to %2").arg(type).arg(QLatin1String(receiverClass))};
        if (listOverNs > 0 && ns > listOverNs)
            std::printf("  event %7.2f ms (CPU %7.2f ms) at %8.1f ms: event %d to %s\n", ms(ns), ms(cpuNs),
                        ms(m_since.nsecsElapsed() - ns), type, receiverClass);
        if (afterEvent)
            afterEvent();
        return r;
    }

    void reset() {
        m_since.start();
        busyNs = 0;
        longest = {};
    }
    // "12.34 ms (CPU 11.90 ms, event 43 to QObject)"
    QString longestText() const {
        return QStringLiteral("%1 ms (CPU %2 ms, %3)")
            .arg(ms(longest.ns), 0, 'f', 2)
            .arg(ms(longest.cpuNs), 0, 'f', 2)
            .arg(longest.what);
    }

    Longest longest;
    qint64 busyNs = 0;
    qint64 listOverNs = 0;            // each event longer than this is printed as it ends
    std::function<void()> afterEvent; // runs after every event of the GUI thread's loop

private:
    int m_depth = 0;
    QElapsedTimer m_since;
};

// The longest stretch the GUI thread's loop went without turning, seen by a 1 ms timer.
class GapWatch : public QObject {
public:
    GapWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed());
            m_since.start();
        });
        m_since.start();
        m_timer.start();
    }
    // The longest gap since the last reset (the timer's own 1 ms included).
    qint64 longestNs() const { return std::max(m_longest, m_since.nsecsElapsed()); }
    void reset() {
        m_longest = 0;
        m_since.start();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

} // namespace Bench
