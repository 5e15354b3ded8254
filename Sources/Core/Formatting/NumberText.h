#pragma once

#include <QString>
#include <QStringView>

// A number with a fixed count of decimals, rounded as printf's "%.Nf" rounds (the exact binary value,
// ties to even), always with a full stop. QString::number and QString::asprintf round ties away from
// zero (0.125 gives "0.13" where printf gives "0.12"), and snprintf would follow the user's locale.
QString fixedDecimals(double value, int decimals);

// The value of the `count` ASCII digits at `pos` in `s`; -1 when `s` ends first or one is no digit.
int asciiDigits(QStringView s, qsizetype pos, int count);
