/*
 * Tests DimsStore against a simulated agent that listens on a local port and counts every request
 * it gets. Each test points AgentClient at the sim, drives fetch, fetchAll, fetchQuality, probeAll
 * or probeAllBatch, and checks both the store's maps and the requests the sim recorded. Sim faults
 * (Hold, Garbage, Status) pause or spoil chosen paths, so a test can see a fetch mid-flight, how
 * repeated fetches are merged, the order of the change signals and the fetchEnded announcement.
 * init builds a fresh sim before every test and cleanup deletes it, so counts and faults never
 * carry from one test to the next.
 */
#include "AgentClient.h"
#include "AgentSim.h"
#include "DimsStore.h"
#include "TestSupport.h"
#include "Wait.h"

#include <QSignalSpy>
#include <QTest>

using TestSupport::run;

namespace {

// Waits on untilFetchEnded for one uid and then sets the flag, so a test can tell the moment the
// waiter was let go. With nothing under way for that uid, the test expects the flag to be set
// before run returns.
QCoro::Task<> noteFetchEnd(DimsStore* store, QString uid, bool* resumed) {
    co_await store->untilFetchEnded(uid);
    *resumed = true;
}

} // namespace

class TestDimsStore : public QObject {
    Q_OBJECT

    AgentSim* sim = nullptr;

    // Gives each simulated printer a name equal to its uid, a usb connection and 203 dpi unless
    // told otherwise. init gives p2 300 dpi so that values fetched for the two printers can be
    // told apart.
    SimPrinter printer(const QString& uid, qint64 dpi = 203) {
        SimPrinter p;
        p.uid = uid;
        p.name = uid;
        p.connection = QStringLiteral("usb");
        p.dpi = dpi;
        return p;
    }
    // Counts the requests the sim saw on one printer's sub-path; for example, uid "p1" with suffix
    // "/offset" counts "/__printers/p1/offset".
    int requestsFor(const QString& uid, const char* suffix) {
        return sim->count(QStringLiteral("/__printers/") + uid + QLatin1String(suffix));
    }

private slots:
    void init() {
        // Port 0 lets the system pick a free port, and baseUrl passes that port to the shared
        // client, so tests never clash over a fixed address.
        sim = new AgentSim(this);
        QVERIFY(sim->listen(0));
        sim->setEmptyState();
        sim->printers = {printer("p1"), printer("p2", 300)};
        AgentClient::setBaseForTesting(sim->baseUrl());
    }
    void cleanup() {
        delete sim;
        sim = nullptr;
    }

    // Geometry (byUID) and offset (offsetByUID) are cached and fetched separately, so fetch asks
    // only for the halves that are missing.
    void fetchAsksOnlyForWhatIsMissing() {
        DimsStore store;
        run(store.fetch("p1"));
        QCOMPARE(store.byUID().value("p1").dpi, 203);
        QVERIFY(store.offsetByUID().contains("p1"));
        QVERIFY(!store.isInFlight("p1"));

        // Both cached: nothing is sent.
        sim->clearRequests();
        run(store.fetch("p1"));
        QCOMPARE(sim->requests().size(), 0);

        // Only the offset missing: only the offset is asked for.
        store.removeOffset("p1");
        run(store.fetch("p1"));
        QCOMPARE(requestsFor("p1", "/dims"), 0);
        QCOMPARE(requestsFor("p1", "/offset"), 1);
        QVERIFY(store.offsetByUID().contains("p1"));
        // The plain read never fetches quality.
        QVERIFY(store.qualityByUID().isEmpty());
    }

    void concurrentFetchesOfOneUidSendOnePairOfRequests() {
        DimsStore store;
        // Holding the geometry reply keeps the first fetch in flight. The second fetch and both
        // entries of fetchAll are skipped while it is, and a held count of 1 shows that only one
        // geometry request reached the sim.
        sim->setFault("/__printers/p1/dims", SimFault{SimFault::Kind::Hold});
        auto first = store.fetch("p1");
        QVERIFY(store.isInFlight("p1"));
        run(store.fetch("p1")); // returns at once
        run(store.fetchAll({"p1", "p1"}));
        TRY_COMPARE(sim->heldCount(), 1);
        sim->releaseHeld();
        run(std::move(first));
        QCOMPARE(requestsFor("p1", "/dims"), 1);
        QCOMPARE(requestsFor("p1", "/offset"), 1);
        QVERIFY(!store.isInFlight("p1"));
    }

