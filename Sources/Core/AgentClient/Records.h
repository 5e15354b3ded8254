/*
 * Plain aggregate structs, one per reply or request shape, whose field order must match the brace
 * lists in the decoders. Each reply record's static recordName() labels its decoding errors.
 * Records that appear in lists have an id() or id field to tell entries apart. Optional members
 * stand for keys the agent may omit or send as null. qHash is declared for eight records, each of
 * which also has defaulted equality.
 */
#pragma once

// Every record that crosses the agent's HTTP interface. Reply records are made only by decoding
// (`fromJson`, which throws DecodingError naming the record and the member at fault); request
// records are made by giving every field and written with `toJson`, which leaves absent optionals out.

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Fields are decoded in declaration order, so a new or moved field must be matched in fromJson's
// brace list.
struct PrinterDTO {
    QString deviceType;
    QString uid;
    QString name;
    QString connection;
    // Present only when the agent sends a whole number for "version".
    std::optional<qint64> version;
    std::optional<QString> provider;
    std::optional<QString> manufacturer;

    // The uid alone identifies a printer, so two records with the same uid share an id even if
    // they differ elsewhere.
    QString id() const { return uid; }
    static QString recordName() { return QStringLiteral("PrinterDTO"); }
    static PrinterDTO fromJson(const QJsonValue& v);
    QJsonObject toJson() const;
    // Compares all seven fields, and an absent optional differs from any present value.
    bool operator==(const PrinterDTO&) const = default;
};

struct PrinterStatusResponse {
    // These defaults matter only for default construction; fromJson sets every field from the
    // reply.
    bool ok = false;
    QString state;
    QString summary;
    // An absent list and an empty list are different values and compare unequal.
    std::optional<QStringList> errors;
    std::optional<QStringList> warnings;

    static QString recordName() { return QStringLiteral("PrinterStatusResponse"); }
    static PrinterStatusResponse fromJson(const QJsonValue& v);
    bool operator==(const PrinterStatusResponse&) const = default;
};

struct AvailableResponse {
    QList<PrinterDTO> printer;

    static QString recordName() { return QStringLiteral("AvailableResponse"); }
    static AvailableResponse fromJson(const QJsonValue& v);
};

// A request record only: it is written, never decoded.
struct WriteRequest {
    PrinterDTO device;
    QString data;

    QJsonObject toJson() const;
};

struct ZplLogEntry {
    QString ts;
    QString src;
    QString uid;
    std::optional<QString> origin;
    // Required in the reply; the 0 is only the default-constructed value.
    qint64 bytes = 0;
    QString zpl;
    std::optional<bool> truncated;
    std::optional<QString> error;
    // Decoded from "offset_x"; nullopt when the key is missing or null.
    std::optional<qint64> offsetX;
    std::optional<qint64> offsetY;

    // Built from ts, uid and bytes, so entries agreeing on those three share an id.
    QString id() const;
    static QString recordName() { return QStringLiteral("ZplLogEntry"); }
    static ZplLogEntry fromJson(const QJsonValue& v);
    bool operator==(const ZplLogEntry&) const = default;
};

struct ZplLogsResponse {
    QString path;
    // Taken from the reply as sent, not from the size of entries.
    qint64 count = 0;
    QList<ZplLogEntry> entries;

    static QString recordName() { return QStringLiteral("ZplLogsResponse"); }
    static ZplLogsResponse fromJson(const QJsonValue& v);
};

struct AgentLogsResponse {
    QString path;
    qint64 count = 0;
    QStringList entries;
    // The only optional member of this reply.
    std::optional<QString> note;

    static QString recordName() { return QStringLiteral("AgentLogsResponse"); }
    static AgentLogsResponse fromJson(const QJsonValue& v);
};

struct DemoItem {
    // Here the id is a plain decoded field, not a method.
    QString id;
    QString title;
    QString description;
    QString labelSize;

    static QString recordName() { return QStringLiteral("DemoItem"); }
    static DemoItem fromJson(const QJsonValue& v);
    bool operator==(const DemoItem&) const = default;
};

struct DemosResponse {
    QList<DemoItem> demos;

    static QString recordName() { return QStringLiteral("DemosResponse"); }
    static DemosResponse fromJson(const QJsonValue& v);
};

// It has defaulted equality but no qHash is declared for it.
struct QualityResponse {
    qint64 speed = 0;
    qint64 darkness = 0;

    static QString recordName() { return QStringLiteral("QualityResponse"); }
    static QualityResponse fromJson(const QJsonValue& v);
    bool operator==(const QualityResponse&) const = default;
};

struct OffsetResponse {
    // Decoded from the key "x_dots".
    qint64 xDots = 0;
    qint64 yDots = 0;

