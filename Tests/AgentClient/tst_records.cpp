// Decoding and encoding of the wire records, without the network.

#include "AgentErrors.h"
#include "Records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <functional>

namespace {

// Parses a fixture into a QJsonValue holding the array or the object at the document's top. Text
// that is not valid JSON stops the whole run through qFatal rather than failing one row, since
// every row built on a broken fixture would test nothing.
QJsonValue json(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", text.constData());
    // Any parsed document that is not an array is taken as an object here, so rows that need a
    // top-level array must write it as one, as the "an array, not an object" row does.
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Runs T::fromJson and turns the outcome into text: empty when decoding succeeds, or the
// DecodingError's localized description when it throws. The decoded value is thrown away, and any
// other exception escapes and fails the test.
template <class T> QString decodeFailure(const QByteArray& text) {
    try {
        (void)T::fromJson(json(text));
        return {};
    } catch (const DecodingError& e) {
        return e.localizedDescription();
    }
}

// The record types a row may name.
const QHash<QString, std::function<QString(const QByteArray&)>> decoders{
    {"PrinterDTO", decodeFailure<PrinterDTO>},
    {"PrinterStatusResponse", decodeFailure<PrinterStatusResponse>},
    {"AvailableResponse", decodeFailure<AvailableResponse>},
    {"ZplLogsResponse", decodeFailure<ZplLogsResponse>},
    {"AgentLogsResponse", decodeFailure<AgentLogsResponse>},
    {"DemosResponse", decodeFailure<DemosResponse>},
    {"QualityResponse", decodeFailure<QualityResponse>},
    {"OffsetResponse", decodeFailure<OffsetResponse>},
    {"DimsResponse", decodeFailure<DimsResponse>},
    {"InfoResponse", decodeFailure<InfoResponse>},
    {"OriginsResponse", decodeFailure<OriginsResponse>},
    {"NetworkScanResponse", decodeFailure<NetworkScanResponse>},
    {"NetworkPrintersResponse", decodeFailure<NetworkPrintersResponse>},
    {"AutostartResponse", decodeFailure<AutostartResponse>},
};

// A printer with only the required members, reused as a whole body, as an element of printer
// lists, as the device of a write request and as the source of the id "u1".
const QByteArray printer = R"({"deviceType":"printer","uid":"u1","name":"Desk","connection":"usb"})";

} // namespace

// Each *_data slot fills a table whose rows its partner slot then runs once each, so a row name
// shows up in the failure report.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // Which replies decode, and for those that do not, the words that name the record and member.
    void decoding_data() {
        // Names a key of decoders; a row naming a type that is not listed there fails in
        // decoding() with that name as its message.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: decodes

        // Turns the C strings into QStrings, reading failure as UTF-8 so that expected messages
        // may hold characters outside Latin-1.
        const auto row = [](const char* name, const char* record, const QByteArray& body,
                            const char* failure) {
            QTest::newRow(name) << QString::fromLatin1(record) << body << QString::fromUtf8(failure);
        };
        row("printer: required members only", "PrinterDTO", printer, "");
        row("printer: optionals null", "PrinterDTO",
            R"({"deviceType":"printer","uid":"u","name":"n","connection":"usb","version":null,"provider":null,"manufacturer":null})",
            "");
        // Messages read "Record.member is missing". Only some rows also check the "Couldn't read
        // the agent's reply" prefix, because decoding() checks that the message contains the row's
        // text, not that it equals it.
        row("printer: without connection", "PrinterDTO", R"({"deviceType":"printer","uid":"u","name":"n"})",
            "Couldn't read the agent's reply: PrinterDTO.connection is missing");
        row("printer: null uid", "PrinterDTO",
            R"({"deviceType":"printer","uid":null,"name":"n","connection":"usb"})",
            "Couldn't read the agent's reply: PrinterDTO.uid is null");
        // Four ways to miss a whole number are each refused: text, a fraction, a boolean, and
        // 9223372036854775808, which is one past the largest qint64.
        row("printer: version as text", "PrinterDTO",
            R"({"deviceType":"p","uid":"u","name":"n","connection":"usb","version":"1"})",
            "PrinterDTO.version is not a whole number");
        row("printer: version 1.5", "PrinterDTO",
            R"({"deviceType":"p","uid":"u","name":"n","connection":"usb","version":1.5})",
            "PrinterDTO.version is not a whole number");
        row("printer: version true", "PrinterDTO",
            R"({"deviceType":"p","uid":"u","name":"n","connection":"usb","version":true})",
            "PrinterDTO.version is not a whole number");
        row("printer: version beyond 64 bits", "PrinterDTO",
            R"({"deviceType":"p","uid":"u","name":"n","connection":"usb","version":9223372036854775808})",
            "PrinterDTO.version is not a whole number");
        row("printer: provider a number", "PrinterDTO",
            R"({"deviceType":"p","uid":"u","name":"n","connection":"usb","provider":7})",
            "PrinterDTO.provider is not text");
        // Unknown members, even nested objects or nulls, are ignored rather than refused.
        row("printer: extra members", "PrinterDTO",
            R"({"deviceType":"p","uid":"u","name":"n","connection":"usb","firmware":{"v":[1,2]},"x":null})",
            "");
        // A failure inside a list names the inner record and member, then the outer path with the
        // element's index. Here the index is 1 because only the second printer lacks its
        // connection.
        row("available: one bad printer fails the reply", "AvailableResponse",
            "{\"printer\":[" + printer + R"(,{"deviceType":"printer","uid":"u2","name":"n"}]})",
            "Couldn't read the agent's reply: PrinterDTO.connection is missing (in "
            "AvailableResponse.printer[1])");
        row("available: printer not a list", "AvailableResponse", R"({"printer":{}})",
            "AvailableResponse.printer is not a list");
        row("available: an array, not an object", "AvailableResponse", "[" + printer + "]",
            "AvailableResponse is not a JSON object");
        // Member names are matched exactly, so "printers" does not stand in for "printer".
        row("available: missing list", "AvailableResponse", R"({"printers":[]})",
            "AvailableResponse.printer is missing");
        // A number is not taken for a boolean, even 1.
        row("status: ok as 1", "PrinterStatusResponse", R"({"ok":1,"state":"ready","summary":"Ready"})",
            "PrinterStatusResponse.ok is not true or false");
        row("status: errors null", "PrinterStatusResponse",
            R"({"ok":true,"state":"ready","summary":"Ready","errors":null})", "");
        row("status: an error that is not text", "PrinterStatusResponse",
            R"({"ok":false,"state":"error","summary":"x","errors":["a",2]})",
            "PrinterStatusResponse.errors[1] is not text");
        // Whole-valued numbers written with a fraction or an exponent are accepted as integers,
        // and a negative label length is not refused.
        row("dims: 203.0 is a whole number", "DimsResponse",
            R"({"dpi":203.0,"headWidthDots":2.03e2,"labelLengthDots":-1})", "");
        row("dims: null dpi", "DimsResponse", R"({"dpi":null,"headWidthDots":1,"labelLengthDots":1})",
            "DimsResponse.dpi is null");
        row("quality: extra member", "QualityResponse", R"({"speed":4,"darkness":20,"probed":true})", "");
        row("offset: text instead of number", "OffsetResponse", R"({"x_dots":"3","y_dots":0})",
            "OffsetResponse.x_dots is not a whole number");
        row("offset: camel-case names are not the members", "OffsetResponse", R"({"xDots":1,"yDots":2})",
            "OffsetResponse.x_dots is missing");
        row("zpl logs: entry without bytes", "ZplLogsResponse",
            R"({"path":"/p","count":1,"entries":[{"ts":"t","src":"s","uid":"u","zpl":"^XA"}]})",
            "ZplLogEntry.bytes is missing (in ZplLogsResponse.entries[0])");
        row("zpl logs: offset_x as text", "ZplLogsResponse",
            R"({"path":"/p","count":1,"entries":[{"ts":"t","src":"s","uid":"u","bytes":3,"zpl":"^XA","offset_x":"1"}]})",
            "ZplLogEntry.offset_x is not a whole number");
        // 9223372036854775807, the largest qint64, decodes as a count, while one more is refused
        // in the version row above. Null and absent optionals may mix in one entry.
        row("zpl logs: all optionals", "ZplLogsResponse",
            R"({"path":"/p","count":9223372036854775807,"entries":[{"ts":"t","src":"s","uid":"u","bytes":3,"zpl":"^XA","origin":"https:\/\/a","truncated":true,"error":null,"offset_x":-4,"offset_y":null}]})",
            "");
        row("agent logs: a line that is a number", "AgentLogsResponse",
            R"({"path":"/p","count":1,"entries":[1]})", "AgentLogsResponse.entries[0] is not text");
        row("agent logs: note", "AgentLogsResponse",
            R"({"path":"/p","count":0,"entries":[],"note":"rotated"})", "");
        row("demos", "DemosResponse",
            R"({"demos":[{"id":"a","title":"t","description":"d","labelSize":"4x6"}]})", "");
        row("info: without arch", "InfoResponse",
            R"({"hostname":"h","machineId":"m","os":"o","osPretty":"p","kernel":"k","agentVersion":"v"})",
            "InfoResponse.arch is missing");
        // approved_at must be present and must be text, but the third row shows that text which is
        // no date still decodes. approvedAt_data gives the value it then takes.
        row("origins: without approved_at", "OriginsResponse",
            R"({"origins":[{"origin":"https:\/\/a","source":"user"}]})",
            "OriginEntry.approved_at is missing (in OriginsResponse.origins[0])");
        row("origins: approved_at a number", "OriginsResponse",
            R"({"origins":[{"origin":"https:\/\/a","source":"user","approved_at":5}]})",
            "OriginEntry.approved_at is not text");
        row("origins: approved_at no date at all", "OriginsResponse",
            R"({"origins":[{"origin":"https:\/\/a","source":"user","approved_at":"yesterday"}]})", "");
        row("scan: port as text", "NetworkScanResponse",
            R"({"printers":[{"name":"n","host":"h","port":"9100","model":"m","source":"mdns"}]})",
            "NetworkScanPrinter.port is not a whole number");
        // This list is optional: absent and null both decode, while a present value of the wrong
        // kind still fails.
        row("network printers: empty object", "NetworkPrintersResponse", "{}", "");
        row("network printers: null list", "NetworkPrintersResponse", R"({"printers":null})", "");
        row("network printers: list is an object", "NetworkPrintersResponse", R"({"printers":{}})",
            "NetworkPrintersResponse.printers is not a list");
        // A required member that is present as null gives "is null", a different message from "is
        // missing".
        row("autostart: state null", "AutostartResponse", R"({"state":null})",
            "AutostartResponse.state is null");
    }
    void decoding() {
        QFETCH(QString, record);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        // Stops a misspelt record name early. QHash::value would otherwise return an empty
        // std::function, and calling it throws std::bad_function_call instead of giving a readable
        // failure.
        QVERIFY2(decoders.contains(record), qPrintable(record));
        const QString got = decoders.value(record)(body);
        if (failure.isEmpty())
            QVERIFY2(got.isEmpty(), qPrintable(got));
        else
            QVERIFY2(got.contains(failure), qPrintable(got));
    }

