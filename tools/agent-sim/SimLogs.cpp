// Large logs for the stand-in: generated ZPL packets, and a huge agent log made up from its number of
// lines and served whatever limit the request asks for.

#include "AgentSim.h"
#include "SimRoutes.h"

#include <QJsonArray>
#include <QMutex>

#include <cstdio>
#include <limits>

namespace {

// Generated lines come one every 50 ms, newest last, and end four hours before they are first made,
// ahead of the default state's own lines. Every twentieth line carries no stamp, as a panic or a
// child process's output would.
QByteArray makeLines(qint64 count) {
    constexpr qint64 step = 50;
    const qint64 end = QDateTime::currentMSecsSinceEpoch() - 4 * 3600 * 1000;
    QByteArray out;
    out.reserve(count * 62);
    qint64 shownSecond = std::numeric_limits<qint64>::min();
    QByteArray secondText;
    char buffer[128];
    for (qint64 i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        if (i % 20 == 19) {
            const int n = std::snprintf(buffer, sizeof buffer, "\"panic: unstamped line %lld\"", qint64(i));
            out.append(buffer, n);
            continue;
        }
        const qint64 msecs = end - (count - 1 - i) * step;
        const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
        if (second != shownSecond) {
            shownSecond = second;
            secondText = QDateTime::fromSecsSinceEpoch(second)
                             .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                             .toLatin1();
        }
        const int n = std::snprintf(buffer, sizeof buffer, "\"%s.%03d%03d job %lld sent to printer-%d ok\"",
                                    secondText.constData(), int(msecs - second * 1000), int(i % 1000),
                                    qint64(i), int(i % 4 + 1));
        out.append(buffer, n);
    }
    return out;
}

// The lines as JSON list items (without the brackets), made once per count for every stand-in of the
// process.
QByteArray generatedLines(qint64 count) {
    static QMutex mutex;
    static qint64 madeCount = 0;
    static QByteArray made;
    QMutexLocker lock(&mutex);
    if (madeCount != count) {
        made = makeLines(count);
        madeCount = count;
    }
    return made;
}

} // namespace

SimReply simGeneratedAgentLogs(const AgentSim& sim) {
    const QByteArray lines = generatedLines(sim.generatedAgentLines);
    const QByteArray listed =
        QJsonDocument(QJsonArray::fromStringList(sim.agentLog)).toJson(QJsonDocument::Compact);
    const QByteArray head =
        QJsonDocument(
            QJsonObject{{"path", sim.agentLogPath}, {"count", sim.generatedAgentLines + sim.agentLog.size()}})
            .toJson(QJsonDocument::Compact);
    QByteArray body;
    body.reserve(head.size() + lines.size() + listed.size() + 16);
    body += QByteArrayView(head).chopped(1);
    body += ",\"entries\":[";
    body += lines;
    if (!sim.agentLog.isEmpty()) {
        body += ',';
        body += QByteArrayView(listed).sliced(1, listed.size() - 2);
    }
    body += "]}";
    return {200, "application/json", body};
}

void AgentSim::addGeneratedZplPackets(int count) {
    const QDateTime start = QDateTime::currentDateTimeUtc().addMSecs(-qint64(count) * 7000);
    const QString big =
        QStringLiteral("^FO50,50^A0N,30,30^FDLine of a long label^FS\n").repeated(16384 / 44 + 1).left(16384);
    const int first = int(zplLog.size());
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        SimZplEntry e;
        e.ts = simIsoStamp(start.addMSecs(qint64(i) * 7000));
        e.src = n % 3 ? QStringLiteral("web") : QStringLiteral("ui");
        e.uid = QStringLiteral("usb:0a00:000%1:SIM100%1").arg(n % 4 + 1);
        if (n % 2)
            e.origin = QStringLiteral("https://shop%1.example.com").arg(n % 5);
        if (n % 10 == 0) {
            e.zpl = big;
            e.bytes = 65536;
            e.truncated = true;
        } else {
            e.zpl = QStringLiteral("^XA\n^FO20,20^A0N,40,40^FDOrder %1^FS\n^XZ").arg(n).repeated(12);
            e.bytes = e.zpl.toUtf8().size();
        }
        if (n % 37 == 0)
            e.error = QStringLiteral("printer reports head open");
        zplLog.append(e);
    }
}
