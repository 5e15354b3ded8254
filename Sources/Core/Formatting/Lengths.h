#pragma once

// Lengths as the user reads them. The agent gives lengths in printer dots: inches are dots ÷ the
// printer's resolution and millimetres are inches × 25.4. A resolution that is missing or not
// positive counts as 203 dpi, the most common one, rather than dividing by zero.

#include <QString>

inline constexpr qint64 fallbackDpi = 203;

// `dpi` when positive, else 203.
qint64 effectiveDpi(qint64 dpi);

// "<inches>″ / <millimetres> mm" for `dots` at `dpi` (through effectiveDpi): the inches with two
// decimals and the millimetres with `mmDecimals`, both rounded as printf rounds.
QString inchesAndMillimetres(double dots, qint64 dpi, int mmDecimals);

// A printer's geometry in one line: "<dpi> dpi", then `widthWords` and the head width, then
// `lengthWords` and the label length, each as inches and whole millimetres, joined by " · ". A value
// of 0 or less leaves its part out (the lengths still divide by 203 then); none at all gives "".
QString geometryLine(qint64 dpi, qint64 headWidthDots, qint64 labelLengthDots, const QString& widthWords,
                     const QString& lengthWords);