    static QString recordName() { return QStringLiteral("OffsetResponse"); }
    static OffsetResponse fromJson(const QJsonValue& v);
    bool operator==(const OffsetResponse&) const = default;
};

struct DimsResponse {
    qint64 dpi = 0;
    qint64 headWidthDots = 0;
    qint64 labelLengthDots = 0;

    static QString recordName() { return QStringLiteral("DimsResponse"); }
    static DimsResponse fromJson(const QJsonValue& v);
    bool operator==(const DimsResponse&) const = default;
};

struct InfoResponse {
    QString hostname;
    QString machineId;
    QString os;
    QString osPretty;
    QString kernel;
    QString agentVersion;
    QString arch;

    static QString recordName() { return QStringLiteral("InfoResponse"); }
    static InfoResponse fromJson(const QJsonValue& v);
};

struct OriginEntry {
    QString origin;
    QDateTime approvedAt; // the distant past (0001-01-01T00:00:00Z) when the agent's text does not parse
    QString source;

    // Origins are keyed by the origin text alone.
    QString id() const { return origin; }
    static QString recordName() { return QStringLiteral("OriginEntry"); }
    static OriginEntry fromJson(const QJsonValue& v);
    // The fallback for an unparsable approval time: year 1, midnight, UTC.
    static QDateTime distantPast();
    bool operator==(const OriginEntry&) const = default;
};

struct OriginsResponse {
    QList<OriginEntry> origins;

    static QString recordName() { return QStringLiteral("OriginsResponse"); }
    static OriginsResponse fromJson(const QJsonValue& v);
};

struct NetworkScanPrinter {
    QString name;
    QString host;
    // Any whole qint64 is accepted; no port range is enforced.
    qint64 port = 0;
    QString model;
    std::optional<QString> firmware;
    QString source;

    // "host:port", as in "lab:9100".
    QString id() const;
    static QString recordName() { return QStringLiteral("NetworkScanPrinter"); }
    static NetworkScanPrinter fromJson(const QJsonValue& v);
    bool operator==(const NetworkScanPrinter&) const = default;
};

struct NetworkScanResponse {
    QList<NetworkScanPrinter> printers;

    static QString recordName() { return QStringLiteral("NetworkScanResponse"); }
    static NetworkScanResponse fromJson(const QJsonValue& v);
};

struct NetworkPrinterDTO {
    QString name;
    QString host;
    qint64 port = 0;

    // "net:host:port", as in "net:lab:9100".
    QString id() const;
    static QString recordName() { return QStringLiteral("NetworkPrinterDTO"); }
    static NetworkPrinterDTO fromJson(const QJsonValue& v);
    bool operator==(const NetworkPrinterDTO&) const = default;
};

struct NetworkPrintersResponse {
    // nullopt when the agent omits the key or sends null, which is kept apart from an empty list.
    std::optional<QList<NetworkPrinterDTO>> printers;

    static QString recordName() { return QStringLiteral("NetworkPrintersResponse"); }
    static NetworkPrintersResponse fromJson(const QJsonValue& v);
};

struct NetworkPrinterAddBody {
    QString name;
    QString host;
    // Written as a JSON number by toJson.
    qint64 port = 0;

    QJsonObject toJson() const;
};

struct AutostartResponse {
    QString state;

    static QString recordName() { return QStringLiteral("AutostartResponse"); }
    static AutostartResponse fromJson(const QJsonValue& v);
};

struct AutostartUpdateBody {
    // Written under the key "enabled".
    bool enabled = false;

    QJsonObject toJson() const;
};

// The three request bodies that are maps rather than records.
QJsonObject qualityBody(qint64 speed, qint64 darkness);
// Written with the snake_case keys x_dots and y_dots, like OffsetResponse reads.
QJsonObject offsetBody(qint64 xDots, qint64 yDots);
QJsonObject originBody(const QString& origin);

// Each hash mixes exactly the fields its record's defaulted equality compares, so equal records
// hash alike.
size_t qHash(const PrinterDTO& r, size_t seed = 0) noexcept;
size_t qHash(const PrinterStatusResponse& r, size_t seed = 0) noexcept;
size_t qHash(const ZplLogEntry& r, size_t seed = 0) noexcept;
size_t qHash(const DemoItem& r, size_t seed = 0) noexcept;
size_t qHash(const DimsResponse& r, size_t seed = 0) noexcept;
size_t qHash(const OriginEntry& r, size_t seed = 0) noexcept;
size_t qHash(const NetworkScanPrinter& r, size_t seed = 0) noexcept;
size_t qHash(const NetworkPrinterDTO& r, size_t seed = 0) noexcept;
