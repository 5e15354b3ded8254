// Two measurements of the agent client against the stand-in agent:
//  1. 3 requests for each of N printers at once, every reply 300 ms late: with the manager pool they
//     should all be in flight together and take about one delay, not one delay per six requests.
//  2. A large log reply from a server that sends ready-made bytes: how long it takes, and the longest stall
//  of the event loop meanwhile (a
//     10 ms timer's worst gap), which stays small because the JSON is parsed on a worker thread.
//
//   build/bench/agentclient/bench_agentclient [printers] [delay-ms] [log-megabytes]

#include "AgentClient.h"
#include "AgentSim.h"
#include "RawHttpServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {
template <class T> QCoro::Task<> discard(QCoro::Task<T> task) {
    co_await std::move(task);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int printers = argc > 1 ? std::atoi(argv[1]) : 50;
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : 300;
    const int logMegabytes = argc > 3 ? std::atoi(argv[3]) : 40;

    AgentSim sim;
    sim.setEmptyState();
    sim.addGeneratedPrinters(printers);
    if (!sim.listen(0)) {
        std::fprintf(stderr, "the stand-in agent could not listen\n");
        return 1;
    }
    AgentClient::setBaseForTesting(sim.baseUrl());
    AgentClient& client = AgentClient::shared();

    sim.setDelay(std::chrono::milliseconds(delayMs));
    QElapsedTimer t;
    for (int round = 1; round <= 2; ++round) {
        std::vector<QCoro::Task<>> tasks;
        t.start();
        for (const SimPrinter& p : sim.printers) {
            tasks.push_back(
                discard(client.get<DimsResponse>(QStringLiteral("/__printers/") + p.uid + "/dims")));
            tasks.push_back(discard(client.getOffset(p.uid)));
            tasks.push_back(discard(client.printerStatus(p.uid)));
        }
        for (auto& task : tasks)
            TestSupport::run(std::move(task), 120000);
        std::printf("round %d: %d requests, each reply %d ms late: %lld ms, %d managers\n", round,
                    int(tasks.size()), delayMs, t.elapsed(), client.poolInUse());
    }

    // The large reply comes as ready-made bytes, so that only the client's work shows in the stall.
    const int entries = 500;
    const qsizetype each = qsizetype(logMegabytes) * 1024 * 1024 / entries;
    QJsonArray list;
    for (int i = 0; i < entries; ++i)
        list.append(QJsonObject{{"ts", "2025-03-01T10:00:00.000Z"},
                                {"src", "ui"},
                                {"uid", "p"},
                                {"bytes", each},
                                {"zpl", QString(each, QLatin1Char('x'))}});
    const QByteArray body = QJsonDocument(QJsonObject{{"path", "/p"}, {"count", entries}, {"entries", list}})
                                .toJson(QJsonDocument::Compact);
    RawHttpServer raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
    AgentClient::setBaseForTesting(raw.baseUrl());

    qint64 worstGap = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { worstGap = std::max(worstGap, gap.restart()); });
    ticker.start(10);
    t.restart();
    const ZplLogsResponse logs = TestSupport::run(client.zplLogs(entries), 120000);
    std::printf("log reply of %d entries, %d MB of ZPL: %lld ms, longest event-loop stall %lld ms\n",
                int(logs.entries.size()), logMegabytes, t.elapsed(), worstGap);
    return 0;
}
