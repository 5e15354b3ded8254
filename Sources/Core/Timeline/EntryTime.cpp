/*
 * Converts entry times: ZPL stamps are read with a required fraction, and output is shown in the
 * computer's current zone. distantPast prints as fixed zero text rather than converting.
 */
#include "UnifiedLogEntry.h"

#include "InternetDateTime.h"

#include <QTimeZone>

#include <charconv>

namespace EntryTime {

std::optional<qint64> parseIso8601(QStringView ts) {
    return parseInternetDateTime(ts, InternetDateTimeForm::fractionRequired);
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
    // The shortest text that reads back to the same double: 1500 ms gives "1.5", while 2000 gives
    // "2" and so gets ".0" added below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace EntryTime
