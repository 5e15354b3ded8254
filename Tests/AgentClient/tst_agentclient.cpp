// The client against the stand-in agent over real loopback HTTP: the form of every request, the
// token, status checks, bad replies, transport failures, the reply cap and parallel requests.

#include "AgentClient.h"
#include "AgentSim.h"
#include "ClosedPort.h"
#include "RawHttpServer.h"
#include "SimThread.h"
#include "TestSupport.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <vector>

using namespace std::chrono_literals;
using TestSupport::run;
using TestSupport::thrown;

namespace {

AgentClient& client() {
    return AgentClient::shared();
}

template <class T> QCoro::Task<> discard(QCoro::Task<T> task) {
    co_await std::move(task);
}

using Call = std::function<QCoro::Task<>()>;

// What one call ended in, in words a row can match against.
QString outcome(const std::function<QCoro::Task<QString>()>& call) {
    try {
        return QStringLiteral("ok ") + run(call());
    } catch (const AgentClientError& e) {
        return QStringLiteral("AgentClientError %1: ").arg(e.code()) + e.localizedDescription();
    } catch (const DecodingError& e) {
        return QStringLiteral("DecodingError: ") + e.localizedDescription();
    } catch (const TransportError& e) {
        return QStringLiteral("TransportError: ") + e.localizedDescription();
    }
}

template <class T> QCoro::Task<QString> done(QCoro::Task<T> task) {
    co_await std::move(task);
    co_return QString();
}

QCoro::Task<QString> offsetText(QCoro::Task<OffsetResponse> task) {
    const OffsetResponse o = co_await std::move(task);
    co_return QStringLiteral("%1,%2").arg(o.xDots).arg(o.yDots);
}

// Runs `task` and notes in words how it ended, for a test that watches it while it waits.
QCoro::Task<> settle(QCoro::Task<QString> task, std::optional<QString>* out) {
    try {
        *out = QStringLiteral("ok ") + co_await std::move(task);
    } catch (const AgentError& e) {
        *out = e.localizedDescription();
    }
}

QCoro::Task<QString> quoted(QCoro::Task<QString> task) {
    const QString text = co_await std::move(task);
    co_return QLatin1Char('"') + text + QLatin1Char('"');
}

const QHash<QString, std::function<QCoro::Task<QString>()>> operations{
    {"available", [] { return done(client().get<AvailableResponse>("/available")); }},
    {"dims", [] { return done(client().get<DimsResponse>("/__printers/p1/dims")); }},
    {"status", [] { return done(client().printerStatus("p1")); }},
    {"getOffset", [] { return offsetText(client().getOffset("p1")); }},
    {"setQuality", [] { return done(client().setQuality("p1", 4, 22)); }},
    {"remove", [] { return done(client().removeNetworkPrinter("net:10.0.0.5:9100")); }},
    {"calibrate", [] { return done(client().calibrate("p1")); }},
    {"write",
     [] {
         return done(client().write("^XA^XZ", PrinterDTO{"printer", "p1", "Desk", "usb", {}, {}, {}}));
     }},
    {"demo", [] { return quoted(client().demoZPL("d1", 203)); }},
    {"diagnostics", [] { return quoted(client().printerDiagnostics("p1")); }},
};

SimPrinter simPrinter(const QString& uid) {
    SimPrinter p;
    p.uid = uid;
    p.name = uid;
    p.connection = QStringLiteral("usb");
    p.diagnostics = QStringLiteral("report of ") + uid;
    return p;
}

SimFault status(int code, const QByteArray& body, const QByteArray& type = "application/json") {
    SimFault f;
    f.kind = SimFault::Kind::Status;
    f.status = code;
    f.body = body;
    f.contentType = type;
    return f;
}

qsizetype headerIndex(const SimRequest& r, const QByteArray& name) {
    for (qsizetype i = 0; i < r.headers.size(); ++i)
        if (r.headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

class TestAgentClient : public QObject {
    Q_OBJECT

    AgentSim* sim = nullptr;

private slots:
    void init() {
        sim = new AgentSim(this);
        QVERIFY(sim->listen(0));
        sim->setEmptyState();
        sim->printers = {simPrinter("p1"), simPrinter("...")};
        sim->demos = {{"d1", "Shipping", "A shipping label", "4x6 in"}};
        sim->networkPrinters = {{"Bay", "10.0.0.5", 9100}};
        sim->origins = {{"https://shop.example", "2025-03-01T10:00:00Z", "user"}};
        AgentClient::setBaseForTesting(sim->baseUrl());
        AgentClient::setTokenForTesting(std::nullopt);
        AgentClient::setTimeoutsForTesting(0ms, 0ms, 0ms);
        AgentClient::setReplyLimitForTesting(0);
        AgentClient::setConnectionLimitForTesting(0);
        AgentClient::setPoolIdleTimeForTesting(0ms);
    }
    // Whatever way a request ended, the client has let go of its reply.
    void cleanup() {
        TRY_COMPARE(client().requestsInFlight(), 0);
        delete sim;
        sim = nullptr;
    }

    void theFixedBase() { QCOMPARE(QUrl(QStringLiteral("http://127.0.0.1:9100")).port(), 9100); }

    void requestForms_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path"); // as received, percent-encoding kept
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body"); // JSON, or empty for no body and no Content-Type

        auto& c = client();
        const auto row = [](const char* name, Call call, const char* method, const char* path,
                            const char* query, const QByteArray& body = {}) {
            QTest::newRow(name) << call << QByteArray(method) << QByteArray(path) << QByteArray(query)
                                << body;
        };
        row(
            "printerStatus", [&c] { return discard(c.printerStatus("p1")); }, "GET", "/__printers/p1/status",
            "");
        row(
            "zplLogs", [&c] { return discard(c.zplLogs(500)); }, "GET", "/__logs/zpl", "limit=500");
        row(
            "agentLogs", [&c] { return discard(c.agentLogs(1000)); }, "GET", "/__logs/agent", "limit=1000");
        row(
            "demoZPL", [&c] { return discard(c.demoZPL("d1", 300)); }, "GET", "/__demos/d1", "dpi=300");
        row(
            "calibrate", [&c] { return c.calibrate("p1"); }, "POST", "/__printers/p1/calibrate", "");
        row(
            "setQuality", [&c] { return discard(c.setQuality("p1", 4, 22)); }, "POST",
            "/__printers/p1/quality", "", R"({"speed":4,"darkness":22})");
        row(
            "getOffset", [&c] { return discard(c.getOffset("p1")); }, "GET", "/__printers/p1/offset", "");
        row(
            "setOffset", [&c] { return discard(c.setOffset("p1", -8, 12)); }, "POST", "/__printers/p1/offset",
            "", R"({"x_dots":-8,"y_dots":12})");
        row(
            "scan, no subnets", [&c] { return discard(c.scanNetworkPrinters({})); }, "GET",
            "/__network-printers/scan", "");
        row(
            "scan, two subnets",
            [&c] {
                return discard(c.scanNetworkPrinters({"10.1.0.0/24", "192.168.5.0/24"}));
            },
            "GET", "/__network-printers/scan", "extra_subnets=10.1.0.0/24,192.168.5.0/24");
        row(
            "removeNetworkPrinter", [&c] { return discard(c.removeNetworkPrinter("net:10.0.0.5:9100")); },
            "DELETE", "/__network-printers/net:10.0.0.5:9100", "");
        row(
            "printerDiagnostics", [&c] { return discard(c.printerDiagnostics("p1")); }, "GET",
            "/__printers/p1/diagnostics", "");
        row(
            "write",
            [&c] {
                return c.write("^XA^FDhi^FS^XZ", PrinterDTO{"printer", "p1", "Desk", "usb", {}, {}, {}});
            },
            "POST", "/write", "",
            R"({"device":{"deviceType":"printer","uid":"p1","name":"Desk","connection":"usb"},"data":"^XA^FDhi^FS^XZ"})");
        row(
            "approveOrigin", [&c] { return discard(c.approveOrigin("https://new.example")); }, "POST",
            "/__origins/approve", "", QJsonDocument(QJsonObject{{"origin", "https://new.example"}}).toJson());
        row(
            "revokeOrigin", [&c] { return discard(c.revokeOrigin("https://shop.example")); }, "POST",
            "/__origins/revoke", "", QJsonDocument(QJsonObject{{"origin", "https://shop.example"}}).toJson());
        row(
            "get with a probe: ? travels inside the path",
            [&c] { return discard(c.get<DimsResponse>("/__printers/p1/dims?probe=true")); }, "GET",
            "/__printers/p1/dims%3Fprobe=true", "");
        row(
            "postJSON of a record",
            [&c] {
                return discard(c.postJSON<NetworkPrintersResponse>(
                    "/__network-printers", NetworkPrinterAddBody{"Dock", "10.0.0.9", 9100}.toJson()));
            },
            "POST", "/__network-printers", "", R"({"name":"Dock","host":"10.0.0.9","port":9100})");
        row(
            "a uid of three dots is a plain segment", [&c] { return discard(c.printerStatus("...")); }, "GET",
            "/__printers/.../status", "");
    }
    void requestForms() {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);

        AgentClient::setTokenForTesting(QStringLiteral("tok-1"));
        run(call());
        QCOMPARE(sim->requests().size(), 1);
        const SimRequest r = sim->requests().constFirst();
        QCOMPARE(r.method, method);
        QCOMPARE(r.path, path);
        QCOMPARE(r.query, query);
        QCOMPARE(r.header("X-Velm-UI-Token"), QByteArray("tok-1"));
        // Asked for as it is: nothing compressed can inflate past the reply cap.
        QCOMPARE(r.header("Accept-Encoding"), QByteArray("identity"));
        if (body.isEmpty()) {
            QVERIFY(r.body.isEmpty());
            QVERIFY(!r.hasHeader("Content-Type"));
        } else {
            QCOMPARE(QJsonDocument::fromJson(r.body).object(), QJsonDocument::fromJson(body).object());
            QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
            QVERIFY(headerIndex(r, "Content-Type") < headerIndex(r, "X-Velm-UI-Token"));
        }
    }

    void withoutTokenNoHeaderIsSent() {
        run(client().setQuality("p1", 1, 2));
        run(client().printerStatus("p1"));
        for (const SimRequest& r : sim->requests())
            QVERIFY(!r.hasHeader("X-Velm-UI-Token"));

        sim->setToken(QStringLiteral("secret"));
        AgentClient::setTokenForTesting(QStringLiteral("secret"));
        QCOMPARE(run(client().printerStatus("p1")).state, QStringLiteral("ready"));
    }

    void tokenFile_data() {
        QTest::addColumn<QByteArray>("content"); // "<dir>": the token path is a folder; "<none>": no file
        QTest::addColumn<QString>("token");      // empty: no token
        QTest::newRow("missing") << QByteArray("<none>") << QString();
        QTest::newRow("blank") << QByteArray(" \n\t \r\n") << QString();
        QTest::newRow("empty") << QByteArray("") << QString();
        QTest::newRow("trailing newline") << QByteArray("abc123\n") << QStringLiteral("abc123");
        QTest::newRow("white space around") << QByteArray("\t  abc 123 \r\n\n") << QStringLiteral("abc 123");
        QTest::newRow("UTF-8") << QByteArray("t\xc3\xb6ken") << QStringLiteral("töken");
        QTest::newRow("not UTF-8") << QByteArray("abc\xff\xfe") << QString();
        QTest::newRow("unreadable: a folder") << QByteArray("<dir>") << QString();
        QTest::newRow("a line break inside") << QByteArray("abc\ndef") << QString();
        QTest::newRow("far too large") << QByteArray(100 * 1024, 'a') << QString();
    }
    void tokenFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, token);
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(".velmora"));
        const QString path = home.path() + "/.velmora/ui-token";
        if (content == "<dir>") {
            QVERIFY(QDir().mkdir(path));
        } else if (content != "<none>") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const std::optional<QString> got = AgentClient::readToken(home.path());
        QCOMPARE(got.has_value(), !token.isEmpty());
        if (got)
            QCOMPARE(*got, token);
    }

    void tokenFileWithoutPermission() {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(".velmora"));
        QFile f(home.path() + "/.velmora/ui-token");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("secret");
        f.close();
        f.setPermissions({});
        if (QFile(f.fileName()).open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
        QVERIFY(!AgentClient::readToken(home.path()));
    }

    // The status check: 200…299 pass on the checked paths, everything else fails with the status and
    // the body as UTF-8 text.
    void statusCheck_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QByteArray quality = R"({"speed":3,"darkness":18})";
        QTest::newRow("200") << 200 << quality << "ok ";
        QTest::newRow("299") << 299 << quality << "ok ";
        // 1xx replies carry no body; the client takes the status as it is and rejects it.
        QTest::newRow("199") << 199 << quality << "AgentClientError 199: HTTP 199: ";
        QTest::newRow("300") << 300 << quality << "AgentClientError 300: HTTP 300: {\"speed\"";
        // Qt files 400 under its protocol errors; it is still the agent's answer, not a lost connection.
        QTest::newRow("400 short text")
            << 400 << QByteArray("invalid origin") << "AgentClientError 400: HTTP 400: invalid origin";
        QTest::newRow("500 short text") << 500 << QByteArray("calibration failed")
                                        << "AgentClientError 500: HTTP 500: calibration failed";
        QTest::newRow("404 not UTF-8")
            << 404 << QByteArray("\xff\xfe\xfd") << "AgentClientError 404: HTTP 404: ";
    }
    void statusCheck() {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        sim->setFault("/__printers/p1/quality", status(code, body));
        const QString got = outcome(operations.value("setQuality"));
        if (expected.endsWith(": "))
            QCOMPARE(got, expected); // nothing after ": " when the body is not UTF-8
        else
            QVERIFY2(got.startsWith(expected), qPrintable(got));
    }

    // Whatever status the agent answers with, the reply is its answer, a redirection's too (none is
    // followed): checked paths report "HTTP N: body", the plain GET decodes the body.
    void everyErrorStatusIsAnAnswer_data() {
        QTest::addColumn<int>("code");
        for (int code :
             {301, 302, 307, 308, 401, 403, 404, 405, 407, 409, 410, 413, 416, 418, 500, 501, 502, 503, 504})
            QTest::addRow("%d", code) << code;
    }
    void everyErrorStatusIsAnAnswer() {
        QFETCH(int, code);
        sim->setFault("/__printers/p1/quality", status(code, "agent says no", "text/plain"));
        QCOMPARE(outcome(operations.value("setQuality")),
                 QStringLiteral("AgentClientError %1: HTTP %1: agent says no").arg(code));
        sim->setFault("/__printers/p1/offset", status(code, R"({"x_dots":3,"y_dots":-4})"));
        QCOMPARE(outcome(operations.value("getOffset")), QStringLiteral("ok 3,-4"));
    }

    void badReplies_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // what the outcome starts with
        const auto row = [](const char* name, const char* op, const char* pattern, int code,
                            const QByteArray& body, const char* expected) {
            QTest::newRow(name) << QString(op) << QString(pattern) << code << body
                                << QString::fromUtf8(expected);
        };
        row("not JSON", "available", "/available", 200, "<html>oops",
            "DecodingError: Couldn't read the agent's reply: AvailableResponse is not JSON");
        row("empty body", "available", "/available", 200, "",
            "DecodingError: Couldn't read the agent's reply: AvailableResponse is not JSON: the reply is "
            "empty");
        row("wrong type", "available", "/available", 200, R"({"printer":"p1"})",
            "DecodingError: Couldn't read the agent's reply: AvailableResponse.printer is not a list");
        row("null required member", "dims", "/__printers/p1/dims", 200,
            R"({"dpi":null,"headWidthDots":1,"labelLengthDots":2})",
            "DecodingError: Couldn't read the agent's reply: DimsResponse.dpi is null");
        row("invalid UTF-8 inside a JSON string", "status", "/__printers/p1/status", 200,
            "{\"ok\":true,\"state\":\"re\xff\xfe\",\"summary\":\"s\"}",
            "DecodingError: Couldn't read the agent's reply: PrinterStatusResponse is not JSON");
        row("extra member", "status", "/__printers/p1/status", 200,
            R"({"ok":true,"state":"ready","summary":"s","newer":{"a":[1]}})", "ok");
        row("get with 401 text: the decoder's error", "available", "/available", 401, "missing token",
            "DecodingError: Couldn't read the agent's reply: AvailableResponse is not JSON");
        row("get with 500 and the record: success", "getOffset", "/__printers/p1/offset", 500,
            R"({"x_dots":3,"y_dots":-4})", "ok 3,-4");
        row("checked path with 404 JSON", "remove", "/__network-printers/*", 404, R"({"printers":[]})",
            "AgentClientError 404: HTTP 404: {\"printers\":[]}");
        row("calibrate 204", "calibrate", "/__printers/p1/calibrate", 204, "", "ok");
        row("calibrate 200 with any body", "calibrate", "/__printers/p1/calibrate", 200, "<not json>", "ok");
        row("calibrate 500", "calibrate", "/__printers/p1/calibrate", 500, "no media",
            "AgentClientError 500: HTTP 500: no media");
        row("write 204", "write", "/write", 204, "", "ok");
        row("write 299", "write", "/write", 299, "", "ok");
        row("write 300", "write", "/write", 300, "", "AgentClientError 300: HTTP 300: ");
        row("sample ZPL not UTF-8", "demo", "/__demos/d1", 200, "^XA\xff^XZ", "ok \"\"");
        row("sample ZPL", "demo", "/__demos/d1", 200, "^XA^FD\xc3\xa9^XZ", "ok \"^XA^FDé^XZ\"");
        row("diagnostics not UTF-8", "diagnostics", "/__printers/p1/diagnostics", 200, "\xc3", "ok \"\"");
        row("diagnostics 503", "diagnostics", "/__printers/p1/diagnostics", 503, "busy",
            "AgentClientError 503: HTTP 503: busy");
    }
    void badReplies() {
        QFETCH(QString, operation);
        QFETCH(QString, pattern);
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        sim->setFault(pattern, status(code, body));
        const QString got = outcome(operations.value(operation));
        QVERIFY2(got.startsWith(expected), qPrintable(got));
    }

    void notJsonFromTheStandIn() {
        sim->setFault("/__demos", SimFault{SimFault::Kind::Garbage});
        const auto e = thrown<DecodingError>(client().get<DemosResponse>("/__demos"));
        QVERIFY(e);
        QCOMPARE(e->record(), QStringLiteral("DemosResponse"));
    }

    void connectionRefused() {
        AgentClient::setBaseForTesting(TestSupport::closedPortBase());
        const auto e = thrown<TransportError>(client().get<InfoResponse>("/__info"));
        QVERIFY(e);
        QCOMPARE(e->kind(), TransportError::Kind::ConnectionRefused);
        QCOMPARE(e->localizedDescription(), QStringLiteral("Connection refused"));
    }

    // A reply that never comes ends after the request's own time-out; the diagnostics report has its own.
    void timeOuts_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("requestMs");
        QTest::addColumn<int>("diagnosticsMs");
        QTest::newRow("ordinary request") << "getOffset" << 300 << 60000;
        QTest::newRow("checked request") << "setQuality" << 300 << 60000;
        QTest::newRow("diagnostics report") << "diagnostics" << 60000 << 300;
    }
    void timeOuts() {
        QFETCH(QString, operation);
        QFETCH(int, requestMs);
        QFETCH(int, diagnosticsMs);
        sim->setFault("*", SimFault{SimFault::Kind::Never});
        AgentClient::setTimeoutsForTesting(60s, std::chrono::milliseconds(requestMs),
                                           std::chrono::milliseconds(diagnosticsMs));
        QCOMPARE(outcome(operations.value(operation)),
                 QStringLiteral("TransportError: The request timed out."));
    }

    // A reply that keeps coming a byte at a time is never silent for long, yet it ends after twice the
    // time-out in all (the diagnostics report after twice its own).
    void slowDripTimesOut_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("requestMs");
        QTest::addColumn<int>("diagnosticsMs");
        QTest::newRow("plain GET") << "getOffset"
                                   << "/__printers/p1/offset" << 300 << 60000;
        QTest::newRow("checked request") << "setQuality"
                                         << "/__printers/p1/quality" << 300 << 60000;
        QTest::newRow("diagnostics report") << "diagnostics"
                                            << "/__printers/p1/diagnostics" << 60000 << 300;
    }
    void slowDripTimesOut() {
        QFETCH(QString, operation);
        QFETCH(QString, pattern);
        QFETCH(int, requestMs);
        QFETCH(int, diagnosticsMs);
        SimFault drip{SimFault::Kind::Drip};
        drip.delay = 100ms; // well inside the time-out, so that silence alone never ends it
        sim->setFault(pattern, drip);
        AgentClient::setTimeoutsForTesting(60s, std::chrono::milliseconds(requestMs),
                                           std::chrono::milliseconds(diagnosticsMs));
        QCOMPARE(outcome(operations.value(operation)),
                 QStringLiteral("TransportError: The request timed out."));
        TRY_COMPARE(sim->hangUps(), 1);
    }

    void timeOutKind() {
        sim->setFault("*", SimFault{SimFault::Kind::Never});
        AgentClient::setTimeoutsForTesting(0ms, 200ms, 0ms);
        const auto e = thrown<TransportError>(client().printerStatus("p1"));
        QVERIFY(e);
        QCOMPARE(e->kind(), TransportError::Kind::TimedOut);
    }

    void theAgentHangsUp() {
        sim->setFault("/available", SimFault{SimFault::Kind::Hold});
        auto task = client().get<AvailableResponse>("/available");
        TRY_COMPARE(sim->heldCount(), 1);
        sim->dropHeld();
        const auto e = thrown<TransportError>(std::move(task));
        QVERIFY(e);
        QVERIFY(!e->localizedDescription().isEmpty());
    }

    // A body over the cap is never read whole: announced by its length, or found while downloading.
    void replyTooLarge_data() {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<qint64>("limit"); // 0: the real cap
        QTest::addColumn<QString>("expected");
        QTest::newRow("announced length over the real cap")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                          "68719476736\r\n\r\n{")
            << qint64(0) << "The agent's reply is larger than 64 MB and was not read.";
        QTest::newRow("no length, streams past the cap")
            << (QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[") +
                QByteArray(8192, ' '))
            << qint64(4096) << "The agent's reply is larger than 4 KB and was not read.";
    }
    void replyTooLarge() {
        QFETCH(QByteArray, response);
        QFETCH(qint64, limit);
        QFETCH(QString, expected);
        RawHttpServer raw(response); // keeps the connection open: only aborting ends the request
        AgentClient::setBaseForTesting(raw.baseUrl());
        AgentClient::setReplyLimitForTesting(limit);
        const auto e = thrown<TransportError>(client().zplLogs(500));
        QVERIFY(e);
        QCOMPARE(e->kind(), TransportError::Kind::ReplyTooLarge);
        QCOMPARE(e->localizedDescription(), expected);
    }

    // A query mark goes out only with query items: a scan without extra subnets asks the bare path.
    void queryMarkOnlyWithItems_data() {
        QTest::addColumn<QStringList>("subnets");
        QTest::addColumn<QByteArray>("requestLine");
        QTest::newRow("no subnets") << QStringList() << QByteArray("GET /__network-printers/scan HTTP/1.1");
        QTest::newRow("one subnet") << QStringList{"10.1.0.0/24"}
                                    << QByteArray(
                                           "GET /__network-printers/scan?extra_subnets=10.1.0.0/24 HTTP/1.1");
    }
    void queryMarkOnlyWithItems() {
        QFETCH(QStringList, subnets);
        RawHttpServer raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n\r\n"
                          "{\"printers\":[]}");
        AgentClient::setBaseForTesting(raw.baseUrl());
        QVERIFY(run(client().scanNetworkPrinters(subnets)).printers.isEmpty());
        QTEST(raw.requestLine(), "requestLine");
    }

    void replyTooLargeFromTheStandIn() {
        AgentClient::setReplyLimitForTesting(64 * 1024);
        sim->zplLog = {SimZplEntry{"t", "ui", "p1", {}, 200000, QString(200000, 'Z'), {}, {}, {}, {}}};
        QCOMPARE(outcome([] { return done(client().zplLogs(500)); }),
                 QStringLiteral("TransportError: The agent's reply is larger than 64 KB and was not read."));
    }

    // The cap holds while the body arrives, however it is framed: the client stops reading and hangs
    // up as soon as more than the cap has come, so the agent (on a thread of its own, writing as fast as
    // the connection takes) never gets far past it: what it got out is the cap, the client's read-ahead
    // and what the kernel's socket buffers hold.
    void endlessReplies_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("size");
        QTest::newRow("chunked, never ends") << int(SimFault::Kind::Endless) << qint64(0);
        QTest::newRow("no length, never ends") << int(SimFault::Kind::Unframed) << qint64(-1);
        QTest::newRow("no length, ends past the cap") << int(SimFault::Kind::Unframed) << qint64(300 << 20);
    }
    void endlessReplies() {
        QFETCH(int, kind);
        QFETCH(qint64, size);
        const qint64 cap = 1 << 20;
        AgentClient::setReplyLimitForTesting(cap);
        SimThread agent([&](AgentSim& s) {
            SimFault fault{SimFault::Kind(kind)};
            fault.size = size;
            s.setFault("/__info", fault);
        });
        AgentClient::setBaseForTesting(agent.baseUrl());
        // A busy window: the GUI thread is away for a while just as the reply starts, as while it lays
        // out a long list; meanwhile nothing may pile up for it.
        connect(agent.sim(), &AgentSim::requestReceived, this, [] { QThread::msleep(300); });
        QCOMPARE(outcome([] { return done(client().get<InfoResponse>("/__info")); }),
                 QStringLiteral("TransportError: The agent's reply is larger than 1 MB and was not read."));
        TRY_COMPARE(agent.read<int>([](AgentSim& s) { return s.hangUps(); }), 1);
        const qint64 sent = agent.read<qint64>([](AgentSim& s) { return s.streamedBytes(); });
        QVERIFY2(sent < cap + (64 << 20), qPrintable(QStringLiteral("%1 bytes sent").arg(sent)));
    }

    // Every reply is counted as it arrives, whatever its status: a 401 or 407 that never ends is cut
    // at the cap on the plain GET (which decodes a body of any status) and at what the error shows on
    // a checked path; either way the client hangs up, and the agent gets out little more than that.
    void everyStatusIsCountedAsItArrives_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected"); // what the outcome starts with
        for (int status : {401, 407}) {
            QTest::addRow("%d, plain GET", status)
                << status << "getOffset"
                << "TransportError: The agent's reply is larger than 1 MB and was not read.";
            QTest::addRow("%d, checked", status)
                << status << "setQuality"
                << QStringLiteral("AgentClientError %1: HTTP %1: no entry no entry").arg(status);
        }
    }
    void everyStatusIsCountedAsItArrives() {
        QFETCH(int, status);
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        AgentClient::setReplyLimitForTesting(1 << 20);
        SimThread agent([&](AgentSim& s) {
            SimFault fault{SimFault::Kind::HugeError};
            fault.status = status;
            fault.body = "no entry ";
            fault.size = -1;
            s.setFault("/__printers/p1/*", fault);
        });
        AgentClient::setBaseForTesting(agent.baseUrl());
        const QString got = outcome(operations.value(operation));
        QVERIFY2(got.startsWith(expected), qPrintable(got.left(200)));
        TRY_COMPARE(agent.read<int>([](AgentSim& s) { return s.hangUps(); }), 1);
        const qint64 sent = agent.read<qint64>([](AgentSim& s) { return s.streamedBytes(); });
        QVERIFY2(sent < 64 << 20, qPrintable(QStringLiteral("%1 bytes sent").arg(sent)));
    }

    // Replies are bounded together too, at four times the cap: when the replies being read hold more
    // than that, the one that holds the most fails as too large, until the rest fit. Six replies of
    // 0.9 MB (the cap is 1 MB) whose last byte is held back: two fail, and four complete once it comes.
    void allRepliesTogetherAreBounded() {
        AgentClient::setReplyLimitForTesting(1 << 20);
        const QByteArray body = "{\"origins\":[]" + QByteArray(900000, ' ') + "}";
        RawHttpServer raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body.chopped(1));
        AgentClient::setBaseForTesting(raw.baseUrl());
        std::vector<std::optional<QString>> outcomes(6);
        std::vector<QCoro::Task<>> tasks;
        for (auto& out : outcomes)
            tasks.push_back(settle(done(client().get<OriginsResponse>("/__origins")), &out));
        const auto ended = [&] {
            return std::count_if(outcomes.begin(), outcomes.end(), [](auto& o) { return o.has_value(); });
        };
        TRY_COMPARE(ended(), 2);
        raw.writeToAll("}");
        TRY_COMPARE(ended(), 6);
        QStringList got;
        for (const auto& out : outcomes)
            got << *out;
        got.sort();
        const QString tooLarge = QStringLiteral("The agent's reply is larger than 1 MB and was not read.");
        QCOMPARE(got, (QStringList{tooLarge, tooLarge, "ok ", "ok ", "ok ", "ok "}));
    }

    // Only reply bytes count toward those bounds: memory the window uses for its own work (a report it
    // shows, a long log it holds) never ends a request that waits for its reply.
    void theWindowsOwnMemoryEndsNoRequest() {
        AgentClient::setReplyLimitForTesting(1 << 20);
        sim->setFault("/__printers/p1/offset", SimFault{SimFault::Kind::Hold});
        std::optional<QString> got;
        auto task = settle(offsetText(client().getOffset("p1")), &got);
        TRY_COMPARE(sim->heldCount(), 1);
        {
            const QByteArray own(320 << 20, 'x'); // written, so resident
            QVERIFY2(!TestSupport::waitFor([&] { return got.has_value(); }, 500),
                     qPrintable(got.value_or("")));
        }
        sim->clearFaults();
        sim->releaseHeld();
        TRY_VERIFY(got);
        QCOMPARE(*got, QStringLiteral("ok 0,0"));
    }

    // The agent is asked for replies as they are ("identity"); one that comes compressed anyway ends
    // at its headers with a clear error, before any of it is read or inflated.
    void compressedRepliesAreRefused_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        const QByteArray origins = R"({"origins":[]})";
        const QByteArray deflated = qCompress(origins).mid(4); // without Qt's length in front
        QTest::newRow("deflate") << QByteArray("Content-Encoding: deflate\r\nContent-Length: " +
                                               QByteArray::number(deflated.size()))
                                 << deflated;
        QTest::newRow("gzip, never ending")
            << QByteArray("Content-Encoding: gzip\r\nTransfer-Encoding: chunked")
            << QByteArray("4000\r\n") + QByteArray(0x4000, '\0');
        QTest::newRow("a compressing transfer coding") << QByteArray("Transfer-Encoding: gzip, chunked")
                                                       << QByteArray("4000\r\n") + QByteArray(0x4000, '\0');
    }
    void compressedRepliesAreRefused() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        RawHttpServer raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + head + "\r\n\r\n" + body);
        AgentClient::setBaseForTesting(raw.baseUrl());
        QCOMPARE(outcome([] { return done(client().get<OriginsResponse>("/__origins")); }),
                 QStringLiteral("TransportError: The agent's reply is compressed and was not read."));
    }

    // A body ended by closing the connection is read whole.
    void unframedReply() {
        SimFault fault{SimFault::Kind::Unframed};
        sim->setFault("/__origins", fault);
        QCOMPARE(run(client().get<OriginsResponse>("/__origins")).origins.size(), 1);
    }

    // An error body of any length costs at most what the error keeps of it: the client hangs up once it
    // has that much, and the text ends in "…".
    void hugeErrorBody() {
        SimFault fault{SimFault::Kind::HugeError};
        fault.status = 500;
        fault.body = "the agent is very unhappy. ";
        fault.size = 60 << 20;
        sim->setFault("/__printers/p1/quality", fault);
        const auto e = thrown<AgentClientError>(client().setQuality("p1", 4, 22));
        QVERIFY(e);
        QCOMPARE(e->code(), 500);
        const QString text = e->localizedDescription();
        QVERIFY2(text.startsWith("HTTP 500: the agent is very unhappy. the agent"),
                 qPrintable(text.left(80)));
        QVERIFY(text.endsWith(QStringLiteral("…")));
        QCOMPARE(text.size(), QStringLiteral("HTTP 500: ").size() + AgentClientError::maxBodyBytes + 1);
        TRY_COMPARE(sim->hangUps(), 1);
        QVERIFY(sim->streamedBytes() < 16 << 20);
    }

    // Bodies above a megabyte are parsed on a worker thread; the result is the same.
    void largeReplyDecodes() {
        const QString zpl = QStringLiteral("^XA") + QString(3 * 1024 * 1024, 'x') + QStringLiteral("^XZ");
        sim->zplLog = {SimZplEntry{"t1", "ui", "p1", {}, zpl.size(), zpl, true, {}, 1, 2}};
        const ZplLogsResponse logs = run(client().zplLogs(500));
        QCOMPARE(logs.entries.size(), 1);
        QCOMPARE(logs.entries[0].zpl, zpl);
        QCOMPARE(logs.entries[0].truncated, std::optional<bool>(true));
    }

    // "." and ".." would be dropped by the URL code and so address another endpoint: never sent.
    void dotSegmentsAreRefused_data() {
        QTest::addColumn<Call>("call");
        auto& c = client();
        QTest::newRow("status of ..") << Call([&c] { return discard(c.printerStatus("..")); });
        QTest::newRow("offset of .") << Call([&c] { return discard(c.getOffset(".")); });
        QTest::newRow("calibrate a/../b") << Call([&c] { return c.calibrate("a/../b"); });
        QTest::newRow("remove ..") << Call([&c] { return discard(c.removeNetworkPrinter("..")); });
        QTest::newRow("sample .") << Call([&c] { return discard(c.demoZPL(".", 203)); });
    }
    void dotSegmentsAreRefused() {
        QFETCH(Call, call);
        const auto e = thrown<TransportError>(call());
        QVERIFY(e);
        QCOMPARE(e->kind(), TransportError::Kind::InvalidRequest);
        QVERIFY2(e->localizedDescription().contains("“.” or “..”"), qPrintable(e->localizedDescription()));
        // A request that went out anyway is counted until its reply has come, and it has reached the
        // agent by then.
        TRY_COMPARE(AgentClient::shared().requestsInFlight(), 0);
        QVERIFY(sim->requests().isEmpty());
    }

    // 50 printers × 3 requests are all at the agent at once, not six at a time.
    void requestsRunInParallel() {
        sim->setFault("*", SimFault{SimFault::Kind::Hold});
        std::vector<QCoro::Task<>> tasks;
        for (int i = 0; i < 50; ++i) {
            tasks.push_back(discard(client().get<DimsResponse>("/__printers/p1/dims")));
            tasks.push_back(discard(client().getOffset("p1")));
            tasks.push_back(discard(client().printerStatus("p1")));
        }
        TRY_COMPARE_WITH_TIMEOUT(sim->heldCount(), 150, 10000);
        QVERIFY(client().connectionsOpen() <= AgentClient::maxConnections);
        sim->clearFaults();
        sim->releaseHeld();
        for (auto& t : tasks)
            run(std::move(t));
    }

    // Requests beyond what the pool carries wait their turn: the first six go out at once, the rest
    // only as connections come free, and every one goes out once. (In what order the agent then sees
    // them, over six connections at once, is not the client's to say.)
    void requestsBeyondThePoolWaitTheirTurn() {
        AgentClient::setConnectionLimitForTesting(6);
        QStringList paths;
        for (int i = 1; i <= 20; ++i) {
            sim->printers.append(simPrinter(QStringLiteral("q%1").arg(i)));
            paths << QStringLiteral("/__printers/q%1/status").arg(i);
        }
        sim->setFault("/__printers/*", SimFault{SimFault::Kind::Hold});
        std::vector<QCoro::Task<>> tasks;
        for (int i = 1; i <= 20; ++i)
            tasks.push_back(discard(client().printerStatus(QStringLiteral("q%1").arg(i))));
        TRY_COMPARE(sim->heldCount(), 6);
        QCOMPARE(client().requestsInFlight(), 20);
        const auto seen = [this] {
            QStringList out;
            for (const SimRequest& r : sim->requests())
                out << r.decodedPath;
            out.sort();
            return out;
        };
        QStringList first = paths.mid(0, 6);
        first.sort();
        QCOMPARE(seen(), first);
        sim->clearFaults();
        sim->releaseHeld();
        for (auto& t : tasks)
            run(std::move(t));
        paths.sort();
        QCOMPARE(seen(), paths);
    }

    // A request tied to an owner is aborted when the owner goes, whether it is under way (the agent
    // sees the connection close at once) or still waiting for a connection (it never goes out). The
    // failure reaches the caller from the event loop, after the owner is gone.
    void ownerGoneEndsItsRequest_data() {
        QTest::addColumn<bool>("queued");
        QTest::newRow("under way") << false;
        QTest::newRow("waiting for a connection") << true;
    }
    void ownerGoneEndsItsRequest() {
        QFETCH(bool, queued);
        AgentClient::setConnectionLimitForTesting(6);
        sim->setFault("/__printers/p1/dims", SimFault{SimFault::Kind::Hold});
        sim->setFault("/available", SimFault{SimFault::Kind::Hold});
        std::vector<QCoro::Task<>> fillers;
        for (int i = 0; queued && i < 6; ++i)
            fillers.push_back(discard(client().get<DimsResponse>("/__printers/p1/dims")));
        TRY_COMPARE(sim->heldCount(), queued ? 6 : 0);

        auto* owner = new QObject;
        bool ended = false;
        std::optional<TransportError> failure;
        auto watcher = [&]() -> QCoro::Task<> {
            try {
                co_await client().get<AvailableResponse>("/available", owner);
            } catch (const TransportError& e) {
                failure = e;
            }
            ended = true;
        };
        auto task = watcher();
        if (!queued)
            TRY_COMPARE(sim->heldCount(), 1);
        QSignalSpy hungUp(sim, &AgentSim::hungUp);
        delete owner;
        QVERIFY(!ended); // not from inside the owner's destructor
        TRY_VERIFY(ended);
        QVERIFY(failure);
        QCOMPARE(failure->kind(), TransportError::Kind::Cancelled);
        if (!queued) {
            QVERIFY(hungUp.count() == 1 || hungUp.wait(1000));
        }
        sim->clearFaults();
        sim->releaseHeld();
        for (auto& t : fillers)
            run(std::move(t));
        QCOMPARE(sim->count("/available"), queued ? 0 : 1);
    }

    // A request's time counts from when it is sent: one that waits its turn behind slow requests for
    // longer than its whole time-out still goes out when its turn comes, and is answered.
    void timeInTheQueueIsNotTheRequestsTime() {
        AgentClient::setConnectionLimitForTesting(6);
        AgentClient::setTimeoutsForTesting(60s, 500ms, 60s);
        sim->setFault("/__printers/p1/diagnostics", SimFault{SimFault::Kind::Hold});
        std::vector<QCoro::Task<>> fillers;
        for (int i = 0; i < 6; ++i)
            fillers.push_back(discard(client().printerDiagnostics("p1")));
        TRY_COMPARE(sim->heldCount(), 6);
        std::optional<QString> got;
        auto task = settle(offsetText(client().getOffset("p1")), &got);
        QVERIFY2(!TestSupport::waitFor([&] { return got.has_value(); }, 1200), qPrintable(got.value_or("")));
        QCOMPARE(sim->count("/__printers/p1/offset"), 0);
        sim->clearFaults();
        sim->releaseHeld();
        for (auto& t : fillers)
            run(std::move(t));
        TRY_VERIFY(got);
        QCOMPARE(*got, QStringLiteral("ok 0,0"));
    }

    // A connection whose reply ended cleanly carries a later request; the connections left idle are
    // closed once no request has come for a while.
    void idleConnectionsAreKeptThenClosed() {
        for (int round = 0; round < 2; ++round) {
            sim->setFault("*", SimFault{SimFault::Kind::Hold});
            std::vector<QCoro::Task<>> tasks;
            for (int i = 0; i < 60; ++i)
                tasks.push_back(discard(client().printerStatus("p1")));
            TRY_COMPARE(sim->heldCount(), 60);
            sim->clearFaults();
            sim->releaseHeld();
            for (auto& t : tasks)
                run(std::move(t));
        }
        QCOMPARE(sim->connections(), 60);
        QCOMPARE(client().connectionsOpen(), 60);
        AgentClient::setPoolIdleTimeForTesting(100ms);
        TRY_COMPARE(client().connectionsOpen(), 0);
        QCOMPARE(sim->hangUps(), 0);
    }

    // An agent may close a kept connection just as the next request goes out on it: that request never
    // reached it and goes once more, on a new connection. A new connection closed before any byte of
    // the reply is the agent's failure, and is reported.
    void keptConnectionClosedIsRetriedOnce() {
        RawHttpServer raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 14\r\n\r\n"
                          R"({"origins":[]})");
        raw.closeOnLaterRequests();
        AgentClient::setBaseForTesting(raw.baseUrl());
        QVERIFY(run(client().get<OriginsResponse>("/__origins")).origins.isEmpty());
        QVERIFY(run(client().get<OriginsResponse>("/__origins")).origins.isEmpty());
        QCOMPARE(raw.requestCount(), 3);

        RawHttpServer closing("", true);
        AgentClient::setBaseForTesting(closing.baseUrl());
        QCOMPARE(
            outcome([] { return done(client().get<OriginsResponse>("/__origins")); }),
            QStringLiteral("TransportError: The agent closed the connection before its reply was complete."));
        QCOMPARE(closing.requestCount(), 1);
    }

    // A task nobody awaits any more still ends and lets go of its reply.
    void droppedTaskReleasesItsReply() {
        sim->setFault("/available", SimFault{SimFault::Kind::Hold});
        { auto dropped = discard(client().get<AvailableResponse>("/available")); }
        TRY_COMPARE(sim->heldCount(), 1);
        QCOMPARE(client().requestsInFlight(), 1);
        sim->dropHeld();
    }
};

QTEST_GUILESS_MAIN(TestAgentClient)
#include "tst_agentclient.moc"
