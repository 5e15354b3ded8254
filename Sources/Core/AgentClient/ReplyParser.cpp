#include "ReplyParser.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

bool allDigits(const QByteArray& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The comma-separated members of a header value, trimmed and in lower case; empty ones left out.
QByteArrayList tokens(const QByteArray& value) {
    QByteArrayList out;
    for (const QByteArray& part : value.split(',')) {
        const QByteArray token = part.trimmed().toLower();
        if (!token.isEmpty())
            out.append(token);
    }
    return out;
}

// A declared length; one too large for 64 bits counts as the largest (it is over any cap anyway).
std::optional<qint64> lengthValue(const QByteArray& value) {
    std::optional<qint64> length;
    for (const QByteArray& part : value.split(',')) {
        const QByteArray digits = part.trimmed();
        if (!allDigits(digits))
            return std::nullopt;
        const qint64 n = digits.size() > 18 ? std::numeric_limits<qint64>::max() : digits.toLongLong();
        if (length && *length != n)
            return std::nullopt; // two lengths that disagree: the reply cannot be framed
        length = n;
    }
    return length;
}

std::optional<qint64> chunkSize(QByteArray line) {
    const qsizetype extension = line.indexOf(';');
    if (extension >= 0)
        line.truncate(extension);
    line = line.trimmed();
    if (line.isEmpty() || line.size() > 15)
        return std::nullopt;
    bool ok = false;
    const qint64 size = line.toLongLong(&ok, 16);
    const bool hex = std::all_of(line.begin(), line.end(), [](char c) { return std::isxdigit(uchar(c)); });
    if (!ok || !hex)
        return std::nullopt;
    return size;
}

} // namespace

void ReplyParser::feed(const QByteArray& bytes, QByteArrayList& body) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (m_state == State::Head) {
            if (const std::optional<QByteArray> line = takeLine(bytes, at))
                headLine(*line);
        } else if (m_state == State::Body) {
            bodyBytes(bytes, at, body);
        } else {
            // Bytes past the end of the reply: the connection is out of step and is not used again.
            m_extraBytes = m_state == State::Complete;
            return;
        }
    }
}

void ReplyParser::closed() {
    if (m_state == State::Body && m_framing == Framing::UntilClose)
        m_state = State::Complete;
}

std::optional<QByteArray> ReplyParser::takeLine(const QByteArray& bytes, qsizetype& at) {
    const qsizetype end = bytes.indexOf('\n', at);
    const qsizetype taken = (end < 0 ? bytes.size() : end + 1) - at;
    m_lineBytes += taken;
    if (m_lineBytes > maxHeadBytes) {
        fail(Failure::HeadTooLarge);
        return std::nullopt;
    }
    if (end < 0) {
        m_line += bytes.mid(at);
        at = bytes.size();
        return std::nullopt;
    }
    QByteArray line = m_line + bytes.mid(at, end - at);
    m_line.clear();
    at = end + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

void ReplyParser::headLine(const QByteArray& line) {
    if (m_status == 0) {
        // "HTTP/1.1 200 OK": the version, a space, three digits, then nothing or a space and a reason.
        const bool form = line.size() >= 12 && line.startsWith("HTTP/1.") &&
                          (line[7] == '0' || line[7] == '1') && line[8] == ' ' && allDigits(line.mid(9, 3)) &&
                          (line.size() == 12 || line[12] == ' ');
        const int status = form ? line.mid(9, 3).toInt() : 0;
        if (status < 100)
            return fail(Failure::NotHttp);
        m_status = status;
        m_http10 = line[7] == '0';
        return;
    }
    if (line.isEmpty())
        return startBody();
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon);
    // A name with white space in it (or a folded line) is not a header this client can trust.
    if (colon <= 0 || name.contains(' ') || name.contains('\t'))
        return fail(Failure::NotHttp);
    m_headers.append({name.toLower(), line.mid(colon + 1).trimmed()});
}

QByteArray ReplyParser::header(const QByteArray& lowerName) const {
    QByteArrayList values;
    for (const auto& [name, value] : m_headers)
        if (name == lowerName)
            values.append(value);
    return values.join(',');
}

void ReplyParser::startBody() {
    m_lineBytes = 0;
    m_state = State::Body;
    m_keepAlive = !m_http10 && !tokens(header("connection")).contains("close");
    const QByteArrayList contentCodings = tokens(header("content-encoding"));
    const bool encoded = std::any_of(contentCodings.begin(), contentCodings.end(),
                                     [](const QByteArray& c) { return c != "identity"; });
    const QByteArrayList transferCodings = tokens(header("transfer-encoding"));
    if (encoded || (!transferCodings.isEmpty() && transferCodings != QByteArrayList{"chunked"}))
        return fail(Failure::Encoded);
    if (m_status < 200 || m_status == 204 || m_status == 304) {
        // No body, whatever the headers say. After an interim status the exchange is out of step.
        m_keepAlive = m_keepAlive && m_status >= 200;
        m_state = State::Complete;
        return;
    }
    const QByteArray length = header("content-length");
    if (!transferCodings.isEmpty()) {
        m_framing = Framing::Chunked;
        // Both framings at once: the chunks count, and the connection is not trusted afterwards.
        m_keepAlive = m_keepAlive && length.isEmpty();
        return;
    }
    if (!length.isEmpty()) {
        const std::optional<qint64> n = lengthValue(length);
        if (!n)
            return fail(Failure::NotHttp);
        m_framing = Framing::Length;
        m_length = m_remaining = *n;
        if (m_remaining == 0)
            m_state = State::Complete;
        return;
    }
    m_framing = Framing::UntilClose;
    m_keepAlive = false;
}

void ReplyParser::bodyBytes(const QByteArray& bytes, qsizetype& at, QByteArrayList& body) {
    const qsizetype left = bytes.size() - at;
    if (m_framing == Framing::UntilClose) {
        body.append(at == 0 ? bytes : bytes.mid(at));
        at = bytes.size();
        return;
    }
    if (m_framing == Framing::Chunked && m_chunk != Chunk::Data) {
        if (const std::optional<QByteArray> line = takeLine(bytes, at))
            chunkLine(*line);
        return;
    }
    const qsizetype take = qsizetype(std::min<qint64>(m_remaining, left));
    body.append(at == 0 && take == bytes.size() ? bytes : bytes.mid(at, take));
    at += take;
    m_remaining -= take;
    if (m_remaining > 0)
        return;
    if (m_framing == Framing::Length)
        m_state = State::Complete;
    else
        m_chunk = Chunk::DataEnd;
}

void ReplyParser::chunkLine(const QByteArray& line) {
    switch (m_chunk) {
    case Chunk::Size: {
        const std::optional<qint64> size = chunkSize(line);
        if (!size)
            return fail(Failure::NotHttp);
        m_lineBytes = 0;
        m_remaining = *size;
        m_chunk = *size == 0 ? Chunk::Trailers : Chunk::Data;
        return;
    }
    case Chunk::DataEnd:
        if (!line.isEmpty())
            return fail(Failure::NotHttp);
        m_lineBytes = 0;
        m_chunk = Chunk::Size;
        return;
    case Chunk::Trailers:
        // Trailer fields are read past, not kept; the blank line ends the reply.
        if (line.isEmpty())
            m_state = State::Complete;
        return;
    case Chunk::Data:
        return;
    }
}

void ReplyParser::fail(Failure why) {
    m_state = State::Failed;
    m_failure = why;
}
