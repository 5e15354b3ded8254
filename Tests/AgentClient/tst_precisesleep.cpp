// The sleep behind the waits a person or the agent can see never wakes before its time, also when
// many sleeps of different lengths run at once.

#include "PreciseSleep.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace std::chrono_literals;

namespace {
QCoro::Task<> timedSleep(std::chrono::milliseconds duration, qint64* elapsedNs) {
    QElapsedTimer clock;
    clock.start();
    co_await preciseSleep(duration);
    *elapsedNs = clock.nsecsElapsed();
}
} // namespace

class TestPreciseSleep : public QObject {
    Q_OBJECT

private slots:
    void neverWakesEarly_data() {
        QTest::addColumn<int>("ms");
        for (int ms : {0, 1, 25, 90, 250, 480, 900})
            QTest::addRow("%d ms", ms) << ms;
    }
    void neverWakesEarly() {
        QFETCH(int, ms);
        // Forty sleeps at once, their lengths spread around the row's, as a screen's timers would be.
        std::vector<qint64> elapsed(40);
        std::vector<std::chrono::milliseconds> lengths;
        std::vector<QCoro::Task<>> sleeps;
        for (int i = 0; i < 40; ++i) {
            lengths.push_back(std::chrono::milliseconds(ms + i % 7));
            sleeps.push_back(timedSleep(lengths.back(), &elapsed[i]));
        }
        // Each one counts as under way until it has woken (a sleep of 0 ms never sleeps).
        QCOMPARE(preciseSleepsUnderWay(), int(std::count_if(lengths.begin(), lengths.end(),
                                                            [](auto length) { return length.count() > 0; })));
        for (auto& s : sleeps)
            TestSupport::run(std::move(s));
        QCOMPARE(preciseSleepsUnderWay(), 0);
        for (int i = 0; i < 40; ++i)
            QVERIFY2(elapsed[i] >= std::chrono::nanoseconds(lengths[i]).count(),
                     qPrintable(QStringLiteral("%1 ms took %2 ns").arg(lengths[i].count()).arg(elapsed[i])));
    }
};

QTEST_GUILESS_MAIN(TestPreciseSleep)
#include "tst_precisesleep.moc"
