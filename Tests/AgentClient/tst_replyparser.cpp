// The client's reading of HTTP replies, without the network: how each framing ends a body, what is
// refused, and when a connection may carry another request. Every reply is read whole and a byte at
// a time, which must come to the same.

#include "ReplyParser.h"

#include <QTest>

namespace {

struct Read {
    QString state; // "complete", "waiting", or the failure: "not HTTP", "head too large", "encoded"
    int status = 0;
    QByteArray body;
    bool reusable = false;
};

// Builds a fresh parser for each call and feeds the pieces in order into one body list. It calls
// closed() only after the last piece, as a peer hanging up after its final byte would. A failure
// outranks the parser state, so the state is read only when failure() is None. Status, body and
// reusable are read in every case, so a refused reply still shows what was delivered before the
// refusal; for example, "ab" when a chunk ran past its size.
Read read(const QByteArrayList& pieces, bool closed) {
    ReplyParser parser;
    QByteArrayList body;
    for (const QByteArray& piece : pieces)
        parser.feed(piece, body);
    if (closed)
        parser.closed();
    Read r;
    switch (parser.failure()) {
    case ReplyParser::Failure::NotHttp:
        r.state = QStringLiteral("not HTTP");
        break;
    case ReplyParser::Failure::HeadTooLarge:
        r.state = QStringLiteral("head too large");
        break;
    case ReplyParser::Failure::Encoded:
        r.state = QStringLiteral("encoded");
        break;
    case ReplyParser::Failure::None:
        r.state = parser.state() == ReplyParser::State::Complete ? QStringLiteral("complete")
                                                                 : QStringLiteral("waiting");
    }
    r.status = parser.status();
    // join() with no separator concatenates the pieces feed() appended, so the split between
    // pieces never shows in the compared body.
    r.body = body.join();
    r.reusable = parser.reusable();
    return r;
}

// Splits the bytes into one-byte arrays, so "ok" becomes {"o", "k"}. This makes every byte
// boundary a piece boundary for the parser.
QByteArrayList bytewise(const QByteArray& bytes) {
    QByteArrayList out;
    for (char c : bytes)
        out.append(QByteArray(1, c));
    return out;
}

} // namespace