    // An absent optional and a null one decode the same way, both leaving errors unset. An empty
    // list is set, so it compares unequal to them.
    void optionalsMissingAndNullAreAbsent() {
        const auto missing =
            PrinterStatusResponse::fromJson(json(R"({"ok":true,"state":"ready","summary":"R"})"));
        const auto null = PrinterStatusResponse::fromJson(
            json(R"({"ok":true,"state":"ready","summary":"R","errors":null})"));
        const auto empty =
            PrinterStatusResponse::fromJson(json(R"({"ok":true,"state":"ready","summary":"R","errors":[]})"));
        QVERIFY(!missing.errors);
        QCOMPARE(missing, null);
        QVERIFY(empty.errors && empty.errors->isEmpty());
        QVERIFY(!(missing == empty)); // no list is not an empty list

        const auto dims = DimsResponse::fromJson(
            json(R"({"dpi":300,"headWidthDots":1248,"labelLengthDots":9007199254740993})"));
        // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold, so a reading that
        // went through double would land on a neighbouring value.
        QCOMPARE(dims.labelLengthDots, Q_INT64_C(9007199254740993)); // exact beyond double precision
    }

    // toJson writes an optional member only when it is set, so the bare printer gives back exactly
    // its four required members beside "data".
    void writeRequestCarriesOnlyPresentOptionals() {
        const PrinterDTO bare = PrinterDTO::fromJson(json(printer));
        const WriteRequest write{bare, "^XA^XZ"};
        QCOMPARE(
            write.toJson(),
            json(
                R"({"device":{"deviceType":"printer","uid":"u1","name":"Desk","connection":"usb"},"data":"^XA^XZ"})")
                .toObject());
        // "extra" is not a member of the record, so toJson leaves it out and the round trip below
        // still compares equal.
        const PrinterDTO full = PrinterDTO::fromJson(json(
            R"({"deviceType":"printer","uid":"u1","name":"Desk","connection":"usb","version":2,"provider":"cups","manufacturer":"M","extra":1})"));
        QCOMPARE(
            full.toJson(),
            json(
                R"({"deviceType":"printer","uid":"u1","name":"Desk","connection":"usb","version":2,"provider":"cups","manufacturer":"M"})")
                .toObject());
        QCOMPARE(PrinterDTO::fromJson(full.toJson()), full);
    }

