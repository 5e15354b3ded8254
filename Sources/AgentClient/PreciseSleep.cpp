#include "PreciseSleep.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QTimer>

QCoro::Task<> preciseSleep(std::chrono::milliseconds duration) {
    const QDeadlineTimer deadline(duration, Qt::PreciseTimer);
    // A precise timer counts whole milliseconds and may still wake a fraction of one early: it sleeps
    // again for what is left until the deadline has really passed.
    while (!deadline.hasExpired()) {
        const qint64 leftNs = deadline.remainingTimeNSecs();
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(int((leftNs + 999'999) / 1'000'000));
        co_await qCoro(&timer, &QTimer::timeout);
    }
}
