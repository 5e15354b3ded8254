// Measurements of the agent client against the stand-in agent:
//  1. 3 requests for each of N printers at once, every reply 300 ms late: they should all be in flight
//     together and take about one delay; run twice, the second time after the idle connections of the
//     first have been closed.
//  2. A large log reply from a server that sends ready-made bytes: how long it takes, and the longest
//     stall of the event loop meanwhile (a 2 ms timer's worst gap), which stays small because the body
//     is joined and parsed on worker threads.
//  3. 10,000 GETs started at once: the longest stall while they are started and answered (192 are on
//     the wire at a time, the rest wait in the pool's queue).
//  4. 10 replies that never end, from a stand-in on a thread of its own: the peak memory of the process
//     while the client reads them up to the cap and hangs up.
//
//   build/bench/agentclient/bench_agentclient [printers] [delay-ms] [log-megabytes] [gets] [endless]

#include "AgentClient.h"
#include "AgentSim.h"
#include "RawHttpServer.h"
#include "SimThread.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {
template <class T> QCoro::Task<> discard(QCoro::Task<T> task) {
    co_await std::move(task);
}

// The worst gap between ticks of a 2 ms timer while it runs: how long the event loop was blocked.
struct StallMeter {
    qint64 worst = 0;
    qint64 worstEndedAt = 0; // ms after the meter started
    QElapsedTimer gap, since;
    QTimer ticker;
    StallMeter() {
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            const qint64 g = gap.restart();
            if (g > worst) {
                worst = g;
                worstEndedAt = since.elapsed();
            }
        });
        gap.start();
        since.start();
        ticker.start(2);
    }
};

// A "Vm…:" figure of /proc/self/status in kB: VmHWM is the peak, VmRSS the present.
qint64 memoryKb(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

void resetPeakRss() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int printers = argc > 1 ? std::atoi(argv[1]) : 50;
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : 300;
    const int logMegabytes = argc > 3 ? std::atoi(argv[3]) : 40;
    const int gets = argc > 4 ? std::atoi(argv[4]) : 10000;
    const int endless = argc > 5 ? std::atoi(argv[5]) : 10;

    AgentSim sim;
    sim.setEmptyState();
    sim.addGeneratedPrinters(printers);
    if (!sim.listen(0)) {
        std::fprintf(stderr, "the stand-in agent could not listen\n");
        return 1;
    }
    AgentClient::setBaseForTesting(sim.baseUrl());
    AgentClient& client = AgentClient::shared();
    AgentClient::setPoolIdleTimeForTesting(std::chrono::milliseconds(500));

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
        const int connections = client.connectionsOpen();
        for (auto& task : tasks)
            TestSupport::run(std::move(task), 120000);
        std::printf("round %d: %d requests, each reply %d ms late: %lld ms, %d connections\n", round,
                    int(tasks.size()), delayMs, t.elapsed(), connections);
        const bool closed = QTest::qWaitFor([&] { return client.connectionsOpen() == 0; }, 5000);
        std::printf("  connections after 500 ms without requests: %d%s\n", client.connectionsOpen(),
                    closed ? "" : " (not closed after 5 s)");
    }
    sim.setDelay(std::chrono::milliseconds(0));

    {
        // Many requests at once: only what the pool carries is sent, the rest wait their turn.
        StallMeter meter;
        std::vector<QCoro::Task<>> tasks;
        tasks.reserve(gets);
        t.restart();
        const QString path = QStringLiteral("/__printers/") + sim.printers.first().uid + "/status";
        for (int i = 0; i < gets; ++i)
            tasks.push_back(discard(client.get<PrinterStatusResponse>(path)));
        const qint64 started = t.elapsed();
        for (auto& task : tasks)
            TestSupport::run(std::move(task), 300000);
        std::printf("%d GETs started in %lld ms, all answered in %lld ms; longest event-loop stall %lld ms "
                    "(ended %lld ms in)\n",
                    gets, started, t.elapsed(), meter.worst, meter.worstEndedAt);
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

    const QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\n\r\n" + body;
    for (int round = 1; round <= 3; ++round) {
        RawHttpServer raw(response); // answers one request per connection
        AgentClient::setBaseForTesting(raw.baseUrl());
        StallMeter meter;
        t.restart();
        {
            const ZplLogsResponse logs = TestSupport::run(client.zplLogs(entries), 120000);
            std::printf("log reply of %d entries, %d MB of ZPL: %lld ms", int(logs.entries.size()),
                        logMegabytes, t.elapsed());
        } // the record is let go of here too
        std::printf(", longest event-loop stall %lld ms\n", meter.worst);
    }

    {
        // Replies that never end, from a stand-in that writes as fast as the connections take.
        SimThread agent(
            [](AgentSim& s) { s.setFault(QStringLiteral("/__info"), {SimFault::Kind::Endless}); });
        AgentClient::setBaseForTesting(agent.baseUrl());
        QTest::qWait(100);
        const qint64 before = memoryKb("VmRSS");
        resetPeakRss();
        std::vector<QCoro::Task<>> tasks;
        int tooLarge = 0;
        for (int i = 0; i < endless; ++i)
            tasks.push_back([](int* count) -> QCoro::Task<> {
                try {
                    co_await AgentClient::shared().get<InfoResponse>(QStringLiteral("/__info"));
                } catch (const TransportError& e) {
                    *count += e.kind() == TransportError::Kind::ReplyTooLarge;
                }
            }(&tooLarge));
        t.restart();
        for (auto& task : tasks)
            TestSupport::run(std::move(task), 120000);
        std::printf("%d endless replies: %d refused as too large in %lld ms; peak memory %lld MB "
                    "(%lld MB in use before; cap %lld MB per reply)\n",
                    endless, tooLarge, t.elapsed(), memoryKb("VmHWM") / 1024, before / 1024,
                    AgentClient::maxReplyBytes >> 20);
    }
    return 0;
}