    void geometryIsStoredBeforeAnOffsetThatLandsFirst() {
        DimsStore store;
        QStringList order;
        connect(&store, &DimsStore::byUIDChanged, this, [&](const QString& uid) { order << "dims:" + uid; });
        connect(&store, &DimsStore::offsetByUIDChanged, this,
                [&](const QString& uid) { order << "offset:" + uid; });
        // With geometry held, the offset reply lands first. The order list shows that its signal
        // waits until the geometry has been stored, so the geometry signal always comes first.
        sim->setFault("/__printers/p1/dims", SimFault{SimFault::Kind::Hold});
        auto fetch = store.fetch("p1");
        TRY_COMPARE(requestsFor("p1", "/offset"), 1);
        TRY_COMPARE(sim->heldCount(), 1);
        // The offset reply has landed once only the held geometry request is left.
        TRY_COMPARE(AgentClient::shared().requestsInFlight(), 1);
        // The offset reply is already in, yet no signal has fired: the store holds it back until
        // the geometry is stored.
        QVERIFY(order.isEmpty());
        sim->releaseHeld();
        run(std::move(fetch));
        QCOMPARE(order, (QStringList{"dims:p1", "offset:p1"}));
    }

    // The end of a fetch that read from the agent is announced once, whatever it got, and a waiter resumes
    // from inside that announcement; a fetch that sends nothing announces nothing.
    void fetchEndIsAnnouncedWhateverItGot_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("read") << false;
        QTest::newRow("failed") << true;
    }
    void fetchEndIsAnnouncedWhateverItGot() {
        // The "failed" row sends Garbage on the offset from the start and switches geometry to
        // Garbage while it is held, so that fetch ends with neither map holding p1. Remaining 1
        // holds only the first geometry request, so the refetch at the end is not held.
        QFETCH(bool, fails);
        DimsStore store;
        QSignalSpy ended(&store, &DimsStore::fetchEnded);
        bool resumed = false;
        run(noteFetchEnd(&store, "p1", &resumed)); // nothing under way: at once
        QVERIFY(resumed);

        if (fails)
            sim->setFault("/__printers/p1/offset", {.kind = SimFault::Kind::Garbage});
        sim->setFault("/__printers/p1/dims", {.kind = SimFault::Kind::Hold, .remaining = 1});
        auto fetch = store.fetch("p1");
        TRY_COMPARE(sim->heldCount(), 1);
        run(store.fetch("p1")); // skipped: under way already
        resumed = false;
        auto waiter = noteFetchEnd(&store, "p1", &resumed);
        TRY_COMPARE(AgentClient::shared().requestsInFlight(), 1);
        QVERIFY(!resumed);
        QCOMPARE(ended.count(), 0);

        if (fails)
            sim->setFault("/__printers/p1/dims", {.kind = SimFault::Kind::Garbage});
        sim->releaseHeld();
        // Waiting on the signal spy runs the event loop until fetchEnded fires; resumed is already
        // true right after it, which shows the waiter resumed during that emission.
        QVERIFY(ended.wait());
        QVERIFY(resumed);
        run(std::move(fetch));
        run(std::move(waiter));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toString(), QStringLiteral("p1"));
        QCOMPARE(store.byUID().contains("p1"), !fails);
        QCOMPARE(store.offsetByUID().contains("p1"), !fails);
        QVERIFY(!store.isInFlight("p1"));

        sim->clearFaults();
        run(store.fetch("p1"));
        run(store.fetch("p1")); // all cached now: nothing sent, nothing announced
        // In the failed row both halves are still missing, so the first refetch sends requests and
        // announces a second end. The next fetch finds both cached and stays silent. In the read
        // row both fetches are served from the cache, so the count stays at 1.
        QCOMPARE(ended.count(), fails ? 2 : 1);
    }

    void aFailedGeometryKeepsTheOffsetAndIsAskedForAgain() {
        DimsStore store;
        // A single 500 on geometry fails only that half. The offset that did arrive is kept, and
        // the next fetch asks again for geometry alone.
        sim->setFault("/__printers/p1/dims",
                      SimFault{SimFault::Kind::Status, 500, "boom", "text/plain", {}, 1});
        run(store.fetch("p1"));
        QVERIFY(!store.byUID().contains("p1"));
        QVERIFY(store.offsetByUID().contains("p1"));
        QVERIFY(!store.isInFlight("p1"));
        sim->clearRequests();
        run(store.fetch("p1"));
        QCOMPARE(requestsFor("p1", "/dims"), 1);
        QCOMPARE(requestsFor("p1", "/offset"), 0);
        QVERIFY(store.byUID().contains("p1"));
    }

    // An empty list sends nothing. A uid listed twice is fetched once, and fetchAll never asks for
    // quality.
    void fetchAllWalksTheListOnce() {
        DimsStore store;
        run(store.fetchAll({}));
        QCOMPARE(sim->requests().size(), 0);
        run(store.fetchAll({"p1", "p2", "p1"}));
        QCOMPARE(requestsFor("p1", "/dims"), 1);
        QCOMPARE(requestsFor("p2", "/dims"), 1);
        QCOMPARE(store.byUID().value("p2").dpi, 300);
        QCOMPARE(sim->count("/__printers/*/quality*"), 0);
    }

    // fetchQuality skips the cache: two calls send two requests, and the second call picks up the
    // changed speed of 9. A garbage reply leaves the stored 9 in place instead of removing it.
    void fetchQualityAlwaysAsksAndKeepsTheOldEntryOnFailure() {
        DimsStore store;
        run(store.fetchQuality("p1"));
        QCOMPARE(store.qualityByUID().value("p1").speed, 6);
        sim->printer("p1")->speed = 9;
        run(store.fetchQuality("p1"));
        QCOMPARE(store.qualityByUID().value("p1").speed, 9);
        QCOMPARE(requestsFor("p1", "/quality"), 2);

        sim->setFault("/__printers/p1/quality", SimFault{SimFault::Kind::Garbage});
        run(store.fetchQuality("p1"));
        QCOMPARE(store.qualityByUID().value("p1").speed, 9);
    }

    // probeAllBatch reads again with probing and overwrites the geometry and the offset with the
    // sim's new values. Its quality probe is refused with 503, so the quality stored by the
    // earlier fetchQuality (speed 6) survives.
    void probeAllReplacesWhatItReadsAndKeepsWhatFailed() {
        DimsStore store;
        run(store.fetch("p1"));
        run(store.fetchQuality("p1"));
        sim->printer("p1")->dpi = 600;
        sim->printer("p1")->xDots = 16;
        sim->printer("p1")->speed = 2;
        sim->setFault("/__printers/p1/quality?probe=true", SimFault{SimFault::Kind::Status, 503});
        run(store.probeAllBatch({"p1"}));
        QCOMPARE(store.byUID().value("p1").dpi, 600);
        QCOMPARE(store.offsetByUID().value("p1").xDots, 16);
        QCOMPARE(store.qualityByUID().value("p1").speed, 6);
        // The probe travels inside the path, percent-encoded, not as a query.
        const auto probes = sim->requests("/__printers/p1/dims?probe=true");
        QCOMPARE(probes.size(), 1);
        QCOMPARE(probes.first().path, QByteArray("/__printers/p1/dims%3Fprobe=true"));
        QVERIFY(probes.first().query.isEmpty());
    }

    // A list of thousands must not hold the window while its requests are made: the children start a
    // slice at a time with a turn of the event loop in between, and all of them end. A store gone between
    // slices starts no more.
    void longListsStartASliceAtATime_data() {
        QTest::addColumn<bool>("storeGoes");
        QTest::newRow("all fetched") << false;
        QTest::newRow("store gone after the first slice") << true;
    }
    void longListsStartASliceAtATime() {
        // Builds 100 printers, g0 to g99, so fetchAll must split them into more than one slice.
        // Right after fetchAll returns its task, some uids but not all are in flight: that number
        // is the first slice.
        QFETCH(bool, storeGoes);
        QStringList uids;
        sim->printers.clear();
        for (int i = 0; i < 100; ++i) {
            uids << QStringLiteral("g%1").arg(i);
            sim->printers << printer(uids.last());
        }
        auto store = std::make_unique<DimsStore>();
        auto all = store->fetchAll(uids);
        const auto inFlight = [&] {
            return int(std::count_if(uids.begin(), uids.end(),
                                     [&](const QString& uid) { return store->isInFlight(uid); }));
        };
        const int firstSlice = inFlight();
        QVERIFY2(firstSlice > 0 && firstSlice < uids.size(), qPrintable(QString::number(firstSlice)));
        if (storeGoes) {
            // Destroying the store between slices must still let the task end. The sim then sees
            // exactly as many geometry requests as the first slice started, which shows that no
            // later slice began.
            store.reset();
            run(std::move(all));
            TRY_COMPARE(AgentClient::shared().requestsInFlight(), 0);
            QCOMPARE(sim->count("/__printers/*/dims"), firstSlice);
            return;
        }
        run(std::move(all));
        QCOMPARE(store->byUID().size(), uids.size());
        QCOMPARE(store->offsetByUID().size(), uids.size());
        QCOMPARE(inFlight(), 0);
    }

    void aStoreDestroyedMidFetchDoesNotCrash() {
        auto* store = new DimsStore;
        // Every path is held. A held count of 7 shows that all requests from the fetchAll and the
        // probeAll are parked before the store is deleted. The waiter ends when the store goes,
        // and replies released afterwards reach tasks whose store no longer exists.
        sim->setFault("*", SimFault{SimFault::Kind::Hold});
        auto fetch = store->fetchAll({"p1", "p2"});
        auto probe = store->probeAll("p1");
        TRY_COMPARE(sim->heldCount(), 7);
        auto waiting = store->untilFetchEnded("p1");
        delete store;
        run(std::move(waiting)); // ends with the store
        sim->releaseHeld();
        run(std::move(fetch));
        run(std::move(probe));
    }
};

QTEST_GUILESS_MAIN(TestDimsStore)
#include "tst_dimsstore.moc"
