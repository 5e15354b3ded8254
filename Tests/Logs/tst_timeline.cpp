// The timeline's pure logic: entry times, agent-line stamps, merge order, search, ids and export text.
// Runs in Asia/Kolkata (+05:30, no daylight saving) so that a zone mistake shows in the strings.

#include "Timeline.h"

#include <QTest>

namespace {

// Builds a ZPL record with src "usb" and a short label body; uid and bytes default to "p1" and 10
// so that rows can tell records apart by uid alone.
ZplLogEntry record(QString ts, QString uid = QStringLiteral("p1"), qint64 bytes = 10) {
    ZplLogEntry z;
    z.ts = std::move(ts);
    z.src = QStringLiteral("usb");
    z.uid = std::move(uid);
    z.bytes = bytes;
    z.zpl = QStringLiteral("^XA^FDhi^FS^XZ");
    return z;
}

// 2024-05-01 12:00:00.000 in Kolkata.
constexpr qint64 noon = 1714545000000;
// The agent-line stamp for noon local time is 26 characters wide (10 date, 1 space, 8 time, 7
// fraction), so the 27th character is the separator and the message starts at the 28th.
const QString stamp = QStringLiteral("2024/05/01 12:00:00.000000");

} // namespace

// Each `_data` slot fills a table whose columns the same-named test reads with QFETCH, so column
// names and types must match on both sides.
class TimelineTest : public QObject {
    Q_OBJECT
private slots:
    void iso8601_data();
    void iso8601();
    void agentLines_data();
    void agentLines();
    void mergeOrdersStablyZplFirst();
    void filter_data();
    void filter();
    void plainText_data();
    void plainText();
    void ids_data();
    void ids();
    void exportJoinsOldestFirst();
};

