#pragma once

// A stand-in for the local print agent: every exchange the window has with the agent, served from
// in-memory state over real loopback HTTP. Tests use it in-process (listen on port 0, change the
// state, hold replies back, make paths fail); the agent-sim executable serves it on 127.0.0.1:9100.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QHttpServerRequest;
class QTcpSocket;

struct SimPrinter {
    // The printer as "/available" lists it; optional members are left out when empty/absent.
    QString deviceType = QStringLiteral("printer");
    QString uid;
    QString name;
    QString connection; // "usb", "network", "bluetooth" or anything else
    std::optional<qint64> version;
    std::optional<QString> provider;
    std::optional<QString> manufacturer;

    // The status reply ("ok", "state", "summary", optional "errors"/"warnings").
    bool ok = true;
    QString state = QStringLiteral("ready");
    QString summary = QStringLiteral("Ready");
    std::optional<QStringList> errors;
    std::optional<QStringList> warnings;

    qint64 dpi = 203;
    qint64 headWidthDots = 812;
    qint64 labelLengthDots = 1218;
    qint64 xDots = 0;
    qint64 yDots = 0;
    qint64 speed = 6;
    qint64 darkness = 20;
    QString diagnostics;
    bool calibrationFails = false; // calibrate answers 500 with a short text
};

struct SimDemo {
    QString id, title, description, labelSize;
};

struct SimOrigin {
    QString origin;
    QString approvedAt; // sent as is
    QString source;
};

struct SimNetworkPrinter {
    QString name, host;
    qint64 port = 9100;
};

struct SimScanResult {
    QString name, host;
    qint64 port = 9100;
    QString model;
    std::optional<QString> firmware;
    QString source;
};

struct SimZplEntry {
    QString ts, src, uid;
    std::optional<QString> origin;
    qint64 bytes = 0;
    QString zpl;
    std::optional<bool> truncated;
    std::optional<QString> error;
    std::optional<qint64> offsetX, offsetY;
};

// What the stand-in received, exactly as it arrived.
struct SimRequest {
    QByteArray method;
    QByteArray path;     // as received, percent-encoding kept ("/__printers/a/dims%3Fprobe=true")
    QString decodedPath; // percent-decoded path ("/__printers/a/dims?probe=true")
    QByteArray query;    // as received, without "?"
    QList<std::pair<QByteArray, QByteArray>> headers; // in the order received
    QByteArray body;

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
    bool hasHeader(const QByteArray& name) const;
};

// What a matching request gets instead of its normal reply.
struct SimFault {
    enum class Kind {
        Status,  // answer `status` with `body` (and `contentType`)
        Never,   // accept the request and never answer
        Hold,    // keep the reply until releaseHeld(); then the normal reply, or what a Status or
                 // Garbage fault set for the path meanwhile answers
        Garbage, // 200 with a body that is not JSON
        Delay,   // the normal reply after `delay`
        // Replies written bit by bit (the body is the normal reply's; spaces pad it, which keeps JSON
        // valid):
        Endless,    // a chunked body that never ends: the normal reply, then spaces for ever
        Unframed,   // no length: the body ends when the stand-in closes the connection; `size` bytes
                    // (0: just the normal reply; -1: it never ends)
        Drip,       // the normal reply, one body byte every `delay` (a second when zero)
        HugeError,  // `status` with a body of `size` bytes: `body` over and over (-1: chunked, never ends)
        Compressed, // the normal reply's status marked "Content-Encoding: gzip", a chunked body never ending
    };
    Kind kind = Kind::Status;
    int status = 500;
    QByteArray body = "simulated failure";
    QByteArray contentType = "text/plain; charset=utf-8";
    std::chrono::milliseconds delay{0};
    int remaining = -1; // how many requests it applies to; -1 = all
    qint64 size = 0;    // Unframed and HugeError: the body's length
};

class AgentSim : public QObject {
    Q_OBJECT
public:
    explicit AgentSim(QObject* parent = nullptr); // starts with the default demo state
    ~AgentSim() override;

    bool listen(quint16 port = 0, const QString& address = QStringLiteral("127.0.0.1"));
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:<port>

    // --- state (change it freely between requests) ---
    QList<SimPrinter> printers;
    QList<SimDemo> demos;
    QList<SimOrigin> origins;
    QList<SimNetworkPrinter> networkPrinters;
    QList<SimScanResult> scanResults;
    QList<SimZplEntry> zplLog;
    QStringList agentLog; // raw lines, "yyyy/MM/dd HH:mm:ss.SSSSSS message"
    QString autostartState = QStringLiteral("enabled");
    QJsonObject info; // the "/__info" reply
    QString zplLogPath = QStringLiteral("/var/log/velmora/zpl.log");
    QString agentLogPath = QStringLiteral("/var/log/velmora/agent.log");
    // Lines made up from their number and served ahead of agentLog on "/__logs/agent", all of them
    // whatever limit the request asks for: an agent whose log has grown huge and that ignores the
    // limit. They are made once per count and kept as reply bytes, so a million of them stay cheap.
    qint64 generatedAgentLines = 0;

    void resetState();                    // back to the default demo state
    void setEmptyState();                 // no printers, demos, origins, logs
    void addGeneratedPrinters(int count); // count more printers of mixed kinds
    void addGeneratedOrigins(int count);  // count more approved sites of every source
    void addGeneratedDemos(int count);    // count more sample labels
    // Every printer name, connection and summary, sample label text, origin and source made `length`
    // characters long (one unbroken run after the text).
    void lengthenTexts(qsizetype length);
    void addHostilePrinters(); // printers with megabyte, unbroken and bidi-overridden texts
    void addHostileLogs();     // ZPL packets and agent lines with such texts
    // Appends count ZPL packets, newest last, of mixed sources and sizes: every tenth is 16 KB and
    // marked truncated, some carry an origin or an error.
    void addGeneratedZplPackets(int count);
    SimPrinter* printer(const QString& uid);

    // --- behaviour ---
    void setToken(std::optional<QString> token);    // when set, requests without the header get 401
    void setDelay(std::chrono::milliseconds delay); // for every reply
    // `pattern` is a wildcard over the decoded path without query ("/__printers/*/status",
    // "/__printers/*/dims?probe=true", "/available", "*"). Later faults win over earlier ones.
    void setFault(const QString& pattern, SimFault fault);
    void clearFaults();
    int heldCount() const;
    void releaseHeld(); // answer every held request now
    void dropHeld();    // cut each held reply short and close its connection: the request fails

    // --- what arrived ---
    QList<SimRequest> requests() const;
    QList<SimRequest> requests(const QString& pattern) const; // same wildcard as setFault
    int count(const QString& pattern) const;
    void clearRequests();
    // Requests whose connection the client closed before the stand-in had answered them in full.
    int hangUps() const;
    // Body bytes the stand-in has written for replies sent bit by bit.
    qint64 streamedBytes() const;
    // Connections that have carried a request.
    int connections() const;

    // The ZPL a demo renders at a dpi (the stand-in's "/__demos/<id>?dpi=N" body).
    static QString demoZpl(const QString& id, qint64 dpi);

signals:
    void requestReceived(const SimRequest& request);
    // The client closed the connection before the whole reply to `request` was written.
    void hungUp(const SimRequest& request);

private:
    void handle(const QHttpServerRequest& request, QTcpSocket* socket);
    void stream(QTcpSocket* socket, const SimRequest& request, const SimFault& fault,
                const std::shared_ptr<bool>& answered);

    struct Impl;
    std::unique_ptr<Impl> d;
};
