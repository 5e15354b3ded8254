// How long fetchAll and probeAllBatch take over 50 printers when every reply of the agent takes
// 300 ms. With all requests in parallel each should take about one delay, not one per printer.
//
//   build/bench/dims/bench_dims [printers] [delay-ms]

#include "AgentClient.h"
#include "AgentSim.h"
#include "DimsStore.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int printers = argc > 1 ? std::atoi(argv[1]) : 50;
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : 300;

    AgentSim sim;
    sim.setEmptyState();
    sim.addGeneratedPrinters(printers);
    sim.setDelay(std::chrono::milliseconds(delayMs));
    if (!sim.listen(0)) {
        std::fprintf(stderr, "the stand-in agent could not listen\n");
        return 1;
    }
    AgentClient::setBaseForTesting(sim.baseUrl());

    QStringList uids;
    for (const SimPrinter& p : sim.printers)
        uids << p.uid;

    DimsStore store;
    QElapsedTimer t;
    t.start();
    TestSupport::run(store.fetchAll(uids), 120000);
    const qint64 fetchMs = t.elapsed();

    t.restart();
    TestSupport::run(store.probeAllBatch(uids), 120000);
    const qint64 probeMs = t.elapsed();

    std::printf("printers: %d, delay per reply: %d ms, requests: %d\n", int(uids.size()), delayMs,
                int(sim.requests().size()));
    std::printf("fetchAll:      %lld ms (geometry %d, offset %d cached)\n", fetchMs,
                int(store.byUID().size()), int(store.offsetByUID().size()));
    std::printf("probeAllBatch: %lld ms (quality %d cached)\n", probeMs, int(store.qualityByUID().size()));
    return 0;
}