// Kolkata is UTC+05:30, so every readable row names the instant 06:30Z, which is `noon`; the
// offset rows shift the clock time by their offset to land on it.
void TimelineTest::iso8601_data() {
    QTest::addColumn<QString>("ts");
    QTest::addColumn<qint64>("msecs"); // -1: unreadable
    QTest::newRow("utc") << "2024-05-01T06:30:00.000Z" << noon;
    QTest::newRow("offset") << "2024-05-01T08:30:00.250+02:00" << noon + 250;
    QTest::newRow("negative offset") << "2024-05-01T01:30:00.5-05:00" << noon + 500;
    // The fraction is cut to milliseconds, not rounded: .123456 gives 123, and a single digit such
    // as .5 gives 500.
    QTest::newRow("microseconds dropped") << "2024-05-01T06:30:00.123456Z" << noon + 123;
    QTest::newRow("no fraction") << "2024-05-01T06:30:00Z" << qint64(-1);
    QTest::newRow("no zone") << "2024-05-01T06:30:00.000" << qint64(-1);
    QTest::newRow("space for T") << "2024-05-01 06:30:00.000Z" << qint64(-1);
    // Well-formed text is still rejected when the date or hour does not exist on the calendar.
    QTest::newRow("30 February") << "2024-02-30T06:30:00.000Z" << qint64(-1);
    QTest::newRow("hour 24") << "2024-05-01T24:00:00.000Z" << qint64(-1);
    QTest::newRow("garbage") << "yesterday" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TimelineTest::iso8601() {
    QFETCH(QString, ts);
    QFETCH(qint64, msecs);
    const auto parsed = EntryTime::parseIso8601(ts);
    // `value_or(-1)` turns a rejected parse into the table's -1 marker.
    QCOMPARE(parsed.value_or(-1), msecs);
    const UnifiedLogEntry entry = UnifiedLogEntry::zpl(record(ts));
    // An unreadable time sorts as `EntryTime::distantPast`, which puts such entries before all
    // others in a merge.
    QCOMPARE(entry.msecs(), msecs == -1 ? EntryTime::distantPast : msecs);
    // A row shows an unreadable time as received.
    QCOMPARE(entry.rowTimeText(), msecs == -1 ? ts : EntryTime::timeOnly(msecs));
}

// Lines without a valid stamp take the load time passed in `agentLines` (42000) and keep the whole
// line as their message.
void TimelineTest::agentLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("message");
    const qint64 load = 42000;
    QTest::newRow("28 characters") << stamp + " x" << noon << "x";
    // Exactly 27 characters is a stamp and separator with nothing after it, which is not accepted
    // as a stamp line.
    QTest::newRow("27 characters") << stamp + " " << load << QString(stamp + " ");
    QTest::newRow("message") << stamp + " printer ready" << noon << "printer ready";
    QTest::newRow("any 27th character") << stamp + "|ready" << noon << "ready";
    QTest::newRow("milliseconds kept") << "2024/05/01 12:00:00.987654 go" << noon + 987 << "go";
    QTest::newRow("not a stamp") << "panic: something went wrong here" << load
                                 << "panic: something went wrong here";
    QTest::newRow("bad month") << "2024/13/01 12:00:00.000000 x" << load << "2024/13/01 12:00:00.000000 x";
    QTest::newRow("short fraction") << "2024/05/01 12:00:00.000 hello" << load
                                    << "2024/05/01 12:00:00.000 hello";
    // Width is counted in characters, so non-ASCII text after the stamp does not shift the cut.
    QTest::newRow("accents after stamp") << stamp + " déjà vu" << noon << "déjà vu";
    // A combining accent joins the stamp's last digit, so the first 26 characters are no stamp.
    QTest::newRow("combining mark on stamp")
        << stamp + QString(QChar(0x0301)) + " x" << load << QString(stamp + QChar(0x0301) + " x");
    // 27 emoji are 54 code units but only 27 characters.
    QString emoji;
    // Each appended UTF-8 sequence is one emoji, a surrogate pair in QString, so a count by code
    // units would see 54 and wrongly treat the first 26 as a stamp.
    for (int i = 0; i < 27; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x91\x8D");
    QTest::newRow("27 emoji") << emoji << load << emoji;
    QTest::newRow("empty") << "" << load << "";
}

void TimelineTest::agentLines() {
    QFETCH(QString, line);
    QFETCH(qint64, msecs);
    QFETCH(QString, message);
    // The load time here must equal `load` in the data rows.
    const UnifiedLogEntry entry = Timeline::agentEntry(line, 42000);
    QVERIFY(!entry.isZpl());
    QCOMPARE(entry.msecs(), msecs);
    QCOMPARE(entry.agentLine().message, message);
    // `raw` is always the untouched line, whether or not a stamp was found.
    QCOMPARE(entry.agentLine().raw, line);
}

// Worked order: the unreadable record sorts first at `distantPast`, "earliest" follows at
// 11:59:59, the four noon entries put ZPL before agent and keep input order within each source,
// "later" follows at noon+1000, and the stampless line at the load time noon+5000 comes last.
void TimelineTest::mergeOrdersStablyZplFirst() {
    const QString same = QStringLiteral("2024-05-01T06:30:00.000Z");
    const QList<ZplLogEntry> zpl = {record(same, "late", 1), record("2024-05-01T06:30:01.000Z", "later", 2),
                                    record("bad time", "unreadable", 3), record(same, "late2", 4)};
    const QStringList agent = {stamp + " first", "2024/05/01 11:59:59.000000 earliest", stamp + " second",
                               "no stamp at all, so the load's time"};
    const QList<UnifiedLogEntry> merged = Timeline::merge(zpl, agent, noon + 5000);
    QStringList order;
    for (const UnifiedLogEntry& e : merged)
        order << (e.isZpl() ? e.zplRecord().uid : e.agentLine().message);
    QCOMPARE(order, QStringList({"unreadable", "earliest", "late", "late2", "first", "second", "later",
                                 "no stamp at all, so the load's time"}));
}

// The search is trimmed and compared without case, and it spans uid, src, origin, ZPL body, error
// and agent message, joined by single spaces; ts, bytes and the agent stamp are left out.
void TimelineTest::filter_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    // An empty or blank search returns every entry in merged order: p1 at noon, then agent one, p2
    // and Agent Two at one, two and three seconds later.
    QTest::newRow("empty") << "" << QStringList({"p1", "agent one", "p2", "Agent Two"});
    QTest::newRow("spaces only") << "   " << QStringList({"p1", "agent one", "p2", "Agent Two"});
    QTest::newRow("upper case with spaces") << "  AGENT TWO \t" << QStringList({"Agent Two"});
    QTest::newRow("uid") << "p2" << QStringList({"p2"});
    QTest::newRow("src") << "NET" << QStringList({"p2"});
    QTest::newRow("origin") << "shop.example" << QStringList({"p1"});
    QTest::newRow("zpl") << "^fdhello" << QStringList({"p1"});
    QTest::newRow("error") << "paper out" << QStringList({"p2"});
    QTest::newRow("fields joined by a space") << "p1 usb" << QStringList({"p1"});
    QTest::newRow("ts not searched") << "2024-05" << QStringList();
    QTest::newRow("bytes not searched") << "777" << QStringList();
    QTest::newRow("agent stamp not searched") << "2024/05" << QStringList();
    // Only outer whitespace is trimmed, so a doubled inner space no longer matches the message's
    // single space.
    QTest::newRow("inner spaces kept") << "agent  one" << QStringList();
    QTest::newRow("nothing") << "zzz" << QStringList();
}

