#pragma once

// Everything the client throws derives from AgentError; screens catch AgentError (or std::exception)
// and show localizedDescription() unchanged.

#include <QByteArray>
#include <QString>

#include <exception>

class AgentError : public std::exception {
public:
    explicit AgentError(QString description);
    const QString& localizedDescription() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// A reply whose HTTP status lies outside 200…299 on a path that checks the status.
class AgentClientError : public AgentError {
public:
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

// The reply body is not the record that was asked for.
class DecodingError : public AgentError {
public:
    DecodingError(QString record, QString member, QString reason);
    const QString& record() const { return m_record; }
    const QString& member() const { return m_member; }

private:
    QString m_record;
    QString m_member;
};

// The text a screen shows for any exception that reached it.
QString errorText(const std::exception& e);
