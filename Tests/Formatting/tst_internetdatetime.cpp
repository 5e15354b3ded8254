// The one parser of the agent's ISO 8601 times, in both of its forms: strict where Qt's own ISO
// reading is lenient, and cutting fractions where Qt rounds them.

#include "InternetDateTime.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

namespace {

// Milliseconds since the epoch for a UTC date and time, the unit parseInternetDateTime returns.
// Every expected value is built with it, so no row holds a raw number.
qint64 utc(QDate date, QTime time) {
    return QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
}

// Stands for "not read". forms() turns a rejection into this value with value_or, so a rejection
// is compared like any other number. It is the least qint64, far below the value for year 1, so no
// accepted time can equal it.
constexpr qint64 none = std::numeric_limits<qint64>::min();

} // namespace

class TestInternetDateTime : public QObject {
    Q_OBJECT
private slots:
    void forms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("fractionOptional"); // `none`: not read
        QTest::addColumn<qint64>("fractionRequired");
        // 10:00 UTC on 1 March 2025, the instant most rows spell in different ways. For example,
        // 12:30 at +02:30 minus its offset is 10:00Z.
        const qint64 ten = utc(QDate(2025, 3, 1), QTime(10, 0));
        // The three helpers fill the two expected columns. In a "both" row each form accepts the
        // text; in an "optionalOnly" row only the fraction-optional form accepts it; in a
        // "neither" row each form rejects it.
        const auto both = [](const char* name, const QString& text, qint64 msecs) {
            QTest::newRow(name) << text << msecs << msecs;
        };
        const auto optionalOnly = [](const char* name, const QString& text, qint64 msecs) {
            QTest::newRow(name) << text << msecs << none;
        };
        const auto neither = [](const char* name, const QString& text) {
            QTest::newRow(name) << text << none << none;
        };

        optionalOnly("whole seconds", "2025-03-01T10:00:00Z", ten);
        both("milliseconds", "2025-03-01T10:00:00.250Z", ten + 250);
        both("one fraction digit", "2025-03-01T10:00:00.5Z", ten + 500);
        // The four digits 9999 are cut to 999 ms. Rounding would give 1000 and carry into the next
        // second.
        both("finer fraction cut, not rounded", "2025-03-01T10:00:00.9999Z", ten + 999);
        optionalOnly("offset", "2025-03-01T12:30:00+02:30", ten);
        // 05:00 at -05:00 is 10:00 UTC. Of the nine fraction digits only the first three, 123,
        // become milliseconds.
        both("negative offset, nine digits", "2025-03-01T05:00:00.123456789-05:00", ten + 123);
        // -23:59 adds 23 h 59 min, that is 1439 × 60000 = 86,340,000 ms after ten.
        both("largest offset", "2025-03-01T10:00:00.000-23:59", ten + (23 * 60 + 59) * 60000);
        neither("offset hour 24", "2025-03-01T10:00:00.000+24:00");
        neither("offset minute 60", "2025-03-01T10:00:00.000+01:60");
        neither("offset without colon", "2025-03-01T10:00:00.000+0200");
        // Lower-case t and z pass only the fraction-optional form, with or without a fraction, as
        // this row and the next show.
        optionalOnly("lower-case separators", "2025-03-01t10:00:00z", ten);
        optionalOnly("lower-case with a fraction", "2025-03-01t10:00:00.000z", ten);
        neither("no zone", "2025-03-01T10:00:00.000");
        neither("space for T", "2025-03-01 10:00:00.000Z");
        neither("hour 24", "2025-03-01T24:00:00.000Z");
        neither("leap second", "2016-12-31T23:59:60.000Z");
        both("29 February of a leap year", "2024-02-29T00:00:00.000Z", utc(QDate(2024, 2, 29), QTime(0, 0)));
        neither("29 February of another year", "2025-02-29T00:00:00.000Z");
        neither("month 13", "2025-13-01T00:00:00.000Z");
        optionalOnly("year 1", "0001-01-01T00:00:00Z", utc(QDate(1, 1, 1), QTime(0, 0)));
        // 00:00 at +01:00 is an hour before year 1 begins in UTC. The result, 3,600,000 ms
        // earlier, is still returned rather than rejected.
        both("year 1, an hour ahead", "0001-01-01T00:00:00.0+01:00",
             utc(QDate(1, 1, 1), QTime(0, 0)) - 3600000);
        neither("year 0", "0000-01-01T00:00:00.000Z");
        both("year 9999", "9999-12-31T23:59:59.999Z", utc(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
        neither("five-digit year", "12025-03-01T10:00:00.000Z");
        neither("signed year", "+2025-03-01T10:00:00.000Z");
        neither("comma for the point", "2025-03-01T10:00:00,500Z");
        neither("point without digits", "2025-03-01T10:00:00.Z");
        neither("no seconds", "2025-03-01T10:00Z");
        neither("date only", "2025-03-01");
        neither("trailing line feed", "2025-03-01T10:00:00.000Z\n");
        neither("leading space", " 2025-03-01T10:00:00.000Z");
        // Arabic-Indic digits are rejected: only ASCII digits count.
        neither("digits of another script", u"\u0662\u0660\u0662\u0665-03-01T10:00:00.000Z"_qs);
        neither("a word", "yesterday");
        neither("empty", "");
    }
    void forms() {
        QFETCH(QString, text);
        QFETCH(qint64, fractionOptional);
        QFETCH(qint64, fractionRequired);
        // With value_or(none), one QCOMPARE checks both whether the text was accepted and the
        // exact milliseconds.
        QCOMPARE(parseInternetDateTime(text, InternetDateTimeForm::fractionOptional).value_or(none),
                 fractionOptional);
        QCOMPARE(parseInternetDateTime(text, InternetDateTimeForm::fractionRequired).value_or(none),
                 fractionRequired);
    }
};

QTEST_GUILESS_MAIN(TestInternetDateTime)
#include "tst_internetdatetime.moc"