class TestReplyParser : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the reply bytes, whether the connection closes after them, and the expected
    // state, status, body and reusable flag. A status of 0 appears only where the status line
    // itself was refused.
    void replies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("closed"); // the agent closes the connection after these bytes
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reusable");
        // Wraps QTest::newRow so each case fits one call; the state is converted to QString to
        // match its column.
        const auto row = [](const char* name, const QByteArray& reply, bool closed, const char* state,
                            int status, const QByteArray& body, bool reusable) {
            QTest::newRow(name) << reply << closed << QString(state) << status << body << reusable;
        };
        row("length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, "complete", 200, "hello",
            true);
        row("length, bare LF, no reason", "HTTP/1.1 200\nContent-Length: 2\n\nok", false, "complete", 200,
            "ok", true);
        // Five of the nine promised bytes have arrived: the body so far is delivered, but the
        // reply stays waiting and the connection cannot be reused.
        row("length, not all there", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", false, "waiting",
            200, "hello", false);
        // Unlike the until-close framing, a close before the promised length is reached does not
        // complete the reply; it stays waiting.
        row("length, cut by the close", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", true, "waiting",
            200, "hello", false);
        row("length zero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, "complete", 200, "", true);
        // Repeating an equal length is accepted, while two different lengths, or a length that is
        // not a plain number such as -2, are refused with nothing delivered.
        row("the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok",
            false, "complete", 200, "ok", true);
        row("two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok", false,
            "not HTTP", 200, "", false);
        row("a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: -2\r\n\r\nok", false,
            "not HTTP", 200, "", false);
        // Chunk sizes are hexadecimal: "5" is the five bytes "hello" and "A" is the ten bytes ",
        // world!!!". The ";x=y" extension and the "T: 1" trailer add nothing to the body.
        row("chunked, with an extension and a trailer",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\nA\r\n, "
            "world!!!\r\n0\r\nT: 1\r\n\r\n",
            false, "complete", 200, "hello, world!!!", true);
        row("chunked, not ended", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true,
            "waiting", 200, "hello", false);
        row("chunked, a bad size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
            "not HTTP", 200, "", false);
        // Size 2 followed by "abc": the two counted bytes are delivered, then the extra byte where
        // the line end belongs is refused.
        row("chunked, data longer than its size",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", false, "not HTTP", 200, "ab",
            false);
        // With both framings present the chunks frame the body and the length of 100 is ignored,
        // but the connection is still marked not reusable.
        row("chunked beside a length: the chunks count",
            "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: "
            "chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
            false, "complete", 200, "ok", false);
        // With neither a length nor chunking, the body runs until the close. It completes only
        // once closed and is never reusable.
        row("until the close", "HTTP/1.1 200 OK\r\n\r\nall of it", true, "complete", 200, "all of it", false);
        row("until the close, still open", "HTTP/1.1 200 OK\r\n\r\nall of", false, "waiting", 200, "all of",
            false);
        row("HTTP/1.0 is not kept", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", false, "complete", 200,
            "ok", false);
        row("Connection: close is not kept",
            "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok", false, "complete", 200,
            "ok", false);
        // Bytes after the end of the body leave the reply complete, but they keep the connection
        // from carrying another request.
        row("bytes past the end are not kept", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP", false,
            "complete", 200, "ok", false);
        // A 204 reply has no body, whatever its Content-Length says, so it completes right after
        // the head and stays reusable.
        row("204 has no body", "HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n", false, "complete",
            204, "", true);
        row("a 1xx status is the answer, with no body", "HTTP/1.1 199 Odd\r\n\r\n", false, "complete", 199,
            "", false);
        row("an error status is read like any other", "HTTP/1.1 401 No\r\nContent-Length: 4\r\n\r\nnope",
            false, "complete", 401, "nope", true);
        // A gzip content coding is refused as "encoded", and none of its bytes reach the body;
        // identity counts as no coding.
        row("compressed", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 2\r\n\r\n\x1f\x8b",
            false, "encoded", 200, "", false);
        row("identity is no coding",
            "HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\nContent-Length: 2\r\n\r\nok", false, "complete",
            200, "ok", true);
        row("a compressing transfer coding",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", false,
            "encoded", 200, "", false);
        row("not HTTP", "<html>hello</html>\r\n", false, "not HTTP", 0, "", false);
        row("a status of two digits", "HTTP/1.1 20 OK\r\n\r\n", false, "not HTTP", 0, "", false);
        row("a folded header", "HTTP/1.1 200 OK\r\nX: a\r\n b\r\nContent-Length: 0\r\n\r\n", false,
            "not HTTP", 200, "", false);
        // A head that never ends is refused once it exceeds maxHeadBytes. The same cap holds for a
        // chunk-size line that never ends.
        row("headers without end", "HTTP/1.1 200 OK\r\nX: " + QByteArray(ReplyParser::maxHeadBytes, 'a'),
            false, "head too large", 200, "", false);
        row("a chunk-size line without end",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" +
                QByteArray(ReplyParser::maxHeadBytes, 'a'),
            false, "head too large", 200, "", false);
    }
    // Runs each row twice, with the reply whole and byte by byte, against the same expectations,
    // so no split point may change the outcome.
    void replies() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, closed);
        for (const QByteArrayList& pieces : {QByteArrayList{reply}, bytewise(reply)}) {
            const Read r = read(pieces, closed);
            QTEST(r.state, "state");
            QTEST(r.status, "status");
            QTEST(r.body, "body");
            QTEST(r.reusable, "reusable");
        }
    }

    // A length past what 64 bits hold is over any cap, not a wrapped small number.
    void hugeLength() {
        // Only the head is fed. The check is that an overlong decimal length comes out above 2^40
        // rather than wrapping to a small value.
        ReplyParser parser;
        QByteArrayList body;
        parser.feed("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", body);
        QVERIFY(parser.contentLength() > qint64(1) << 40);
    }
};

// No QApplication is needed, since the parser is driven directly without an event loop.
QTEST_APPLESS_MAIN(TestReplyParser)
#include "tst_replyparser.moc"
