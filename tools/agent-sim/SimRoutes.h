#pragma once

// The stand-in's inner pieces shared by its source files; not part of its public interface.

#include "AgentSim.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>

struct SimReply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;

    static SimReply json(const QJsonObject& object, int status = 200) {
        return {status, "application/json", QJsonDocument(object).toJson(QJsonDocument::Compact)};
    }
    static SimReply text(int status, const QByteArray& body) {
        return {status, "text/plain; charset=utf-8", body};
    }
};

// The normal answer to a request, computed from (and possibly changing) the stand-in's state.
SimReply simRoute(AgentSim& sim, const SimRequest& request);

// "/__logs/agent" while the stand-in serves generated lines (AgentSim::generatedAgentLines).
SimReply simGeneratedAgentLogs(const AgentSim& sim);

// "HTTP/1.1 <status> <reason>\r\n".
QByteArray simStatusLine(int status);

// The full HTTP/1.1 response bytes for a reply.
QByteArray simResponseBytes(const SimReply& reply);

// "yyyy/MM/dd HH:mm:ss.SSSSSS" in local time, as the agent stamps its log lines.
QString simAgentStamp(const QDateTime& time);
// ISO 8601 in UTC with milliseconds and "Z", as the agent stamps ZPL packets.
QString simIsoStamp(const QDateTime& time);

QJsonObject simPrinterJson(const SimPrinter& printer);
