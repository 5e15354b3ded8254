#pragma once

#include <QString>

// A number with a fixed count of decimals, rounded as printf's "%.Nf" rounds (the exact binary value,
// ties to even), always with a full stop. QString::number and QString::asprintf round ties away from
// zero (0.125 gives "0.13" where printf gives "0.12"), and snprintf would follow the user's locale.
QString fixedDecimals(double value, int decimals);