    // QCOMPARE on QJsonObject compares every key, so any extra member written by a body helper
    // would fail these checks.
    void bodiesHoldExactlyTheirMembers() {
        QCOMPARE(qualityBody(4, 22), json(R"({"speed":4,"darkness":22})").toObject());
        QCOMPARE(offsetBody(-8, 12), json(R"({"x_dots":-8,"y_dots":12})").toObject());
        QCOMPARE(originBody("https://shop.example"), QJsonObject({{"origin", "https://shop.example"}}));
        QCOMPARE(NetworkPrinterAddBody({"Bay", "10.0.0.5", 9100}).toJson(),
                 json(R"({"name":"Bay","host":"10.0.0.5","port":9100})").toObject());
        QCOMPARE(AutostartUpdateBody{false}.toJson(), json(R"({"enabled":false})").toObject());
    }

    // Each expected value is an instant in UTC on 2025-03-01. Text that cannot be read as a date
    // with a time zone gives distantPast() instead of throwing.
    void approvedAt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const auto utc = [](int h, int m, int s, int ms) {
            return QDateTime(QDate(2025, 3, 1), QTime(h, m, s, ms), QTimeZone::utc());
        };
        const QDateTime past = OriginEntry::distantPast();
        QTest::newRow("fractional seconds") << "2025-03-01T10:00:00.250Z" << utc(10, 0, 0, 250);
        QTest::newRow("whole seconds") << "2025-03-01T10:00:00Z" << utc(10, 0, 0, 0);
        // 12:30 at +02:30 less the offset is 10:00 UTC, the same instant as the whole-seconds row.
        QTest::newRow("offset") << "2025-03-01T12:30:00+02:30" << utc(10, 0, 0, 0);
        // 05:00 at -05:00 is 10:00 UTC, and only the first three fractional digits survive as 123
        // ms.
        QTest::newRow("negative offset, many digits")
            << "2025-03-01T05:00:00.123456789-05:00" << utc(10, 0, 0, 123);
        QTest::newRow("lower-case separators") << "2025-03-01t10:00:00z" << utc(10, 0, 0, 0);
        QTest::newRow("a word") << "yesterday" << past;
        QTest::newRow("empty") << "" << past;
        // From here every row falls back to distantPast: a missing zone, a space for T, a day or
        // hour out of range, an offset without a colon, and a bare date.
        QTest::newRow("no time zone") << "2025-03-01T10:00:00" << past;
        QTest::newRow("space for T") << "2025-03-01 10:00:00Z" << past;
        QTest::newRow("impossible day") << "2025-02-30T10:00:00Z" << past;
        QTest::newRow("hour 24") << "2025-03-01T24:00:00Z" << past;
        QTest::newRow("offset without colon") << "2025-03-01T10:00:00+0000" << past;
        QTest::newRow("date only") << "2025-03-01" << past;
    }
    void approvedAt() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QJsonObject o{{"origin", "https://a"}, {"source", "user"}, {"approved_at", text}};
        const OriginEntry e = OriginEntry::fromJson(o);
        // Also compared as milliseconds since the epoch, so a row passes only when the two
        // instants agree to the millisecond.
        QCOMPARE(e.approvedAt, expected);
        QCOMPARE(e.approvedAt.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    }

    void distantPastIsTheStartOfYearOne() {
        QCOMPARE(OriginEntry::distantPast().toUTC().toString(Qt::ISODate),
                 QStringLiteral("0001-01-01T00:00:00Z"));
    }

    // Ids join chosen members. A ZPL entry's id is ts|uid|bytes, so two entries that differ only
    // in error share an id while comparing unequal.
    void identities() {
        const auto zpl = [](const char* error) {
            QJsonObject o{{"ts", "T1"}, {"src", "ui"}, {"uid", "U1"}, {"bytes", 120}, {"zpl", "^XA"}};
            // error is inserted only when given, so zpl(nullptr) has no error member at all.
            if (error)
                o.insert("error", error);
            return ZplLogEntry::fromJson(o);
        };
        QCOMPARE(zpl(nullptr).id(), QStringLiteral("T1|U1|120"));
        QCOMPARE(zpl("x").id(), zpl(nullptr).id());
        QVERIFY(!(zpl("x") == zpl(nullptr)));

        const QJsonObject hostPort{
            {"name", "n"}, {"host", "10.0.0.5"}, {"port", 9100}, {"model", "m"}, {"source", "s"}};
        // Both ids come from host and port, but the network printer's id carries the "net:" prefix
        // and the scan result's id does not.
        QCOMPARE(NetworkPrinterDTO::fromJson(hostPort).id(), QStringLiteral("net:10.0.0.5:9100"));
        QCOMPARE(NetworkScanPrinter::fromJson(hostPort).id(), QStringLiteral("10.0.0.5:9100"));
        QCOMPARE(PrinterDTO::fromJson(json(printer)).id(), QStringLiteral("u1"));
        QCOMPARE(
            OriginEntry::fromJson(QJsonObject{{"origin", "https://a"}, {"source", "s"}, {"approved_at", "x"}})
                .id(),
            QStringLiteral("https://a"));
    }

    // Equal records hash alike, so sets and hashes agree with equality.
    void hashAgreesWithEquality() {
        const auto origin = [](const char* at) {
            return OriginEntry::fromJson(
                QJsonObject{{"origin", "https://a"}, {"source", "user"}, {"approved_at", at}});
        };
        const OriginEntry utc = origin("2025-03-01T10:00:00Z");
        const OriginEntry shifted = origin("2025-03-01T12:00:00.000+02:00");
        // Equality compares instants: 12:00 at +02:00 and 10:00Z are the same moment, and their
        // hashes must match too.
        QCOMPARE(utc, shifted);
        QCOMPARE(qHash(utc), qHash(shifted));
        // "nonsense" decodes to distantPast, a third date distinct from the one shared instant, so
        // the set holds two.
        QCOMPARE(QSet<OriginEntry>({utc, shifted, origin("nonsense")}).size(), 2);

        const auto status = [](const QByteArray& extra) {
            return PrinterStatusResponse::fromJson(
                json(R"({"ok":true,"state":"ready","summary":"R")" + extra + "}"));
        };
        // Absent errors and null errors are one value, an empty errors list is a second, and an
        // empty warnings list is a third. Warnings must therefore be a member that counts toward
        // equality, giving 3.
        QCOMPARE(QSet<PrinterStatusResponse>({status(""), status(R"(,"errors":null)"),
                                              status(R"(,"errors":[])"), status(R"(,"warnings":[])")})
                     .size(),
                 3);
        const PrinterDTO a = PrinterDTO::fromJson(json(printer));
        PrinterDTO b = a;
        QCOMPARE(qHash(a, 7), qHash(b, 7));
        // The fixture has no version, so setting 0 turns absent into present. That must count as a
        // difference in both equality and the set.
        b.version = 0;
        QVERIFY(!(a == b));
        QCOMPARE(QSet<PrinterDTO>({a, b, a}).size(), 2);
    }

    // An AgentClientError reads "HTTP code: body". A body that is not valid UTF-8 leaves only the
    // prefix, and what() gives the same text encoded as UTF-8. Any other std::exception gives its
    // what().
    void errorTextOfAnyException() {
        QCOMPARE(errorText(AgentClientError(500, "boom")), QStringLiteral("HTTP 500: boom"));
        QCOMPARE(errorText(AgentClientError(404, "caf\xc3\xa9")), QStringLiteral("HTTP 404: café"));
        QCOMPARE(errorText(AgentClientError(404, "\xff\xfe bad")), QStringLiteral("HTTP 404: "));
        QCOMPARE(errorText(AgentClientError(502, "")), QStringLiteral("HTTP 502: "));
        QCOMPARE(AgentClientError(418, "x").code(), 418);
        QCOMPARE(AgentClientError::domain(), QStringLiteral("AgentClient"));
        QCOMPARE(errorText(std::runtime_error("plain")), QStringLiteral("plain"));
        QCOMPARE(QString::fromUtf8(AgentClientError(404, "caf\xc3\xa9").what()),
                 QStringLiteral("HTTP 404: café"));
    }

    // A long error body is kept only in part, never cut inside a character.
    void longErrorBodyIsCut_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The bound is in bytes of the body. A body longer than it keeps at most that many bytes,
        // gains "…", and loses whole characters only.
        const qsizetype max = AgentClientError::maxBodyBytes;
        const QByteArray fill(max - 1, 'a');
        QTest::newRow("exactly the bound") << QByteArray(max, 'a') << QString(max, 'a');
        QTest::newRow("one byte over") << QByteArray(max + 1, 'a') << QString(max, 'a') + "…";
        QTest::newRow("sixty megabytes") << QByteArray(60 * 1024 * 1024, 'b') << QString(max, 'b') + "…";
        // Of max bytes, max-1 are 'a' and the last is the first byte of é. That partial character
        // is dropped, leaving max-1 'a'.
        QTest::newRow("a two-byte character across the bound")
            << fill + "\xc3\xa9" + "tail" << QString(max - 1, 'a') + "…";
        // The four-byte character begins at byte max-2, so only two of its bytes fit. All four are
        // dropped, leaving max-2 'a'.
        QTest::newRow("a four-byte character across the bound")
            << QByteArray(max - 2, 'a') + "\xf0\x9f\x98\x80" << QString(max - 2, 'a') + "…";
        // One byte over the bound, yet the expected text is empty with no "…", because text that
        // is not UTF-8 is dropped whole before any cut.
        QTest::newRow("not UTF-8 before the bound") << "\xff" + QByteArray(max, 'a') << QString();
    }
    // Also checks that cutting the body leaves the status code as given.
    void longErrorBodyIsCut() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const AgentClientError e(500, body);
        QCOMPARE(e.localizedDescription(), QStringLiteral("HTTP 500: ") + expected);
        QCOMPARE(e.code(), 500);
    }
};

// Runs the slots under a QCoreApplication with no GUI. The .moc include that follows is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
