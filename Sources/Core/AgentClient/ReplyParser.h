#pragma once

// Reads one HTTP/1.1 reply as its bytes arrive: status line and headers (bounded), then the body as the
// headers frame it. It hands each body byte on as it comes, so that the caller can count it against its
// caps, and fails at once on a reply that is not HTTP or that is compressed.

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

#include <optional>
#include <utility>

class ReplyParser {
public:
    // The status line and headers together, and each chunk-size line or trailer block, at most this.
    static constexpr qsizetype maxHeadBytes = 64 * 1024;

    enum class State { Head, Body, Complete, Failed };
    enum class Failure { None, NotHttp, HeadTooLarge, Encoded };

    // Takes the bytes that just arrived and appends the body bytes among them to `body`.
    void feed(const QByteArray& bytes, QByteArrayList& body);
    // The agent closed the connection: that ends a body framed by the close; any other reply is cut.
    void closed();

    State state() const { return m_state; }
    Failure failure() const { return m_failure; }
    bool headDone() const { return m_status > 0 && m_state != State::Head; }
    int status() const { return m_status; }
    // The declared body length; nullopt when there is none (chunked, or until the close).
    std::optional<qint64> contentLength() const {
        return m_framing == Framing::Length ? m_length : std::optional<qint64>();
    }
    // Whether the connection may carry another request once this reply is complete.
    bool reusable() const { return m_state == State::Complete && m_keepAlive && !m_extraBytes; }

private:
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class Chunk { Size, Data, DataEnd, Trailers };

    std::optional<QByteArray> takeLine(const QByteArray& bytes, qsizetype& at);
    void headLine(const QByteArray& line);
    void startBody();
    void bodyBytes(const QByteArray& bytes, qsizetype& at, QByteArrayList& body);
    void chunkLine(const QByteArray& line);
    QByteArray header(const QByteArray& lowerName) const; // values of repeated headers joined with ","
    void fail(Failure why);

    State m_state = State::Head;
    Failure m_failure = Failure::None;
    QByteArray m_line;         // a line not yet ended
    qsizetype m_lineBytes = 0; // bytes of the head (or trailer block) so far
    int m_status = 0;
    bool m_http10 = false;
    QList<std::pair<QByteArray, QByteArray>> m_headers; // names in lower case
    Framing m_framing = Framing::None;
    Chunk m_chunk = Chunk::Size;
    qint64 m_length = 0;    // the declared length
    qint64 m_remaining = 0; // of the body, or of the current chunk
    bool m_keepAlive = false;
    bool m_extraBytes = false;
};
