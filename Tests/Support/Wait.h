#pragma once

// Waiting for a condition without polling on a clock. QTest::qWaitFor sleeps 10 ms between turns of
// the event loop and QTRY_* look only every 50 ms, so every request a test waits for costs it a tick;
// with hundreds of exchanges per program that was most of the suite's time. waitFor() sleeps in the
// event loop itself and looks again after every event, so it returns as soon as the condition holds.
//
// Every test waits with these: TestSupport::waitFor() where it needs the answer, and the TRY_* macros,
// which take QTRY_*'s arguments and fail as QVERIFY and QCOMPARE do once the time is up.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace TestSupport {

// Turns the event loop until `done()` holds (true) or `timeoutMs` has passed (false). A condition
// that changes on another thread without posting an event here (a counter of the stand-in on its
// own thread, the thread pool's activity) is seen within a millisecond: a wake timer runs meanwhile.
template <class Condition> [[nodiscard]] bool waitFor(Condition done, int timeoutMs = 5000) {
    // Turning the loop when it already holds could post events that undo it.
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(1);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

} // namespace TestSupport

#define TRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                               \
    do {                                                                                                     \
        (void)TestSupport::waitFor([&] { return bool(expr); }, timeout);                                     \
        QVERIFY(expr);                                                                                       \
    } while (false)

#define TRY_VERIFY(expr) TRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#define TRY_VERIFY2_WITH_TIMEOUT(expr, message, timeout)                                                     \
    do {                                                                                                     \
        (void)TestSupport::waitFor([&] { return bool(expr); }, timeout);                                     \
        QVERIFY2(expr, message);                                                                             \
    } while (false)

#define TRY_VERIFY2(expr, message) TRY_VERIFY2_WITH_TIMEOUT(expr, message, 5000)

#define TRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                                  \
    do {                                                                                                     \
        (void)TestSupport::waitFor([&] { return bool((actual) == (expected)); }, timeout);                   \
        QCOMPARE(actual, expected);                                                                          \
    } while (false)

#define TRY_COMPARE(actual, expected) TRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
