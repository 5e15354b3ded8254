#include "InternetDateTime.h"

#include "NumberText.h"

#include <QDate>

// Why not QDateTime::fromString(text, Qt::ISODateWithMs): Qt reads far more than this form and reads
// part of it differently. It takes a time without a zone as local time, a space for "T", "T24:00:00"
// as the next midnight, an offset without a colon, a date alone, a comma for the decimal point and a
// time without seconds; and it rounds a fraction to the millisecond, so ".9999" becomes the next
// second where this form keeps the second and cuts the fraction to ".999". So the text is read here
// field by field, and only the calendar is left to QDate (valid days, days since 1970).

namespace {

bool isLetter(QChar c, char16_t upper, InternetDateTimeForm form) {
    return c == upper || (form == InternetDateTimeForm::fractionOptional && c == QChar(upper).toLower());
}

constexpr qint64 julianDayOf1970 = 2440588;

} // namespace

std::optional<qint64> parseInternetDateTime(QStringView s, InternetDateTimeForm form) {
    // yyyy-MM-ddTHH:mm:ss[.f…](Z|±HH:mm)
    if (s.size() < 20 || s[4] != u'-' || s[7] != u'-' || !isLetter(s[10], u'T', form) || s[13] != u':' ||
        s[16] != u':')
        return std::nullopt;
    const int year = asciiDigits(s, 0, 4), month = asciiDigits(s, 5, 2), day = asciiDigits(s, 8, 2);
    const int hour = asciiDigits(s, 11, 2), minute = asciiDigits(s, 14, 2), second = asciiDigits(s, 17, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // A field that is not four or two digits reads as -1, which QDate refuses as a month or a day but
    // takes as a year (1 BC): only years from 1 are written as four digits.
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid())
        return std::nullopt;

    qsizetype pos = 19;
    int millis = 0;
    if (pos < s.size() && s[pos] == u'.') {
        ++pos;
        const qsizetype first = pos;
        for (; pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9'; ++pos) {
            if (pos - first < 3)
                millis = millis * 10 + (s[pos].unicode() - u'0');
        }
        const qsizetype count = pos - first;
        if (count == 0)
            return std::nullopt;
        for (qsizetype i = count; i < 3; ++i)
            millis *= 10;
    } else if (form == InternetDateTimeForm::fractionRequired) {
        return std::nullopt;
    }

    int offsetMinutes = 0;
    if (pos == s.size() - 1 && isLetter(s[pos], u'Z', form)) {
        offsetMinutes = 0;
    } else if (pos == s.size() - 6 && (s[pos] == u'+' || s[pos] == u'-') && s[pos + 3] == u':') {
        const int hours = asciiDigits(s, pos + 1, 2), minutes = asciiDigits(s, pos + 4, 2);
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
            return std::nullopt;
        offsetMinutes = (hours * 60 + minutes) * (s[pos] == u'-' ? -1 : 1);
    } else {
        return std::nullopt;
    }

    const qint64 seconds =
        (date.toJulianDay() - julianDayOf1970) * 86400 + hour * 3600 + minute * 60 + second;
    return (seconds - offsetMinutes * 60) * 1000 + millis;
}
