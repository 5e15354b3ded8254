#pragma once

// Everything the client throws derives from AgentError; screens catch AgentError (or std::exception)
// and show localizedDescription() unchanged.

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

class AgentError : public std::exception {
public:
    explicit AgentError(QString description);
    const QString& localizedDescription() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// A reply whose HTTP status lies outside 200…299 on a path that checks the status. Only the body's
// first maxBodyBytes are kept: an agent that answers with megabytes must not fill the memory with
// text nobody reads; a longer body is shown cut, ending in "…".
class AgentClientError : public AgentError {
public:
    static constexpr qsizetype maxBodyBytes = 64 * 1024;
    AgentClientError(int status, const QByteArray& body);
    static QString domain() { return QStringLiteral("AgentClient"); }
    int code() const { return m_status; }

private:
    int m_status;
};

// The request never produced an HTTP reply: refused, timed out, cancelled, too large, or not sendable.
class TransportError : public AgentError {
public:
    enum class Kind { ConnectionRefused, TimedOut, Cancelled, ReplyTooLarge, InvalidRequest, Other };
    TransportError(Kind kind, QString description);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The reply body is not the record that was asked for. The description names the record and the
// member at fault: "Couldn't read the agent's reply: PrinterDTO.connection is missing".
class DecodingError : public AgentError {
public:
    DecodingError(QString record, QString member, QString reason, QString where = {});
    const QString& record() const { return m_record; }
    const QString& member() const { return m_member; }
    const QString& reason() const { return m_reason; }
    // Where the failing record sat inside the reply ("AvailableResponse.printer[1]"); empty at the top.
    const QString& where() const { return m_where; }
    // The same failure, seen from the record that holds the failing one at `place`.
    DecodingError within(const QString& place) const;

private:
    QString m_record;
    QString m_member;
    QString m_reason;
    QString m_where;
};

// The bytes as UTF-8 text, or nothing when they are not valid UTF-8 (never a lossy conversion).
std::optional<QString> strictUtf8(const QByteArray& bytes);

// The text a screen shows for any exception that reached it.
QString errorText(const std::exception& e);
