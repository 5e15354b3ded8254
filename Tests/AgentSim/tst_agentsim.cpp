// The stand-in agent, driven over real loopback HTTP with a bare QNetworkAccessManager: every route
// answers with the shape the window decodes, and the test controls (faults, held replies, token)
// behave as the other tests rely on.

#include "AgentSim.h"
#include "Wait.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// What a reply left behind once wait() returns. finished is false when the wait timed out; status
// is 0 when no HTTP status arrived.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool finished = false;

    // An empty object when the body is not valid JSON or not a JSON object, so key checks on text
    // replies simply find nothing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// `path` is given decoded, as the window's client gives it ("?" inside it travels as %3F).
QNetworkRequest makeRequest(const QUrl& base, const QString& path, const QString& query = {}) {
    // The decoded path is set on a copy of the base. A "?" inside it is encoded as %3F and stays
    // part of the path instead of starting a query.
    QUrl url(base);
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(query);
    QNetworkRequest request(url);
    // A stalled reply is aborted after ten seconds instead of hanging the test; faultKinds
    // shortens this to 300 ms to provoke the cancel.
    request.setTransferTimeout(10000);
    return request;
}

// Sends any verb through sendCustomRequest, so DELETE and POST share one path. The JSON content
// type is added only when there is a body, so body-less requests carry no Content-Type, as the
// token test checks.
QNetworkReply* send(QNetworkAccessManager& nam, const QByteArray& method, const QNetworkRequest& request,
                    const QByteArray& body = {}) {
    QNetworkRequest r(request);
    if (!body.isEmpty())
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return nam.sendCustomRequest(r, method, body);
}

// Takes ownership and deletes the reply on return. The spy is made only if the reply has not yet
// finished, because a finished() signal already emitted would never reach it. The body is read
// only while the reply is open.
Answer wait(QNetworkReply* reply, int ms = 10000) {
    std::unique_ptr<QNetworkReply> owner(reply);
    if (!reply->isFinished()) {
        QSignalSpy spy(reply, &QNetworkReply::finished);
        spy.wait(ms);
    }
    Answer a;
    a.finished = reply->isFinished();
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.contentType = reply->rawHeader("Content-Type");
    a.error = reply->error();
    if (reply->isOpen())
        a.body = reply->readAll();
    return a;
}

// Only kind and delay are set here, and statusFault() below sets only the status; every other
// fault field keeps its default.
SimFault faultOf(SimFault::Kind kind, std::chrono::milliseconds delay = {}) {
    SimFault fault;
    fault.kind = kind;
    fault.delay = delay;
    return fault;
}

SimFault statusFault(int status) {
    SimFault fault;
    fault.status = status;
    return fault;
}

// Sorted, so they can be compared with the alphabetically ordered expected lists in
// routeShapes_data.
QStringList keys(const QJsonObject& o) {
    QStringList k = o.keys();
    k.sort();
    return k;
}

} // namespace

class TestAgentSim : public QObject {
    Q_OBJECT

    std::unique_ptr<AgentSim> sim;
    QNetworkAccessManager nam;

    Answer call(const QByteArray& method, const QString& path, const QString& query = {},
                const QByteArray& body = {}) {
        return wait(send(nam, method, makeRequest(sim->baseUrl(), path, query), body));
    }

private slots:
    void init() {
        sim = std::make_unique<AgentSim>();
        // Port 0 lets the system choose a free port; a nonzero port() confirms one was bound.
        QVERIFY(sim->listen(0));
        QVERIFY(sim->port() != 0);
    }
    void cleanup() { sim.reset(); }

    // Each row gives method, path, query, body, expected status and the sorted top-level JSON
    // keys. An empty key list means a plain-text reply, or no body at all for 204.
    void routeShapes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("jsonKeys"); // empty: a text reply

