/*
 * Turns printer dots into the lengths shown to the user: every length divides by effectiveDpi, so
 * a zero or negative resolution still yields text, and geometryLine joins those lengths with the
 * resolution.
 */
#include "Lengths.h"

#include "NumberText.h"

#include <QStringList>

qint64 effectiveDpi(qint64 dpi) {
    return dpi > 0 ? dpi : fallbackDpi;
}

QString inchesAndMillimetres(double dots, qint64 dpi, int mmDecimals) {
    // Example: 406 dots at 203 dpi give 2.00″ and, with mmDecimals 0, 50.8 mm shown as 51 mm.
    const double inches = dots / double(effectiveDpi(dpi));
    return fixedDecimals(inches, 2) + QStringLiteral("\u2033 / ") + fixedDecimals(inches * 25.4, mmDecimals) +
           QStringLiteral(" mm");
}

QString geometryLine(qint64 dpi, qint64 headWidthDots, qint64 labelLengthDots, const QString& widthWords,
                     const QString& lengthWords) {
    QStringList parts;
    if (dpi > 0)
        parts << QString::number(dpi) + QStringLiteral(" dpi");
    if (headWidthDots > 0)
        parts << widthWords + inchesAndMillimetres(double(headWidthDots), dpi, 0);
    if (labelLengthDots > 0)
        parts << lengthWords + inchesAndMillimetres(double(labelLengthDots), dpi, 0);
    return parts.join(QStringLiteral(" · "));
}
