#include "UnifiedLogEntry.h"

#include <QTimeZone>

#include <charconv>

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's days_from_civil).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

} // namespace

namespace EntryTime {

int digits(QStringView s, qsizetype pos, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

std::optional<qint64> parseIso8601(QStringView s) {
    // yyyy-MM-ddTHH:mm:ss.f…(Z|±HH:mm)
    if (s.size() < 21 || s[4] != u'-' || s[7] != u'-' || s[10] != u'T' || s[13] != u':' || s[16] != u':' ||
        s[19] != u'.')
        return std::nullopt;
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    const int hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    qsizetype pos = 20;
    int millis = 0, fractionDigits = 0;
    while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
        if (fractionDigits < 3)
            millis = millis * 10 + (s[pos].unicode() - u'0');
        ++fractionDigits;
        ++pos;
    }
    if (fractionDigits == 0)
        return std::nullopt;
    for (int i = fractionDigits; i < 3; ++i)
        millis *= 10;
    int offsetMinutes = 0;
    if (pos == s.size() - 1 && s[pos] == u'Z') {
        offsetMinutes = 0;
    } else if (pos == s.size() - 6 && (s[pos] == u'+' || s[pos] == u'-') && s[pos + 3] == u':') {
        const int oh = digits(s, pos + 1, 2), om = digits(s, pos + 4, 2);
        if (oh < 0 || om < 0 || oh > 23 || om > 59)
            return std::nullopt;
        offsetMinutes = (oh * 60 + om) * (s[pos] == u'-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const qint64 seconds =
        daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 + second;
    return (seconds - offsetMinutes * 60) * 1000 + millis;
}

QString exportStamp(qint64 msecs) {
    if (msecs == distantPast)
        return QStringLiteral("0001-01-01 00:00:00.000");
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::systemTimeZone())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString timeOnly(qint64 msecs) {
    if (msecs == distantPast)
        return QStringLiteral("00:00:00");
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::systemTimeZone())
        .toString(QStringLiteral("HH:mm:ss"));
}

QString secondsText(qint64 msecs) {
    char buffer[64];
    const double seconds = double(msecs) / 1000.0;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace EntryTime