        const QString usb = QStringLiteral("/__printers/usb:0a00:0001:SIM1001");
        const QStringList dims{"dpi", "headWidthDots", "labelLengthDots"};
        const QStringList quality{"darkness", "speed"};
        const QStringList offset{"x_dots", "y_dots"};
        const QStringList log{"count", "entries", "path"};
        const QStringList none;
        QTest::newRow("available") << QByteArray("GET") << "/available"
                                   << "" << QByteArray() << 200 << QStringList{"printer"};
        QTest::newRow("status") << QByteArray("GET") << usb + "/status"
                                << "" << QByteArray() << 200 << QStringList{"ok", "state", "summary"};
        QTest::newRow("dims") << QByteArray("GET") << usb + "/dims"
                              << "" << QByteArray() << 200 << dims;
        // The probe flag is accepted both inside the path (sent as %3F) and as a real query, and
        // both answer with the same keys.
        QTest::newRow("dims probe in path") << QByteArray("GET") << usb + "/dims?probe=true"
                                            << "" << QByteArray() << 200 << dims;
        QTest::newRow("dims probe as query") << QByteArray("GET") << usb + "/dims"
                                             << "probe=true" << QByteArray() << 200 << dims;
        QTest::newRow("quality") << QByteArray("GET") << usb + "/quality"
                                 << "" << QByteArray() << 200 << quality;
        QTest::newRow("quality probe") << QByteArray("GET") << usb + "/quality?probe=true"
                                       << "" << QByteArray() << 200 << quality;
        QTest::newRow("set quality") << QByteArray("POST") << usb + "/quality"
                                     << "" << QByteArray(R"({"speed":4,"darkness":22})") << 200 << quality;
        // A quoted number or a fractional value is refused with 400 rather than converted.
        QTest::newRow("set quality, not integers")
            << QByteArray("POST") << usb + "/quality"
            << "" << QByteArray(R"({"speed":"4","darkness":22.5})") << 400 << none;
        QTest::newRow("offset") << QByteArray("GET") << usb + "/offset"
                                << "" << QByteArray() << 200 << offset;
        QTest::newRow("set offset") << QByteArray("POST") << usb + "/offset"
                                    << "" << QByteArray(R"({"x_dots":-5,"y_dots":7})") << 200 << offset;
        QTest::newRow("calibrate") << QByteArray("POST") << usb + "/calibrate"
                                   << "" << QByteArray() << 204 << none;
        // The default state makes calibration of this network printer fail with 500.
        QTest::newRow("calibrate fails")
            << QByteArray("POST") << "/__printers/net:198.51.100.25:9100/calibrate"
            << "" << QByteArray() << 500 << none;
        QTest::newRow("diagnostics") << QByteArray("GET") << usb + "/diagnostics"
                                     << "" << QByteArray() << 200 << none;
        QTest::newRow("unknown printer") << QByteArray("GET") << "/__printers/nobody/status"
                                         << "" << QByteArray() << 404 << none;
        QTest::newRow("write")
            << QByteArray("POST") << "/write"
            << ""
            << QByteArray(
                   R"({"device":{"deviceType":"printer","uid":"u","name":"n","connection":"usb"},"data":"^XA^XZ"})")
            << 200 << QStringList{"ok"};
        QTest::newRow("write without data") << QByteArray("POST") << "/write"
                                            << "" << QByteArray(R"({"device":{}})") << 400 << none;
        QTest::newRow("demos") << QByteArray("GET") << "/__demos"
                               << "" << QByteArray() << 200 << QStringList{"demos"};
        // The demo route answers with ZPL text, so this row expects no JSON keys.
        QTest::newRow("demo zpl") << QByteArray("GET") << "/__demos/shipping"
                                  << "dpi=300" << QByteArray() << 200 << none;
        QTest::newRow("unknown demo") << QByteArray("GET") << "/__demos/none"
                                      << "dpi=300" << QByteArray() << 404 << none;
        QTest::newRow("zpl log") << QByteArray("GET") << "/__logs/zpl"
                                 << "limit=500" << QByteArray() << 200 << log;
        QTest::newRow("agent log") << QByteArray("GET") << "/__logs/agent"
                                   << "limit=1000" << QByteArray() << 200 << log;
        QTest::newRow("origins") << QByteArray("GET") << "/__origins"
                                 << "" << QByteArray() << 200 << QStringList{"origins"};
        QTest::newRow("approve") << QByteArray("POST") << "/__origins/approve"
                                 << "" << QByteArray("{\"origin\":\"https://new.example.com\"}") << 200
                                 << QStringList{"origins"};
        QTest::newRow("approve bad origin")
            << QByteArray("POST") << "/__origins/approve"
            << "" << QByteArray(R"({"origin":"not an origin"})") << 400 << none;
        QTest::newRow("revoke") << QByteArray("POST") << "/__origins/revoke"
                                << "" << QByteArray("{\"origin\":\"http://localhost:3000\"}") << 200
                                << QStringList{"origins"};
        QTest::newRow("autostart") << QByteArray("GET") << "/__autostart"
                                   << "" << QByteArray() << 200 << QStringList{"state"};
        QTest::newRow("set autostart")
            << QByteArray("POST") << "/__autostart"
            << "" << QByteArray(R"({"enabled":false})") << 200 << QStringList{"state"};
        // extra_subnets takes a comma-separated list of CIDR ranges; a value that is not one is
        // refused with 400.
        QTest::newRow("scan") << QByteArray("GET") << "/__network-printers/scan"
                              << "extra_subnets=192.0.2.0/24,198.51.100.0/24" << QByteArray() << 200
                              << QStringList{"printers"};
        QTest::newRow("scan, bad subnet") << QByteArray("GET") << "/__network-printers/scan"
                                          << "extra_subnets=nonsense" << QByteArray() << 400 << none;
        QTest::newRow("add network printer")
            << QByteArray("POST") << "/__network-printers"
            << "" << QByteArray(R"({"name":"Lab","host":"192.0.2.50","port":9100})") << 200
            << QStringList{"printers"};
        QTest::newRow("add network printer, bad port")
            << QByteArray("POST") << "/__network-printers"
            << "" << QByteArray(R"({"name":"Lab","host":"192.0.2.50","port":0})") << 400 << none;
        // This printer exists in the default state, so removing it succeeds, while an unknown one
        // is 404.
        QTest::newRow("remove network printer")
            << QByteArray("DELETE") << "/__network-printers/net:192.0.2.10:9100"
            << "" << QByteArray() << 200 << QStringList{"printers"};
        QTest::newRow("remove unknown network printer")
            << QByteArray("DELETE") << "/__network-printers/net:192.0.2.1:1"
            << "" << QByteArray() << 404 << none;
        QTest::newRow("info") << QByteArray("GET") << "/__info"
                              << "" << QByteArray() << 200
                              << QStringList{"agentVersion", "arch", "hostname", "kernel",
                                             "machineId",    "os",   "osPretty"};
        QTest::newRow("unknown path") << QByteArray("GET") << "/nothing-here"
                                      << "" << QByteArray() << 404 << none;
        // A known path with the wrong method answers 404, the same as an unknown path.
        QTest::newRow("wrong method") << QByteArray("DELETE") << "/available"
                                      << "" << QByteArray() << 404 << none;
    }

    // JSON rows must carry a JSON content type and exactly the listed keys. Other rows, except 204
    // whose body is not checked, must be non-empty plain text, and a failure (300 and above) must
    // stay under 200 bytes.
    void routeShapes() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, jsonKeys);

        const Answer a = call(method, path, query, body);
        QVERIFY(a.finished);
        QCOMPARE(a.status, status);
        if (!jsonKeys.isEmpty()) {
            QVERIFY2(a.contentType.startsWith("application/json"), a.contentType);
            QCOMPARE(keys(a.json()), jsonKeys);
        } else if (status != 204) {
            // Failures and text replies: a short plain text, never empty.
            QVERIFY2(a.contentType.startsWith("text/plain"), a.contentType);
            QVERIFY(!a.body.isEmpty());
            if (status >= 300)
                QVERIFY(a.body.size() < 200);
        }
    }

    // The default state offers every value the screens tell apart.
    void defaultStateCoversEveryCase() {
        // The sets are compared exactly, so a value added to or dropped from the default state
        // fails the test.
        QSet<QString> connections, states, sources, scanSources;
        for (const SimPrinter& p : sim->printers) {
            connections << p.connection;
            states << p.state;
        }
        for (const SimOrigin& o : sim->origins)
            sources << o.source;
        for (const SimScanResult& s : sim->scanResults)
            scanSources << s.source;
        QCOMPARE(connections, (QSet<QString>{"usb", "network", "bluetooth"}));
        QCOMPARE(states, (QSet<QString>{"ready", "warning", "error", "offline"}));
        QCOMPARE(sources, (QSet<QString>{"prompt", "cli", "env", "manual"}));
        QVERIFY(scanSources.contains("mdns") && scanSources.size() >= 2);
        QVERIFY(sim->demos.size() >= 3);

        // The date is written with slashes and the time has six fractional digits; at least three
        // log lines must begin this way, followed by a non-space.
        const QRegularExpression stamp(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{6} \S)");
        QVERIFY(std::count_if(sim->agentLog.cbegin(), sim->agentLog.cend(),
                              [&](const QString& l) { return stamp.match(l).hasMatch(); }) >= 3);
        for (const SimZplEntry& e : sim->zplLog)
            QVERIFY2(QDateTime::fromString(e.ts, Qt::ISODateWithMs).isValid(), qPrintable(e.ts));

        // This network printer reports the error state with a non-empty errors list.
        const QJsonObject status = call("GET", "/__printers/net:192.0.2.10:9100/status").json();
        QCOMPARE(status.value("state").toString(), "error");
        QVERIFY(!status.value("errors").toArray().isEmpty());
    }

    void probeArrivesEncodedInsidePath() {
        const Answer a = call("GET", "/__printers/usb:0a00:0001:SIM1001/dims?probe=true");
        QCOMPARE(a.status, 200);
        // The recorded path is the raw one with %3F, while decodedPath holds the "?" and the query
        // stays empty. count() takes a pattern on the decoded path: the probe request counts once
        // against the pattern ending in "dims?probe=true" and not at all against the one ending in
        // "dims".
        const SimRequest r = sim->requests().constLast();
        QCOMPARE(r.path, QByteArray("/__printers/usb:0a00:0001:SIM1001/dims%3Fprobe=true"));
        QCOMPARE(r.decodedPath, "/__printers/usb:0a00:0001:SIM1001/dims?probe=true");
        QVERIFY(r.query.isEmpty());
        QVERIFY(sim->agentLog.constLast().contains("probe usb:0a00:0001:SIM1001: read dims"));
        QCOMPARE(sim->count("/__printers/*/dims?probe=true"), 1);
        QCOMPARE(sim->count("/__printers/*/dims"), 0);
    }

    void settingsChangesAreKept() {
        const QString p = "/__printers/usb:0a00:0001:SIM1001";
        QCOMPARE(call("POST", p + "/offset", {}, R"({"x_dots":-5,"y_dots":7})").status, 200);
        QCOMPARE(call("GET", p + "/offset").json(), (QJsonObject{{"x_dots", -5}, {"y_dots", 7}}));
        QCOMPARE(call("POST", p + "/quality", {}, R"({"speed":3,"darkness":25})").json(),
                 (QJsonObject{{"speed", 3}, {"darkness", 25}}));
        QCOMPARE(sim->printer("usb:0a00:0001:SIM1001")->darkness, 25);
        QCOMPARE(call("POST", "/__autostart", {}, R"({"enabled":false})").json().value("state").toString(),
                 "disabled");
        QCOMPARE(call("GET", "/__autostart").json().value("state").toString(), "disabled");
    }

    void writeIsLogged() {
        // The data holds 13 characters, one of them "é", which takes two bytes in UTF-8, so the
        // logged size is 14.
        const QByteArray body =
            R"({"device":{"deviceType":"printer","uid":"usb:0a00:0002:SIM1002","name":"Packing Station","connection":"usb"},"data":"^XA^FDé^FS^XZ"})";
        QCOMPARE(call("POST", "/write", {}, body).status, 200);
        const SimZplEntry e = sim->zplLog.constLast();
        QCOMPARE(e.uid, "usb:0a00:0002:SIM1002");
        QCOMPARE(e.zpl, QString::fromUtf8("^XA^FDé^FS^XZ"));
        QCOMPARE(e.bytes, 14); // UTF-8 bytes, not characters
        // The log timestamp is UTC ISO 8601 with milliseconds and a trailing Z. The agent log line
        // ends with the uid and the byte count.
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)").match(e.ts).hasMatch());
        QVERIFY(QRegularExpression(
                    R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{6} write usb:0a00:0002:SIM1002: 14 bytes$)")
                    .match(sim->agentLog.constLast())
                    .hasMatch());

        // With limit=1 only the latest entry comes back, and it is the write just made.
        const QJsonArray latest = call("GET", "/__logs/zpl", "limit=1").json().value("entries").toArray();
        QCOMPARE(latest.size(), 1);
        QCOMPARE(latest[0].toObject().value("zpl").toString(), e.zpl);
    }

    // The agent log is replaced outright. limit=2 yields the last two entries in their order, and
    // a limit above the size gives a count of 4. limit=0 yields no entries, and a non-number is
    // refused with 400.
    void logLimitGivesTheLatest() {
        sim->agentLog = {"a", "b", "c", "d"};
        QCOMPARE(call("GET", "/__logs/agent", "limit=2").json().value("entries").toArray(),
                 (QJsonArray{"c", "d"}));
        QCOMPARE(call("GET", "/__logs/agent", "limit=10").json().value("count").toInt(), 4);
        QCOMPARE(call("GET", "/__logs/agent", "limit=0").json().value("entries").toArray().size(), 0);
        QCOMPARE(call("GET", "/__logs/agent", "limit=x").status, 400);
    }

    void demoDependsOnDpi() {
        const Answer low = call("GET", "/__demos/shipping", "dpi=203");
        const Answer high = call("GET", "/__demos/shipping", "dpi=600");
        // Each body equals demoZpl() for its dpi, so the two resolutions give different text. A
        // negative dpi is refused, and every demo starts with ^XA at 203 dpi.
        QCOMPARE(low.body, AgentSim::demoZpl("shipping", 203).toUtf8());
        QCOMPARE(high.body, AgentSim::demoZpl("shipping", 600).toUtf8());
        QVERIFY(low.body != high.body);
        QVERIFY(high.body.contains("^PW2400"));
        QCOMPARE(call("GET", "/__demos/shipping", "dpi=-3").status, 400);
        for (const SimDemo& d : sim->demos)
            QVERIFY2(AgentSim::demoZpl(d.id, 203).startsWith("^XA"), qPrintable(d.id));
    }

    // The added printer appears in the returned list with its port and, under the uid
    // net:host:port, in /available as a network connection with a working status route. After
    // deletion it is gone, and a second delete is a plain-text 404.
    void networkPrinterAddAndRemove() {
        const Answer added =
            call("POST", "/__network-printers", {}, R"({"name":"Lab","host":"192.0.2.50","port":6101})");
        QCOMPARE(added.status, 200);
        QVERIFY(added.json()
                    .value("printers")
                    .toArray()
                    .contains(QJsonObject{{"name", "Lab"}, {"host", "192.0.2.50"}, {"port", 6101}}));
        const auto listed = [&] {
            for (const QJsonValue& v : call("GET", "/available").json().value("printer").toArray())
                if (v.toObject().value("uid") == "net:192.0.2.50:6101")
                    return v.toObject();
            return QJsonObject();
        };
        QCOMPARE(listed().value("connection").toString(), "network");
        QCOMPARE(call("GET", "/__printers/net:192.0.2.50:6101/status").status, 200);

        QCOMPARE(call("DELETE", "/__network-printers/net:192.0.2.50:6101").status, 200);
        QVERIFY(listed().isEmpty());
        const Answer again = call("DELETE", "/__network-printers/net:192.0.2.50:6101");
        QCOMPARE(again.status, 404);
        QVERIFY(again.contentType.startsWith("text/plain"));
    }

    void originsChange() {
        // Collects the origin strings from a reply's origins array, in order.
        const auto origins = [](const Answer& a) {
            QStringList list;
            for (const QJsonValue& v : a.json().value("origins").toArray())
                list << v.toObject().value("origin").toString();
            return list;
        };
        const Answer approved =
            call("POST", "/__origins/approve", {}, "{\"origin\":\"https://new.example.com\"}");
        QVERIFY(origins(approved).contains("https://new.example.com"));
        // The newly approved origin is the last entry, with source "manual" and an approved_at
        // that parses as ISO 8601 with milliseconds.
        const QJsonObject entry = approved.json().value("origins").toArray().last().toObject();
        QCOMPARE(entry.value("source").toString(), "manual");
        QVERIFY(QDateTime::fromString(entry.value("approved_at").toString(), Qt::ISODateWithMs).isValid());
        // Approving twice keeps one entry.
        const QByteArray body = "{\"origin\":\"https://new.example.com\"}";
        QCOMPARE(origins(call("POST", "/__origins/approve", {}, body)).count("https://new.example.com"), 1);
        QVERIFY(!origins(call("POST", "/__origins/revoke", {}, body)).contains("https://new.example.com"));
        // An ftp scheme, an origin with a path, an empty string, a number, and a body that is not
        // JSON are each refused with 400.
        for (const char* bad :
             {"{\"origin\":\"ftp://x.example.com\"}", "{\"origin\":\"https://x.example.com/path\"}",
              R"({"origin":""})", R"({"origin":5})", "not json"})
            QCOMPARE(call("POST", "/__origins/approve", {}, bad).status, 400);
    }

    void token() {
        // Once a token is set, a request without it gets 401 with this exact text, and a value one
        // character short is refused too.
        sim->setToken(QStringLiteral("s3cret"));
        const Answer none = call("GET", "/available");
        QCOMPARE(none.status, 401);
        QCOMPARE(none.body, QByteArray("missing or wrong token"));

        QNetworkRequest wrong = makeRequest(sim->baseUrl(), "/available");
        wrong.setRawHeader("X-Velm-UI-Token", "s3cre");
        QCOMPARE(wait(nam.get(wrong)).status, 401);

        QNetworkRequest right = makeRequest(sim->baseUrl(), "/available");
        right.setRawHeader("X-Velm-First", "1");
        right.setRawHeader("X-Velm-UI-Token", "s3cret");
        QCOMPARE(wait(nam.get(right)).status, 200);

        // Header lookup ignores case. The recorded header list keeps the order in which the
        // headers were set, so X-Velm-First comes before the token. Setting std::nullopt drops the
        // token check again.
        const SimRequest r = sim->requests().constLast();
        QCOMPARE(r.header("x-velm-ui-token"), QByteArray("s3cret"));
        QVERIFY(!r.hasHeader("Content-Type"));
        QList<QByteArray> names;
        for (const auto& h : r.headers)
            names << h.first.toLower();
        QVERIFY(names.indexOf("x-velm-first") >= 0);
        QVERIFY(names.indexOf("x-velm-first") < names.indexOf("x-velm-ui-token"));

        sim->setToken(std::nullopt);
        QCOMPARE(call("GET", "/available").status, 200);
    }

    // The fault's status and body must pass through unchanged, including a non-UTF-8 body, an
    // empty 299, an 8 MiB body, and JSON that looks like a valid offset record.
    void statusFaults_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500 text") << 500 << QByteArray("agent exploded");
        QTest::newRow("404 not UTF-8") << 404 << QByteArray("\xff\xfe\xc3(bad");
        QTest::newRow("299 empty") << 299 << QByteArray();
        QTest::newRow("300") << 300 << QByteArray("multiple");
        QTest::newRow("200 large") << 200 << QByteArray(8 * 1024 * 1024, 'x');
        QTest::newRow("200 JSON holding a record") << 200 << QByteArray(R"({"x_dots":1,"y_dots":2})");
    }

    void statusFaults() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        SimFault fault;
        fault.status = status;
        fault.body = body;
        sim->setFault("/__printers/*/offset", fault);
        const Answer a = call("GET", "/__printers/usb:0a00:0001:SIM1001/offset");
        QCOMPARE(a.status, status);
        // The sizes are compared before the bytes, so a mismatch on the large body reports lengths
        // rather than megabytes of data.
        QCOMPARE(a.body.size(), body.size());
        QCOMPARE(a.body, body);
        // Other paths keep their normal answer.
        QCOMPARE(call("GET", "/__printers/usb:0a00:0001:SIM1001/dims").status, 200);
    }

    void faultKinds() {
        SimFault garbage = faultOf(SimFault::Kind::Garbage);
        // With remaining set to 1 the garbage answer is given once: its 200 body fails to parse as
        // JSON, and the next call gets the normal reply.
        garbage.remaining = 1;
        sim->setFault("/available", garbage);
        const Answer g = call("GET", "/available");
        QCOMPARE(g.status, 200);
        QJsonParseError error;
        QJsonDocument::fromJson(g.body, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
        QCOMPARE(call("GET", "/available").json().keys(), QStringList{"printer"}); // remaining used up

        const SimFault delay = faultOf(SimFault::Kind::Delay, 300ms);
        sim->setFault("/__info", delay);
        // The request is recorded at once, while its reply stays unfinished until the delay has
        // passed.
        QNetworkReply* slow = send(nam, "GET", makeRequest(sim->baseUrl(), "/__info"));
        TRY_COMPARE(sim->count("/__info"), 1);
        QVERIFY(!slow->isFinished());
        QCOMPARE(wait(slow).status, 200);

        // Later faults win; "*" matches across slashes.
        const SimFault first = statusFault(502);
        const SimFault second = statusFault(503);
        sim->setFault("*", first);
        sim->setFault("/__printers/*", second);
        QCOMPARE(call("GET", "/__printers/a/b/status").status, 503);
        QCOMPARE(call("GET", "/__origins").status, 502);
        sim->clearFaults();
        QCOMPARE(call("GET", "/__origins").status, 200);

        SimFault never = faultOf(SimFault::Kind::Never);
        sim->setFault("/__autostart", never);
        // Under the Never fault no answer is sent, so the 300 ms transfer timeout cancels the
        // reply with OperationCanceledError.
        QNetworkRequest r = makeRequest(sim->baseUrl(), "/__autostart");
        r.setTransferTimeout(300);
        const Answer n = wait(nam.get(r));
        QVERIFY(n.finished);
        QCOMPARE(n.error, QNetworkReply::OperationCanceledError);
    }

    // Both held requests are answered from the state at release time, so clearing the origins
    // first yields an empty list. A 503 fault set while a third request is held decides its reply.
    // A dropped connection ends with an error, and the count of four requests shows the client did
    // not retry.
    void heldReplies() {
        SimFault hold = faultOf(SimFault::Kind::Hold);
        sim->setFault("/__origins", hold);
        QNetworkReply* first = nam.get(makeRequest(sim->baseUrl(), "/__origins"));
        QNetworkReply* second = nam.get(makeRequest(sim->baseUrl(), "/__origins"));
        TRY_COMPARE(sim->heldCount(), 2);
        QVERIFY(!first->isFinished());

        // The state at release time decides the reply.
        sim->origins.clear();
        sim->releaseHeld();
        QCOMPARE(sim->heldCount(), 0);
        QCOMPARE(wait(first).json(), (QJsonObject{{"origins", QJsonArray()}}));
        QCOMPARE(wait(second).status, 200);

        // A status fault set meanwhile decides the released reply.
        QNetworkReply* third = nam.get(makeRequest(sim->baseUrl(), "/__origins"));
        TRY_COMPARE(sim->heldCount(), 1);
        const SimFault failure = statusFault(503);
        sim->setFault("/__origins", failure);
        sim->releaseHeld();
        QCOMPARE(wait(third).status, 503);

        // A dropped connection fails the request (no silent retry that would be held again).
        sim->clearFaults();
        sim->setFault("/__origins", hold);
        QNetworkReply* dropped = nam.get(makeRequest(sim->baseUrl(), "/__origins"));
        TRY_COMPARE(sim->heldCount(), 1);
        sim->dropHeld();
        const Answer d = wait(dropped);
        QVERIFY(d.finished);
        QVERIFY(d.error != QNetworkReply::NoError);
        QCOMPARE(sim->count("/__origins"), 4);
    }

    // The client hangs up while its reply is held (or delayed): the late answer goes nowhere.
    void lateAnswerAfterHangUp() {
        SimFault hold = faultOf(SimFault::Kind::Hold);
        sim->setFault("/__info", hold);
        const SimFault delay = faultOf(SimFault::Kind::Delay, 100ms);
        sim->setFault("/available", delay);

        QNetworkReply* held = nam.get(makeRequest(sim->baseUrl(), "/__info"));
        QNetworkReply* delayed = nam.get(makeRequest(sim->baseUrl(), "/available"));
        TRY_COMPARE(sim->heldCount(), 1);
        TRY_COMPARE(sim->count("/available"), 1);
        held->abort();
        delayed->abort();
        delete held;
        delete delayed;
        // This answer comes after the same delay, started later: the aborted one's timer has run.
        QCOMPARE(call("GET", "/available").status, 200);
        // Releasing a reply whose client has gone must not crash; once the faults are cleared,
        // /__info answers normally.
        sim->releaseHeld();

        sim->clearFaults();
        QCOMPARE(call("GET", "/__info").status, 200);
    }

    // Destroying the stand-in with requests still unanswered closes them without a crash.
    void destroyWithPendingRequests() {
        SimFault hold = faultOf(SimFault::Kind::Hold);
        sim->setFault("/__info", hold);
        SimFault never = faultOf(SimFault::Kind::Never);
        sim->setFault("/available", never);
        sim->setDelay(200ms);
        QNetworkReply* held = nam.get(makeRequest(sim->baseUrl(), "/__info"));
        QNetworkReply* silent = nam.get(makeRequest(sim->baseUrl(), "/available"));
        QNetworkReply* slow = nam.get(makeRequest(sim->baseUrl(), "/__origins"));
        TRY_COMPARE(sim->requests().size(), 3);
        sim.reset();
        for (QNetworkReply* r : {held, silent, slow}) {
            const Answer a = wait(r);
            QVERIFY(a.finished);
            QVERIFY(a.error != QNetworkReply::NoError);
        }
    }

    // The empty state lists no printers. 500 generated printers all get distinct uids, and a
    // generated uid works on the per-printer routes.
    void generatedPrinters() {
        sim->setEmptyState();
        QCOMPARE(call("GET", "/available").json().value("printer").toArray().size(), 0);
        sim->addGeneratedPrinters(500);
        const QJsonArray list = call("GET", "/available").json().value("printer").toArray();
        QCOMPARE(list.size(), 500);
        QSet<QString> uids;
        for (const QJsonValue& v : list)
            uids << v.toObject().value("uid").toString();
        QCOMPARE(uids.size(), 500);
        QCOMPARE(call("GET", "/__printers/" + list[7].toObject().value("uid").toString() + "/dims").status,
                 200);
    }

    void requestSignalAndRecording() {
        // requestReceived is emitted once per request and carries the SimRequest in a QVariant.
        // The recorded query is kept raw, and clearRequests() empties the record.
        QSignalSpy spy(sim.get(), &AgentSim::requestReceived);
        call("POST", "/__printers/usb:0a00:0001:SIM1001/calibrate");
        QCOMPARE(spy.count(), 1);
        const SimRequest r = spy.at(0).at(0).value<SimRequest>();
        QCOMPARE(r.method, QByteArray("POST"));
        QVERIFY(r.body.isEmpty());
        call("GET", "/__network-printers/scan", "extra_subnets=192.0.2.0/24,198.51.100.0/24");
        QCOMPARE(sim->requests().constLast().query, QByteArray("extra_subnets=192.0.2.0/24,198.51.100.0/24"));
        sim->clearRequests();
        QVERIFY(sim->requests().isEmpty());
    }

    void program() {
        // HOME points at a temporary directory, so the token file the program writes lands there
        // and not in the real home.
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        process.setProcessEnvironment(env);
        process.start(AGENT_SIM_PROGRAM, {"--port", "0", "--token", "tok-123", "--fail", "/__info=503:busy",
                                          "--printers", "40"});
        QVERIFY(process.waitForStarted());
        // The first stdout line announces the bound address, from which the port is captured.
        TRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        const QRegularExpressionMatch m =
            QRegularExpression("^listening on http://127\\.0\\.0\\.1:(\\d+)$").match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(m.captured(1)));

        QFile token(home.filePath(".velmora/ui-token"));
        QVERIFY(token.open(QIODevice::ReadOnly));
        // The program writes the token given with --token into .velmora/ui-token under HOME.
        QCOMPARE(token.readAll().trimmed(), QByteArray("tok-123"));

        QCOMPARE(wait(nam.get(makeRequest(base, "/available"))).status, 401);
        QNetworkRequest r = makeRequest(base, "/available");
        r.setRawHeader("X-Velm-UI-Token", "tok-123");
        // The program is started with --printers 40, and /available is expected to list 46
        // printers.
        QCOMPARE(wait(nam.get(r)).json().value("printer").toArray().size(), 46);
        // The same request, token header included, is pointed at /__info, where --fail set the
        // reply to 503 with the body "busy".
        r.setUrl(base.resolved(QUrl("/__info")));
        const Answer info = wait(nam.get(r));
        QCOMPARE(info.status, 503);
        QCOMPARE(info.body, QByteArray("busy"));

        process.kill();
        process.waitForFinished();
    }
};

// No GUI, but QCoreApplication provides the event loop the network replies need.
QTEST_GUILESS_MAIN(TestAgentSim)
#include "tst_agentsim.moc"
