#pragma once

// The stand-in agent's state made hostile: every text it sends is 500 characters long, with or
// without spaces, with a right-to-left override inside; error bodies run past the display bound.

#include "AgentSim.h"

#include <QJsonObject>

enum class Content { Normal, Spaced, Unbroken };

namespace HostileContent {

// A text of `length` characters made from `seed`: words with spaces, or one unbroken word. A
// right-to-left override sits near its start, as one that would make "elpmaxe" read "example".
inline QString make(Content c, QString seed, int length = 500) {
    if (c == Content::Normal)
        return seed;
    if (c == Content::Unbroken)
        seed.remove(QLatin1Char(' '));
    else
        seed += QLatin1Char(' ');
    QString s = seed.left(3) + QChar(0x202E) + QStringLiteral("elpmaxe") + QChar(0x202C);
    while (s.size() < length)
        s += seed;
    return s.left(length);
}

// An error body the agent answers with: for hostile content, longer than any label may show.
inline QByteArray errorBody(Content c) {
    return make(c, QStringLiteral("printer refused the request"), 3000).toUtf8();
}

inline void apply(AgentSim& sim, Content c) {
    if (c == Content::Normal)
        return;
    const auto h = [c](const QString& s) { return make(c, s); };
    for (SimPrinter& p : sim.printers) {
        p.name = h(p.name);
        p.summary = h(p.summary);
        if (p.manufacturer)
            p.manufacturer = h(*p.manufacturer);
        if (p.provider)
            p.provider = h(*p.provider);
        for (auto* list : {&p.errors, &p.warnings})
            if (*list)
                for (QString& t : **list)
                    t = h(t);
        p.diagnostics = h(p.diagnostics);
    }
    for (SimOrigin& o : sim.origins) {
        o.origin = h(o.origin);
        o.source = h(o.source);
    }
    for (auto it = sim.info.begin(); it != sim.info.end(); ++it)
        it.value() = h(it.value().toString());
    for (SimDemo& d : sim.demos) {
        d.title = h(d.title);
        d.description = h(d.description);
        d.labelSize = h(d.labelSize);
    }
    for (QString& line : sim.agentLog) {
        // The time stamp stays readable ("yyyy/MM/dd HH:mm:ss.SSSSSS "); the message is the agent's.
        const int stamp = line.size() > 27 && line[4] == QLatin1Char('/') ? 27 : 0;
        line = line.left(stamp) + h(line.mid(stamp));
    }
    for (SimZplEntry& e : sim.zplLog) {
        if (e.origin)
            e.origin = h(*e.origin);
        if (e.error)
            e.error = h(*e.error);
    }
    for (SimNetworkPrinter& n : sim.networkPrinters)
        n.name = h(n.name);
}

// `count` scan results, each with its own address, texts made hostile with the rest.
inline QList<SimScanResult> scanResults(Content c, int count) {
    QList<SimScanResult> results;
    for (int i = 0; i < count; ++i) {
        SimScanResult r;
        r.name = make(c, QStringLiteral("Bay Printer %1").arg(i + 1));
        r.host = c == Content::Normal ? QStringLiteral("192.0.2.%1").arg(40 + i)
                                      : make(c, QStringLiteral("printer-%1.example.net").arg(i + 1));
        r.port = 9100 + i % 3;
        r.model = make(c, QStringLiteral("LX-420 Network"));
        if (i % 2 == 0)
            r.firmware = make(c, QStringLiteral("V2.3.%1").arg(i));
        r.source = make(c, i % 2 ? QStringLiteral("port-scan") : QStringLiteral("mdns"));
        results << r;
    }
    return results;
}

} // namespace HostileContent
