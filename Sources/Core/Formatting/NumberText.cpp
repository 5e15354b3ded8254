#include "NumberText.h"

#include <charconv>

QString fixedDecimals(double value, int decimals) {
    char buffer[400]; // the longest double in fixed notation, with room for the decimals
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer, end - buffer);
}
