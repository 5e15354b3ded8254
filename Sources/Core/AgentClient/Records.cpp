/*
 * Decodes the agent's JSON replies into the record structs and writes request records back out as
 * JSON objects. Each fromJson builds a Reader over the value; the Reader rejects anything but an
 * object and throws DecodingError naming the record and the member at fault. Lists of records
 * decode each element through that element type's own fromJson, and any error inside is rethrown
 * through within() with the list's place as "Record.member[i]". Writers always insert required
 * fields and insert optionals only when present. The qHash functions mix every field, so they
 * agree with the defaulted equality.
 */
#include "Records.h"

#include "AgentErrors.h"
#include "InternetDateTime.h"

#include <QCborValue>
#include <QJsonArray>
#include <QTimeZone>

namespace {

// Reads one JSON object member by member. Required members must be present, non-null and of their
// type; optional ones may be missing or null but, when present, must still be of their type.
class Reader {
public:
    // The value is checked before any member is read; the error carries an empty member name so it
    // points at the record as a whole. The record name is kept for every later error.
    Reader(const QJsonValue& value, QString record)
        : m_record(std::move(record)) {
        if (!value.isObject())
            throw DecodingError(m_record, {}, QStringLiteral("is not a JSON object"));
        m_object = value.toObject();
    }

    QString text(const char* key) const { return asText(key, required(key)); }
    // Each opt* getter treats a missing key and an explicit null alike, so {"provider": null} and
    // no "provider" key both give nullopt. A present value of the wrong type still throws through
    // the same as* check the required getter uses.
    std::optional<QString> optText(const char* key) const {
        const QJsonValue v = m_object.value(QLatin1String(key));
        return isAbsent(v) ? std::nullopt : std::optional(asText(key, v));
    }
    qint64 integer(const char* key) const { return asInteger(key, required(key)); }
    std::optional<qint64> optInteger(const char* key) const {
        const QJsonValue v = m_object.value(QLatin1String(key));
        return isAbsent(v) ? std::nullopt : std::optional(asInteger(key, v));
    }
    bool flag(const char* key) const { return asFlag(key, required(key)); }
    std::optional<bool> optFlag(const char* key) const {
        const QJsonValue v = m_object.value(QLatin1String(key));
        return isAbsent(v) ? std::nullopt : std::optional(asFlag(key, v));
    }
    QStringList texts(const char* key) const { return asTexts(key, required(key)); }
    std::optional<QStringList> optTexts(const char* key) const {
        const QJsonValue v = m_object.value(QLatin1String(key));
        return isAbsent(v) ? std::nullopt : std::optional(asTexts(key, v));
    }
    // A required list whose elements are each decoded by T::fromJson; an empty list is accepted.
    template <class T> QList<T> records(const char* key) const { return asRecords<T>(key, required(key)); }
    template <class T> std::optional<QList<T>> optRecords(const char* key) const {
        const QJsonValue v = m_object.value(QLatin1String(key));
        return isAbsent(v) ? std::nullopt : std::optional(asRecords<T>(key, v));
    }

private:
    // QJsonObject::value gives an undefined value for a key that is not there, which is what tells
    // "missing" from "null".
    static bool isAbsent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

    // Being [[noreturn]] lets required() and the as* checks carry on past fail() without a return
    // of their own.
    [[noreturn]] void fail(const QString& member, const char* reason) const {
        throw DecodingError(m_record, member, QString::fromLatin1(reason));
    }

