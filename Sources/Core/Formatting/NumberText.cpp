/*
 * Locale-free number text: fixedDecimals formats through std::to_chars, and asciiDigits reads
 * fixed-width digit fields for the date parsers.
 */
#include "NumberText.h"

#include <charconv>

QString fixedDecimals(double value, int decimals) {
    char buffer[400]; // the longest double in fixed notation, with room for the decimals
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A failed conversion falls back to QString::number, which rounds ties differently.
    if (ec != std::errc())
        return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer, end - buffer);
}

int asciiDigits(QStringView s, qsizetype pos, int count) {
    if (pos < 0 || pos + count > s.size())
        return -1;
    int value = 0;
    for (qsizetype i = pos; i < pos + count; ++i) {
        const char16_t c = s[i].unicode();
        // A sign or space fails here, so "-1" or " 5" never read as numbers.
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
