#include "PreciseSleep.h"

#include "Wakeup.h"

#include <QDeadlineTimer>
#include <QTimer>

namespace {

int underWay = 0; // sleeps are started and resumed on the GUI thread only

struct Counted {
    Counted() { ++underWay; }
    ~Counted() { --underWay; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

} // namespace

int preciseSleepsUnderWay() {
    return underWay;
}

QCoro::Task<> preciseSleep(std::chrono::milliseconds duration) {
    const Counted counted;
    const QDeadlineTimer deadline(duration, Qt::PreciseTimer);
    Wakeup wakeup;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&wakeup] { wakeup.fire(); });
    // A precise timer counts whole milliseconds and may still wake a fraction of one early: it sleeps
    // again for what is left until the deadline has really passed.
    while (!deadline.hasExpired()) {
        timer.start(int((deadline.remainingTimeNSecs() + 999'999) / 1'000'000));
        co_await wakeup;
    }
}
