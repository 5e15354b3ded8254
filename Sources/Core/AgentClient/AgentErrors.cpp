/*
 * Builds the texts of the client's errors. AgentError keeps its description plus a UTF-8 copy for
 * what(); AgentClientError turns a status and a body, cut to maxBodyBytes at a UTF-8 boundary,
 * into "HTTP <status>: <text>"; DecodingError joins record, member, reason and location; errorText
 * gives any exception's shown text.
 */
#include "AgentErrors.h"

#include <QStringDecoder>

AgentError::AgentError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8()) {}

namespace {
// The body's first `max` bytes. body[max] is the first byte left out; when it continues a UTF-8
// sequence, the cut moves back to that sequence's lead byte so that the text stays readable.
QByteArray utf8Prefix(const QByteArray& body, qsizetype max) {
    // Only called with body longer than max, so body[max] exists. The cut steps back over at most
    // three continuation bytes (10xxxxxx): if bytes 4–6 form one 3-byte character and max is 6,
    // body[6], body[5] continue it and body[4] leads it, so four bytes are kept.
    qsizetype cut = max;
    while (cut > 0 && max - cut < 3 && (uchar(body[cut]) & 0xC0) == 0x80)
        --cut;
    // Still a continuation byte after three steps means no lead byte was found: keep the plain max
    // bytes.
    return body.left((uchar(body[cut]) & 0xC0) == 0x80 ? max : cut);
}

QString clientErrorText(int status, const QByteArray& body) {
    const bool cut = body.size() > AgentClientError::maxBodyBytes;
    const std::optional<QString> text =
        strictUtf8(cut ? utf8Prefix(body, AgentClientError::maxBodyBytes) : body);
    QString description = QStringLiteral("HTTP ") + QString::number(status) + QStringLiteral(": ");
    // A body that is not valid UTF-8, or is empty, leaves just "HTTP 404: ".
    if (text && !text->isEmpty())
        description += *text + (cut ? QStringLiteral("…") : QString());
    return description;
}

QString decodingText(const QString& record, const QString& member, const QString& reason,
                     const QString& where) {
    QString text = QStringLiteral("Couldn't read the agent's reply: ") + record;
    if (!member.isEmpty())
        text += QLatin1Char('.') + member;
    text += QLatin1Char(' ') + reason;
    if (!where.isEmpty())
        text += QStringLiteral(" (in %1)").arg(where);
    return text;
}
} // namespace

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

AgentClientError::AgentClientError(int status, const QByteArray& body)
    : AgentError(clientErrorText(status, body))
    , m_status(status) {}

TransportError::TransportError(Kind kind, QString description)
    : AgentError(std::move(description))
    , m_kind(kind) {}

DecodingError::DecodingError(QString record, QString member, QString reason, QString where)
    : AgentError(decodingText(record, member, reason, where))
    , m_record(std::move(record))
    , m_member(std::move(member))
    , m_reason(std::move(reason))
    , m_where(std::move(where)) {}

DecodingError DecodingError::within(const QString& place) const {
    // Places stack outermost first: where "printer[1]" within "AvailableResponse" gives
    // "AvailableResponse, printer[1]".
    return DecodingError(m_record, m_member, m_reason,
                         m_where.isEmpty() ? place : place + QLatin1String(", ") + m_where);
}

QString errorText(const std::exception& e) {
    if (const auto* agent = dynamic_cast<const AgentError*>(&e))
        return agent->localizedDescription();
    return QString::fromUtf8(e.what());
}