    // Missing and null are reported apart: {} gives "uid is missing", while {"uid": null} gives
    // "uid is null".
    QJsonValue required(const char* key) const {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            fail(QLatin1String(key), "is missing");
        if (v.isNull())
            fail(QLatin1String(key), "is null");
        return v;
    }
    // There is no conversion from other types, so a number such as 5 is refused rather than turned
    // into "5".
    QString asText(const char* key, const QJsonValue& v) const {
        if (!v.isString())
            fail(QLatin1String(key), "is not text");
        return v.toString();
    }
    // Only a JSON number holding a whole value in the signed 64-bit range. After parsing, 203.0 and
    // 2.03e2 cannot be told from 203, so they are accepted too; 1.5, true and "1" are not.
    qint64 asInteger(const char* key, const QJsonValue& v) const {
        // isDouble comes first, so booleans and strings fail before the CBOR step. fromJsonValue
        // turns a double into a CBOR integer only when it is whole and fits in qint64. So 1e20
        // stays a double and fails, while 203.0 passes and toInteger returns 203.
        if (!v.isDouble() || !QCborValue::fromJsonValue(v).isInteger())
            fail(QLatin1String(key), "is not a whole number in the 64-bit range");
        return v.toInteger();
    }
    bool asFlag(const char* key, const QJsonValue& v) const {
        if (!v.isBool())
            fail(QLatin1String(key), "is not true or false");
        return v.toBool();
    }
    // An element error names the member and its index, as "errors[2]", without the record prefix
    // that asRecords adds.
    QStringList asTexts(const char* key, const QJsonValue& v) const {
        if (!v.isArray())
            fail(QLatin1String(key), "is not a list");
        QStringList out;
        const QJsonArray array = v.toArray();
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isString())
                fail(QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i), "is not text");
            out.append(array.at(i).toString());
        }
        return out;
    }
    // A DecodingError from an element is passed to within() with "Record.key[i]". For example, a
    // bad fourth log entry is reported within "ZplLogsResponse.entries[3]". Elements before it are
    // discarded along with the list.
    template <class T> QList<T> asRecords(const char* key, const QJsonValue& v) const {
        if (!v.isArray())
            fail(QLatin1String(key), "is not a list");
        QList<T> out;
        const QJsonArray array = v.toArray();
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            try {
                out.append(T::fromJson(array.at(i)));
            } catch (const DecodingError& e) {
                throw e.within(QStringLiteral("%1.%2[%3]").arg(m_record, QLatin1String(key)).arg(i));
            }
        }
        return out;
    }

    QString m_record;
    QJsonObject m_object;
};

// Absent optionals are left out rather than written as null; decoding them back with the opt*
// getters gives nullopt either way.
template <class T> void putOptional(QJsonObject& o, const char* key, const std::optional<T>& v) {
    if (v)
        o.insert(QLatin1String(key), *v);
}

// An optional field's share of a record's hash: an absent value hashes apart from a present one, as
// equality tells them apart.
template <class T> size_t hashOf(const std::optional<T>& v) noexcept {
    // An absent value hashes to 0, and a present one is mixed from seed 1. This keeps nullopt and
    // a present value from simply sharing the present value's plain hash.
    return v ? qHashMulti(1, *v) : 0;
}

} // namespace

// ---- printers ----

PrinterDTO PrinterDTO::fromJson(const QJsonValue& v) {
    // Values are given in the struct's declaration order, as aggregate initialisation needs.
    // Reordering the struct's fields without reordering these calls would silently swap members of
    // the same type.
    const Reader r(v, recordName());
    return PrinterDTO{r.text("deviceType"),     r.text("uid"),           r.text("name"),
                      r.text("connection"),     r.optInteger("version"), r.optText("provider"),
                      r.optText("manufacturer")};
}

// The four required fields are written even when empty, and the three optionals only when set. So
// fromJson on this output gives back an equal PrinterDTO.
QJsonObject PrinterDTO::toJson() const {
    QJsonObject o{{QStringLiteral("deviceType"), deviceType},
                  {QStringLiteral("uid"), uid},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("connection"), connection}};
    putOptional(o, "version", version);
    putOptional(o, "provider", provider);
    putOptional(o, "manufacturer", manufacturer);
    return o;
}

// "ok" must be a JSON boolean. "errors" and "warnings" may be missing or null, and when present
// must be lists of text.
PrinterStatusResponse PrinterStatusResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    return PrinterStatusResponse{r.flag("ok"), r.text("state"), r.text("summary"), r.optTexts("errors"),
                                 r.optTexts("warnings")};
}