void TimelineTest::filter() {
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    // Both records use 777 bytes, so a hit on "777" could only come from searching bytes.
    ZplLogEntry a = record("2024-05-01T06:30:00.000Z", "p1", 777);
    a.origin = QStringLiteral("https://shop.example");
    a.zpl = QStringLiteral("^XA\n^FDHello^FS\n^XZ");
    ZplLogEntry b = record("2024-05-01T06:30:02.000Z", "p2", 777);
    b.src = QStringLiteral("network");
    b.error = QStringLiteral("Paper out");
    const QList<UnifiedLogEntry> merged = Timeline::merge(
        {a, b}, {"2024/05/01 12:00:01.000000 agent one", "2024/05/01 12:00:03.000000 Agent Two"}, 0);
    QStringList found;
    for (const UnifiedLogEntry& e : Timeline::filteredEntries(merged, search))
        found << (e.isZpl() ? e.zplRecord().uid : e.agentLine().message);
    QCOMPARE(found, expected);
}

// Text is local time to milliseconds, then a tag padded to the width of AGENT, then fields; a ZPL
// body follows on a second line indented four spaces, with each "\n" turned into a space and "\r"
// left in place.
void TimelineTest::plainText_data() {
    QTest::addColumn<UnifiedLogEntry>("entry");
    QTest::addColumn<QString>("text");
    ZplLogEntry z = record("2024-05-01T06:30:00.007Z", "printer-1", 1234);
    z.zpl = QStringLiteral("^XA\n^FDHi^FS\r\n^XZ");
    QTest::newRow("zpl, no options") << UnifiedLogEntry::zpl(z)
                                     << "2024-05-01 12:00:00.007 [ZPL  ] uid=printer-1 src=usb bytes=1234\n"
                                        "    ^XA ^FDHi^FS\r ^XZ";
    ZplLogEntry all = z;
    all.origin = QStringLiteral("https://a.example");
    all.truncated = true;
    all.error = QStringLiteral("boom");
    all.zpl = QStringLiteral("^XA^XZ");
    QTest::newRow("zpl, every option")
        << UnifiedLogEntry::zpl(all)
        << "2024-05-01 12:00:00.007 [ZPL  ] uid=printer-1 src=usb bytes=1234 origin=https://a.example "
           "(truncated to 16KB) ERROR=boom\n    ^XA^XZ";
    // An origin or error that has been set prints even when empty, while a record that never set
    // them, as in the first row, prints neither.
    ZplLogEntry empty = all;
    empty.origin = QString();
    empty.truncated = false;
    empty.error = QString();
    QTest::newRow("zpl, empty origin and error, not truncated")
        << UnifiedLogEntry::zpl(empty)
        << "2024-05-01 12:00:00.007 [ZPL  ] uid=printer-1 src=usb bytes=1234 origin= ERROR=\n    ^XA^XZ";
    ZplLogEntry unreadable = record("not a time", "u", 0);
    unreadable.zpl = QString();
    // `distantPast` formats as year 1, and an empty body still leaves the four-space indent line.
    QTest::newRow("zpl, unreadable time")
        << UnifiedLogEntry::zpl(unreadable) << "0001-01-01 00:00:00.000 [ZPL  ] uid=u src=usb bytes=0\n    ";
    QTest::newRow("agent") << Timeline::agentEntry(stamp + " printer ready", 0)
                           << "2024-05-01 12:00:00.000 [AGENT] printer ready";
    // A stampless agent line shows its load time, noon+1 giving .001.
    QTest::newRow("agent without stamp")
        << Timeline::agentEntry("short line", noon + 1) << "2024-05-01 12:00:00.001 [AGENT] short line";
}

