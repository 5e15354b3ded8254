#include "GroupOfGates.h"
#include "Wakeup.h"

#include <QTest>

#include <memory>

class TestTaskGroup : public QObject {
    Q_OBJECT

private slots:
    // The group ends with its last child, whatever order they end in, and each child is freed as it
    // ends: a group of 100,000 never frees them all in one turn of the event loop.
    void childrenAreFreedAsTheyEndAndTheGroupWithTheLast() {
        QObject owner;
        std::vector<std::unique_ptr<Wakeup>> gates;
        std::vector<Wakeup*> items;
        for (int i = 0; i < 3; ++i) {
            gates.push_back(std::make_unique<Wakeup>());
            items.push_back(gates.back().get());
        }
        int freed = 0;
        bool ended = false;
        auto group = runGroup(&owner, items, &freed, &ended);

        gates[1]->fire();
        QCOMPARE(freed, 1);
        QVERIFY(!ended);
        gates[0]->fire();
        QCOMPARE(freed, 2);
        QVERIFY(!ended);
        gates[2]->fire();
        QCOMPARE(freed, 3);
        QVERIFY(ended);
    }

    void anEmptyListEndsAtOnce() {
        QObject owner;
        int freed = 0;
        bool ended = false;
        auto group = runGroup(&owner, {}, &freed, &ended);
        QVERIFY(ended);
    }
};

QTEST_GUILESS_MAIN(TestTaskGroup)
#include "tst_taskgroup.moc"