// The key is "printer" even though it holds a list. A missing key throws; an empty list is fine.
AvailableResponse AvailableResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    return AvailableResponse{r.records<PrinterDTO>("printer")};
}

// The device is nested as its own full object, optionals and all, beside "data" as text.
QJsonObject WriteRequest::toJson() const {
    return QJsonObject{{QStringLiteral("device"), device.toJson()}, {QStringLiteral("data"), data}};
}

// ---- logs ----

QString ZplLogEntry::id() const {
    // Joins the timestamp, uid and byte count with '|'. For ts "T", uid "u1" and 42 bytes, the id
    // is "T|u1|42". Entries that agree on these three share an id even if other fields differ.
    return ts + QLatin1Char('|') + uid + QLatin1Char('|') + QString::number(bytes);
}

ZplLogEntry ZplLogEntry::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    // The JSON keys offset_x and offset_y fill offsetX and offsetY. Order again follows the
    // declaration.
    return ZplLogEntry{r.text("ts"),
                       r.text("src"),
                       r.text("uid"),
                       r.optText("origin"),
                       r.integer("bytes"),
                       r.text("zpl"),
                       r.optFlag("truncated"),
                       r.optText("error"),
                       r.optInteger("offset_x"),
                       r.optInteger("offset_y")};
}

ZplLogsResponse ZplLogsResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    // "count" is read as given. Nothing checks it against the number of entries decoded.
    return ZplLogsResponse{r.text("path"), r.integer("count"), r.records<ZplLogEntry>("entries")};
}

AgentLogsResponse AgentLogsResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    // Here entries are plain text lines, not records, so an element error names only "entries[i]".
    return AgentLogsResponse{r.text("path"), r.integer("count"), r.texts("entries"), r.optText("note")};
}

// ---- sample labels ----

DemoItem DemoItem::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    return DemoItem{r.text("id"), r.text("title"), r.text("description"), r.text("labelSize")};
}

DemosResponse DemosResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    return DemosResponse{r.records<DemoItem>("demos")};
}

// ---- printer settings ----

QualityResponse QualityResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    // Both settings must be whole numbers; no range beyond qint64 is checked.
    return QualityResponse{r.integer("speed"), r.integer("darkness")};
}

OffsetResponse OffsetResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    // The snake_case keys x_dots and y_dots map to xDots and yDots.
    return OffsetResponse{r.integer("x_dots"), r.integer("y_dots")};
}

DimsResponse DimsResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    return DimsResponse{r.integer("dpi"), r.integer("headWidthDots"), r.integer("labelLengthDots")};
}

// ---- agent ----

InfoResponse InfoResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    return InfoResponse{r.text("hostname"), r.text("machineId"),    r.text("os"),  r.text("osPretty"),
                        r.text("kernel"),   r.text("agentVersion"), r.text("arch")};
}

AutostartResponse AutostartResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    return AutostartResponse{r.text("state")};
}

QJsonObject AutostartUpdateBody::toJson() const {
    return QJsonObject{{QStringLiteral("enabled"), enabled}};
}

// ---- origins ----

QDateTime OriginEntry::distantPast() {
    // Year 1 at midnight UTC, earlier than any parsed approval time, serves as the fallback value.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

OriginEntry OriginEntry::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    OriginEntry entry;
    entry.origin = r.text("origin");
    entry.source = r.text("source");
    // "approved_at" must be present as text, or the entry fails to decode. Text that does not
    // parse is not an error: the entry gets distantPast() instead.
    const auto approvedAt =
        parseInternetDateTime(r.text("approved_at"), InternetDateTimeForm::fractionOptional);
    entry.approvedAt =
        approvedAt ? QDateTime::fromMSecsSinceEpoch(*approvedAt, QTimeZone::utc()) : distantPast();
    return entry;
}

OriginsResponse OriginsResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    return OriginsResponse{r.records<OriginEntry>("origins")};
}

// ---- network printers ----

QString NetworkScanPrinter::id() const {
    // Host and port joined with ':', so host "lab" with port 9100 gives "lab:9100".
    return host + QLatin1Char(':') + QString::number(port);
}