void TimelineTest::plainText() {
    QFETCH(UnifiedLogEntry, entry);
    QFETCH(QString, text);
    QCOMPARE(entry.plainText(), text);
}

// A ZPL id joins the raw ts, uid and bytes after "z|"; an agent id gives seconds with millisecond
// fraction, then a hash of the raw line.
void TimelineTest::ids_data() {
    QTest::addColumn<UnifiedLogEntry>("entry");
    QTest::addColumn<QString>("id");
    // The hash uses the process-wide seed, which can differ between runs, so the expected value is
    // computed here rather than written out.
    const QString hash = QString::number(qint64(qHash(stamp + " x", QHashSeed::globalSeed())));
    QTest::newRow("zpl") << UnifiedLogEntry::zpl(record("2024-05-01T06:30:00.000Z", "printer-1", 99))
                         << "z|2024-05-01T06:30:00.000Z|printer-1|99";
    QTest::newRow("zpl, unreadable time") << UnifiedLogEntry::zpl(record("??", "u", 0)) << "z|??|u|0";
    QTest::newRow("agent, whole second") << Timeline::agentEntry(stamp + " x", 0) << "a|1714545000.0|" + hash;
    // The microseconds .123999 cut to .123, as in parsing.
    QTest::newRow("agent, fraction") << Timeline::agentEntry("2024/05/01 12:00:00.123999 x", 0)
                                     << "a|1714545000.123|" +
                                            QString::number(
                                                qint64(qHash(QStringLiteral("2024/05/01 12:00:00.123999 x"),
                                                             QHashSeed::globalSeed())));
    // The id hashes the third argument, the raw line, not the message "m"; -1500 ms prints as -1.5
    // seconds.
    QTest::newRow("agent, before 1970")
        << UnifiedLogEntry::agent(-1500, "m", stamp + " x") << "a|-1.5|" + hash;
}

void TimelineTest::ids() {
    QFETCH(UnifiedLogEntry, entry);
    QFETCH(QString, id);
    QCOMPARE(entry.id(), id);
}

void TimelineTest::exportJoinsOldestFirst() {
    const QList<UnifiedLogEntry> merged = Timeline::merge({record("2024-05-01T06:30:00.000Z", "p1", 5)},
                                                          {stamp + " same time", stamp + " next"}, 0);
    // Export joins each entry's plain text with newlines and no trailing newline, and at equal
    // times the ZPL record comes first.
    QCOMPARE(Timeline::exportText(merged), "2024-05-01 12:00:00.000 [ZPL  ] uid=p1 src=usb bytes=5\n"
                                           "    ^XA^FDhi^FS^XZ\n"
                                           "2024-05-01 12:00:00.000 [AGENT] same time\n"
                                           "2024-05-01 12:00:00.000 [AGENT] next");
    QCOMPARE(Timeline::exportText({}), QString());
}

int main(int argc, char** argv) {
    // The zone is set before the application and the tests start, so every local-time conversion
    // in the expected strings uses +05:30.
    qputenv("TZ", "Asia/Kolkata");
    QCoreApplication app(argc, argv);
    TimelineTest test;
    // qExec runs the private slots in declaration order, calling each data function before its
    // test.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_timeline.moc"
