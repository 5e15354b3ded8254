#include "SimRoutes.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QUrlQuery>

namespace {

const QString printersPrefix = QStringLiteral("/__printers/");
const QString probeSuffix = QStringLiteral("?probe=true");

SimReply notFound(const QByteArray& what = "not found") {
    return SimReply::text(404, what);
}
SimReply badRequest(const QByteArray& why) {
    return SimReply::text(400, why);
}

std::optional<QJsonObject> jsonBody(const SimRequest& request) {
    QJsonParseError error;
    // Anything but well-formed JSON whose top level is an object yields nullopt, including an
    // empty body or an array, so callers treat a missing body and a malformed one alike.
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// A strict JSON integer: 6 yes, 6.5 / "6" / true no.
std::optional<qint64> intMember(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    // toInteger gives 0 for a non-integral double, so 6.5 is compared with 0 and fails, while 6 is
    // compared with 6 and passes; strings and booleans already fail isDouble.
    if (!v.isDouble() || v.toDouble() != double(v.toInteger()))
        return std::nullopt;
    return v.toInteger();
}

QString queryValue(const SimRequest& request, const QString& key) {
    // The value comes back percent-decoded, and a missing key gives an empty string, which is why
    // callers that must tell missing from empty check hasQuery first.
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(key, QUrl::FullyDecoded);
}

bool hasQuery(const SimRequest& request, const QString& key) {
    return QUrlQuery(QString::fromUtf8(request.query)).hasQueryItem(key);
}

void logLine(AgentSim& sim, const QString& message) {
    // Lines take the agent's own stamp format, so lines added here read like the agent's own
    // lines.
    sim.agentLog.append(simAgentStamp(QDateTime::currentDateTime()) + QLatin1Char(' ') + message);
}

QJsonObject statusJson(const SimPrinter& p) {
    QJsonObject o{{"ok", p.ok}, {"state", p.state}, {"summary", p.summary}};
    // errors and warnings are optional; an unset list is left out of the object, while a set but
    // empty one is sent as [].
    if (p.errors)
        o.insert("errors", QJsonArray::fromStringList(*p.errors));
    if (p.warnings)
        o.insert("warnings", QJsonArray::fromStringList(*p.warnings));
    return o;
}

QJsonObject dimsJson(const SimPrinter& p) {
    return {{"dpi", p.dpi}, {"headWidthDots", p.headWidthDots}, {"labelLengthDots", p.labelLengthDots}};
}
QJsonObject qualityJson(const SimPrinter& p) {
    return {{"speed", p.speed}, {"darkness", p.darkness}};
}
QJsonObject offsetJson(const SimPrinter& p) {
    return {{"x_dots", p.xDots}, {"y_dots", p.yDots}};
}

QString networkUid(const QString& host, qint64 port) {
    return QStringLiteral("net:%1:%2").arg(host).arg(port);
}

QJsonObject networkPrintersJson(const AgentSim& sim) {
    QJsonArray list;
    for (const SimNetworkPrinter& n : sim.networkPrinters)
        list.append(QJsonObject{{"name", n.name}, {"host", n.host}, {"port", n.port}});
    return {{"printers", list}};
}

QJsonObject originsJson(const AgentSim& sim) {
    QJsonArray list;
    for (const SimOrigin& o : sim.origins)
        list.append(QJsonObject{{"origin", o.origin}, {"approved_at", o.approvedAt}, {"source", o.source}});
    return {{"origins", list}};
}

QJsonObject zplEntryJson(const SimZplEntry& e) {
    // These five fields are always present; each optional field below appears only when set, so a
    // packet without an origin lacks the key rather than carrying null.
    QJsonObject o{{"ts", e.ts}, {"src", e.src}, {"uid", e.uid}, {"bytes", e.bytes}, {"zpl", e.zpl}};
    if (e.origin)
        o.insert("origin", *e.origin);
    if (e.truncated)
        o.insert("truncated", *e.truncated);
    if (e.error)
        o.insert("error", *e.error);
    if (e.offsetX)
        o.insert("offset_x", *e.offsetX);
    if (e.offsetY)
        o.insert("offset_y", *e.offsetY);
    return o;
}

// The latest `limit` items; a missing limit means all of them.
std::optional<qsizetype> logLimit(const SimRequest& request, qsizetype size) {
    if (!hasQuery(request, QStringLiteral("limit")))
        return 0;
    bool ok = false;
    const qint64 limit = queryValue(request, QStringLiteral("limit")).toLongLong(&ok);
    // A limit that is not a number or is negative yields nullopt, which both log routes turn into
    // a 400 reply.
    if (!ok || limit < 0)
        return std::nullopt;
    // The result is the index of the first entry to send. With 10 entries, limit=3 gives 7
    // (entries 7 to 9), and limit=20 is capped at 10 and gives 0.
    return std::max<qsizetype>(0, size - qsizetype(std::min<qint64>(limit, size)));
}

SimReply zplLogs(AgentSim& sim, const SimRequest& request) {
    const auto first = logLimit(request, sim.zplLog.size());
    if (!first)
        return badRequest("limit must be a non-negative number");
    QJsonArray entries;
    for (qsizetype i = *first; i < sim.zplLog.size(); ++i)
        entries.append(zplEntryJson(sim.zplLog[i]));
    // count reports the entries returned, not the size of the whole log.
    return SimReply::json({{"path", sim.zplLogPath}, {"count", entries.size()}, {"entries", entries}});
}

SimReply agentLogs(AgentSim& sim, const SimRequest& request) {
    // While generated lines are on, the limit query is never read, so the whole generated log plus
    // the listed lines is served and a bad limit gets no 400 here.
    if (sim.generatedAgentLines > 0)
        return simGeneratedAgentLogs(sim);
    const auto first = logLimit(request, sim.agentLog.size());
    if (!first)
        return badRequest("limit must be a non-negative number");
    // mid from the first index keeps the newest lines in their original order.
    const QStringList lines = sim.agentLog.mid(*first);
    QJsonObject o{
        {"path", sim.agentLogPath}, {"count", lines.size()}, {"entries", QJsonArray::fromStringList(lines)}};
    if (lines.isEmpty())
        o.insert("note", QStringLiteral("log file is empty"));
    return SimReply::json(o);
}

SimReply printerRoute(AgentSim& sim, const SimRequest& request, const QString& rest) {
    // "<uid>/<action>"; a uid may itself hold slashes, the action never does.
    const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
    // A slash at index 0 means an empty uid, and no slash means no action, so both are unknown
    // routes. Example: "usb:0a00/1/status" splits into uid "usb:0a00/1" and action "status".
    if (slash <= 0)
        return notFound();
    const QString uid = rest.left(slash);
    QString action = rest.mid(slash + 1);
    bool probe = hasQuery(request, QStringLiteral("probe")) &&
                 queryValue(request, QStringLiteral("probe")) == QLatin1String("true");
    // An action that ends in "?probe=true" also counts as a probe; the suffix is removed so the
    // action still matches below.
    if (action.endsWith(probeSuffix)) {
        action.chop(probeSuffix.size());
        probe = true;
    }
    SimPrinter* p = sim.printer(uid);
    if (!p)
        return notFound("unknown printer: " + uid.toUtf8());
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    // Only a probing GET of dims or quality leaves a log line, and it is written before the reply
    // is chosen.
    if (probe && get && (action == QLatin1String("dims") || action == QLatin1String("quality")))
        logLine(sim, QStringLiteral("probe %1: read %2 from printer").arg(uid, action));
    if (get && action == QLatin1String("status"))
        return SimReply::json(statusJson(*p));
    if (get && action == QLatin1String("dims"))
        return SimReply::json(dimsJson(*p));
    if (get && action == QLatin1String("quality"))
        return SimReply::json(qualityJson(*p));
    if (get && action == QLatin1String("offset"))
        return SimReply::json(offsetJson(*p));
    if (get && action == QLatin1String("diagnostics"))
        return SimReply::text(200, p->diagnostics.toUtf8());
    if (post && action == QLatin1String("calibrate")) {
        // A printer marked to fail calibration answers 500 and logs nothing; success logs the ~JC
        // command and answers 204 with no body.
        if (p->calibrationFails)
            return SimReply::text(500, "calibration failed: no media detected");
        logLine(sim, QStringLiteral("calibrate %1: sent ~JC").arg(uid));
        return {204, {}, {}};
    }
    // quality and offset share one path: a and b name the two required keys, and the ternaries
    // pick which pair of printer fields is overwritten. Both values must be strict integers, and
    // no range is checked, so a negative offset is stored as sent.
    if (post && (action == QLatin1String("quality") || action == QLatin1String("offset"))) {
        const auto body = jsonBody(request);
        const bool quality = action == QLatin1String("quality");
        const QString a = quality ? QStringLiteral("speed") : QStringLiteral("x_dots");
        const QString b = quality ? QStringLiteral("darkness") : QStringLiteral("y_dots");
        const auto va = body ? intMember(*body, a) : std::nullopt;
        const auto vb = body ? intMember(*body, b) : std::nullopt;
        if (!va || !vb)
            return badRequest("body needs integer \"" + a.toUtf8() + "\" and \"" + b.toUtf8() + "\"");
        (quality ? p->speed : p->xDots) = *va;
        (quality ? p->darkness : p->yDots) = *vb;
        // arg(action, uid, a) fills %1 to %3 at once, and the chained args fill %4 to %6 in order,
        // e.g. "offset usb-1: x_dots=5 y_dots=-2".
        logLine(sim, QStringLiteral("%1 %2: %3=%4 %5=%6").arg(action, uid, a).arg(*va).arg(b).arg(*vb));
        return SimReply::json(quality ? qualityJson(*p) : offsetJson(*p));
    }
    return notFound("unknown printer request: " + action.toUtf8());
}

SimReply write(AgentSim& sim, const SimRequest& request) {
    const auto body = jsonBody(request);
    const QJsonObject device = body ? body->value("device").toObject() : QJsonObject();
    const QJsonValue data = body ? body->value("data") : QJsonValue();
    // Both must be strings; a device that is not an object becomes an empty object and fails the
    // uid check. Data of any length is accepted.
    if (!device.value("uid").isString() || !data.isString())
        return badRequest("body needs a \"device\" object with a \"uid\" and a \"data\" text");
    const QString uid = device.value("uid").toString();
    SimZplEntry entry;
    entry.ts = simIsoStamp(QDateTime::currentDateTimeUtc());
    entry.src = QStringLiteral("ui");
    entry.uid = uid;
    entry.zpl = data.toString();
    // bytes counts UTF-8 bytes, not characters, so "×" counts as two.
    entry.bytes = entry.zpl.toUtf8().size();
    // Offsets are recorded only when the uid names a known printer; a write to an unknown uid is
    // still logged and still answered ok.
    if (const SimPrinter* p = sim.printer(uid)) {
        entry.offsetX = p->xDots;
        entry.offsetY = p->yDots;
    }
    sim.zplLog.append(entry);
    logLine(sim, QStringLiteral("write %1: %2 bytes").arg(uid).arg(entry.bytes));
    return {200, "application/json", "{\"ok\":true}"};
}

bool validOrigin(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty() &&
           (url.path().isEmpty() || url.path() == "/") && !url.hasQuery() && !url.hasFragment() &&
           url.userInfo().isEmpty();
}

SimReply originsChange(AgentSim& sim, const SimRequest& request, bool approve) {
    const auto body = jsonBody(request);
    if (!body || !body->value("origin").isString())
        return badRequest("body needs an \"origin\" text");
    QString origin = body->value("origin").toString().trimmed();
    if (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    if (approve && !validOrigin(origin))
        return badRequest("invalid origin: expected scheme://host[:port]");
    const auto same = [&](const SimOrigin& o) { return o.origin == origin; };
    // Revoking skips validation and always logs and answers with the list, even when nothing
    // matched; approving an origin already present changes nothing and logs nothing.
    if (!approve) {
        sim.origins.removeIf(same);
        logLine(sim, QStringLiteral("origin revoked: %1").arg(origin));
    } else if (std::none_of(sim.origins.cbegin(), sim.origins.cend(), same)) {
        sim.origins.append({origin, simIsoStamp(QDateTime::currentDateTimeUtc()), QStringLiteral("manual")});
        logLine(sim, QStringLiteral("origin approved: %1").arg(origin));
    }
    return SimReply::json(originsJson(sim));
}

SimReply autostart(AgentSim& sim, const SimRequest& request) {
    if (request.method == "POST") {
        const auto body = jsonBody(request);
        if (!body || !body->value("enabled").isBool())
            return badRequest("body needs an \"enabled\" flag");
        // The body is checked before the unsupported state, so a bad body gets 400 even where
        // autostart is unsupported; a 409 leaves the state as it was, and a GET only reports it.
        if (sim.autostartState == QLatin1String("unsupported"))
            return SimReply::text(409, "autostart is not supported in this environment");
        sim.autostartState =
            body->value("enabled").toBool() ? QStringLiteral("enabled") : QStringLiteral("disabled");
        logLine(sim, QStringLiteral("autostart %1").arg(sim.autostartState));
    }
    return SimReply::json({{"state", sim.autostartState}});
}

SimReply scan(AgentSim& sim, const SimRequest& request) {
    const QString extra = queryValue(request, QStringLiteral("extra_subnets"));
    const QStringList subnets = extra.isEmpty() ? QStringList() : extra.split(QLatin1Char(','));
    for (const QString& subnet : subnets)
        if (QHostAddress::parseSubnet(subnet.trimmed()).first.isNull())
            return badRequest("invalid subnet: " + subnet.toUtf8());
    QJsonArray list;
    for (const SimScanResult& s : sim.scanResults) {
        QJsonObject o{
            {"name", s.name}, {"host", s.host}, {"port", s.port}, {"model", s.model}, {"source", s.source}};
        if (s.firmware)
            o.insert("firmware", *s.firmware);
        list.append(o);
    }
    logLine(sim, QStringLiteral("network scan: %1 found (extra subnets: %2)")
                     .arg(list.size())
                     .arg(subnets.isEmpty() ? QStringLiteral("none") : subnets.join(QStringLiteral(", "))));
    return SimReply::json({{"printers", list}});
}

SimReply addNetworkPrinter(AgentSim& sim, const SimRequest& request) {
    const auto body = jsonBody(request);
    // A missing or non-object body gets the same message as an empty name or host; a name or host
    // that is not a string becomes empty through toString and fails the check below.
    if (!body)
        return badRequest("name and host must not be empty");
    const QString name = body->value("name").toString().trimmed();
    const QString host = body->value("host").toString().trimmed();
    const std::optional<qint64> port = intMember(*body, QStringLiteral("port"));
    if (name.isEmpty() || host.isEmpty())
        return badRequest("name and host must not be empty");
    if (!port || *port < 1 || *port > 65535)
        return badRequest("port must be between 1 and 65535");
    // The uid depends only on host and port, so adding the same host and port again replaces the
    // earlier entry and renames its printer instead of adding a second one.
    const QString uid = networkUid(host, *port);
    sim.networkPrinters.removeIf(
        [&](const SimNetworkPrinter& n) { return networkUid(n.host, n.port) == uid; });
    sim.networkPrinters.append({name, host, *port});
    if (SimPrinter* existing = sim.printer(uid)) {
        existing->name = name;
    } else {
        SimPrinter p;
        p.uid = uid;
        p.name = name;
        p.connection = QStringLiteral("network");
        p.summary = QStringLiteral("Ready");
        // This diagnostics text is what the printer's diagnostics route returns; the printer's
        // other fields keep SimPrinter's defaults.
        p.diagnostics = QStringLiteral("Network printer %1\nHost: %2\nPort: %3\n").arg(name, host).arg(*port);
        sim.printers.append(p);
    }
    logLine(sim, QStringLiteral("network printer added: %1 (%2)").arg(name, uid));
    return SimReply::json(networkPrintersJson(sim));
}

SimReply removeNetworkPrinter(AgentSim& sim, const QString& uid) {
    const auto match = [&](const SimNetworkPrinter& n) { return networkUid(n.host, n.port) == uid; };
    // removeIf returns how many entries went; zero means the uid matched no network printer and
    // nothing is touched. Otherwise the printer with the same uid goes too, so it leaves
    // /available.
    if (!sim.networkPrinters.removeIf(match))
        return notFound("no such network printer: " + uid.toUtf8());
    sim.printers.removeIf([&](const SimPrinter& p) { return p.uid == uid; });
    logLine(sim, QStringLiteral("network printer removed: %1").arg(uid));
    return SimReply::json(networkPrintersJson(sim));
}

SimReply demos(AgentSim& sim) {
    QJsonArray list;
    for (const SimDemo& d : sim.demos)
        list.append(QJsonObject{
            {"id", d.id}, {"title", d.title}, {"description", d.description}, {"labelSize", d.labelSize}});
    return SimReply::json({{"demos", list}});
}

SimReply demo(AgentSim& sim, const SimRequest& request, const QString& id) {
    // Unknown ids are rejected before dpi is read, so a bad id with a bad dpi answers 404.
    if (std::none_of(sim.demos.cbegin(), sim.demos.cend(), [&](const SimDemo& d) { return d.id == id; }))
        return notFound("unknown sample label: " + id.toUtf8());
    qint64 dpi = 203;
    if (hasQuery(request, QStringLiteral("dpi"))) {
        bool ok = false;
        dpi = queryValue(request, QStringLiteral("dpi")).toLongLong(&ok);
        // Without a dpi query 203 is used; a given dpi must parse and lie between 1 and 2400.
        if (!ok || dpi <= 0 || dpi > 2400)
            return badRequest("dpi must be a positive number");
    }
    return SimReply::text(200, AgentSim::demoZpl(id, dpi).toUtf8());
}

} // namespace

QJsonObject simPrinterJson(const SimPrinter& p) {
    // deviceType, uid, name and connection are always present; version, provider and manufacturer
    // only when set.
    QJsonObject o{
        {"deviceType", p.deviceType}, {"uid", p.uid}, {"name", p.name}, {"connection", p.connection}};
    if (p.version)
        o.insert("version", *p.version);
    if (p.provider)
        o.insert("provider", *p.provider);
    if (p.manufacturer)
        o.insert("manufacturer", *p.manufacturer);
    return o;
}

SimReply simRoute(AgentSim& sim, const SimRequest& request) {
    const QString& path = request.decodedPath;
    const QByteArray& m = request.method;
    // The printer prefix is tested before any method, so every method reaches printerRoute, which
    // then checks for GET or POST per action.
    if (path.startsWith(printersPrefix))
        return printerRoute(sim, request, path.mid(printersPrefix.size()));
    if (m == "GET" && path == QLatin1String("/available")) {
        QJsonArray list;
        for (const SimPrinter& p : sim.printers)
            list.append(simPrinterJson(p));
        return SimReply::json({{"printer", list}});
    }
    if (m == "POST" && path == QLatin1String("/write"))
        return write(sim, request);
    if (m == "GET" && path == QLatin1String("/__demos"))
        return demos(sim);
    // mid(9) drops "/__demos/", leaving the sample id, which may be empty.
    if (m == "GET" && path.startsWith(QLatin1String("/__demos/")))
        return demo(sim, request, path.mid(9));
    if (m == "GET" && path == QLatin1String("/__logs/zpl"))
        return zplLogs(sim, request);
    if (m == "GET" && path == QLatin1String("/__logs/agent"))
        return agentLogs(sim, request);
    if (m == "GET" && path == QLatin1String("/__origins"))
        return SimReply::json(originsJson(sim));
    if (m == "POST" &&
        (path == QLatin1String("/__origins/approve") || path == QLatin1String("/__origins/revoke")))
        return originsChange(sim, request, path.endsWith(QLatin1String("approve")));
    if ((m == "GET" || m == "POST") && path == QLatin1String("/__autostart"))
        return autostart(sim, request);
    if (m == "GET" && path == QLatin1String("/__network-printers/scan"))
        return scan(sim, request);
    if (m == "POST" && path == QLatin1String("/__network-printers"))
        return addNetworkPrinter(sim, request);
    // mid(20) drops "/__network-printers/", leaving the network uid, such as "net:host:9100".
    if (m == "DELETE" && path.startsWith(QLatin1String("/__network-printers/")))
        return removeNetworkPrinter(sim, path.mid(20));
    if (m == "GET" && path == QLatin1String("/__info"))
        return SimReply::json(sim.info);
    // The message shows the raw path, not the decoded one used for matching.
    return notFound("not found: " + m + ' ' + request.path);
}

QByteArray simStatusLine(int status) {
    static const QHash<int, QByteArray> reasons{{200, "OK"},
                                                {201, "Created"},
                                                {204, "No Content"},
                                                {400, "Bad Request"},
                                                {401, "Unauthorized"},
                                                {403, "Forbidden"},
                                                {404, "Not Found"},
                                                {409, "Conflict"},
                                                {500, "Internal Server Error"},
                                                {502, "Bad Gateway"},
                                                {503, "Service Unavailable"}};
    // A status missing from the table gets the reason "Status", e.g. 418 becomes "HTTP/1.1 418
    // Status".
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' +
           reasons.value(status, QByteArrayLiteral("Status")) + "\r\n";
}

QByteArray simResponseBytes(const SimReply& reply) {
    QByteArray out = simStatusLine(reply.status);
    // Replies that HTTP forbids a body for carry none, whatever the fault asked for.
    const bool bodyless =
        reply.status == 204 || reply.status == 304 || (reply.status >= 100 && reply.status < 200);
    // Every other reply carries Content-Length, 0 for an empty body, and Content-Type only when
    // one is set.
    if (!bodyless) {
        if (!reply.contentType.isEmpty())
            out += "Content-Type: " + reply.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    }
    out += "\r\n";
    if (!bodyless)
        out += reply.body;
    return out;
}

QString simAgentStamp(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    // Padding the milliseconds with "000" gives six fractional digits, e.g. ".123" becomes
    // ".123000"; converting to local time first keeps the stamp local whatever zone the caller
    // passed.
    return local.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz")) + QStringLiteral("000");
}

QString simIsoStamp(const QDateTime& time) {
    // Converting to UTC first makes the text end in "Z" with three fractional digits, whatever
    // zone the caller passed.
    return time.toUTC().toString(Qt::ISODateWithMs);
}