NetworkScanPrinter NetworkScanPrinter::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    return NetworkScanPrinter{r.text("name"),  r.text("host"),        r.integer("port"),
                              r.text("model"), r.optText("firmware"), r.text("source")};
}

NetworkScanResponse NetworkScanResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    return NetworkScanResponse{r.records<NetworkScanPrinter>("printers")};
}

QString NetworkPrinterDTO::id() const {
    // The same host:port form with a "net:" prefix, so "lab" with port 9100 gives "net:lab:9100".
    return QStringLiteral("net:") + host + QLatin1Char(':') + QString::number(port);
}

NetworkPrinterDTO NetworkPrinterDTO::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    return NetworkPrinterDTO{r.text("name"), r.text("host"), r.integer("port")};
}

NetworkPrintersResponse NetworkPrintersResponse::fromJson(const QJsonValue& v) {
    const Reader r(v, recordName());
    // Unlike the other list replies, "printers" may be missing or null, which gives nullopt rather
    // than an empty list.
    return NetworkPrintersResponse{r.optRecords<NetworkPrinterDTO>("printers")};
}

QJsonObject NetworkPrinterAddBody::toJson() const {
    // Port is inserted as a qint64, which QJsonValue stores as a JSON number.
    return QJsonObject{
        {QStringLiteral("name"), name}, {QStringLiteral("host"), host}, {QStringLiteral("port"), port}};
}

// ---- map bodies ----

QJsonObject qualityBody(qint64 speed, qint64 darkness) {
    // The keys match those QualityResponse decodes, so a reply can be sent back unchanged.
    return QJsonObject{{QStringLiteral("speed"), speed}, {QStringLiteral("darkness"), darkness}};
}

QJsonObject offsetBody(qint64 xDots, qint64 yDots) {
    return QJsonObject{{QStringLiteral("x_dots"), xDots}, {QStringLiteral("y_dots"), yDots}};
}

QJsonObject originBody(const QString& origin) {
    return QJsonObject{{QStringLiteral("origin"), origin}};
}

// ---- hashes, agreeing with the defaulted equality ----

size_t qHash(const PrinterDTO& r, size_t seed) noexcept {
    // Every field that equality compares is mixed in, with optionals going through hashOf so
    // presence counts.
    return qHashMulti(seed, r.deviceType, r.uid, r.name, r.connection, hashOf(r.version), hashOf(r.provider),
                      hashOf(r.manufacturer));
}

size_t qHash(const PrinterStatusResponse& r, size_t seed) noexcept {
    return qHashMulti(seed, r.ok, r.state, r.summary, hashOf(r.errors), hashOf(r.warnings));
}

size_t qHash(const ZplLogEntry& r, size_t seed) noexcept {
    return qHashMulti(seed, r.ts, r.src, r.uid, hashOf(r.origin), r.bytes, r.zpl, hashOf(r.truncated),
                      hashOf(r.error), hashOf(r.offsetX), hashOf(r.offsetY));
}

size_t qHash(const DemoItem& r, size_t seed) noexcept {
    return qHashMulti(seed, r.id, r.title, r.description, r.labelSize);
}

size_t qHash(const DimsResponse& r, size_t seed) noexcept {
    return qHashMulti(seed, r.dpi, r.headWidthDots, r.labelLengthDots);
}

// QDateTime hashes the point in time, as its equality compares it.
size_t qHash(const OriginEntry& r, size_t seed) noexcept {
    // The field order here differs from the struct's, which is harmless because the same order is
    // used for every value.
    return qHashMulti(seed, r.origin, r.approvedAt, r.source);
}

size_t qHash(const NetworkScanPrinter& r, size_t seed) noexcept {
    return qHashMulti(seed, r.name, r.host, r.port, r.model, hashOf(r.firmware), r.source);
}

size_t qHash(const NetworkPrinterDTO& r, size_t seed) noexcept {
    // Only the three fields the record has, matching its defaulted equality.
    return qHashMulti(seed, r.name, r.host, r.port);
}
