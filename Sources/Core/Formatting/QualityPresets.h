#pragma once

// The print-quality presets and the offset text shared by the printer rows and the quality sheet.

#include "NamedColor.h"

#include <QList>
#include <QString>

#include <optional>

struct QualityPreset {
    QString label;
    qint64 speed = 0;
    qint64 darkness = 0;
};

// "Speed" 14/15, "Default" 6/20, "Quality" 1/30, "Barcodes" 4/20, in this order.
const QList<QualityPreset>& qualityPresets();
std::optional<QString> matchingPreset(qint64 speed, qint64 darkness);
Tk::Color presetColor(const QString& label);

enum class OffsetAxis { x, y };
// "centred" for 0, else "%d dots <direction> (%.2f″ / %.1f mm)".
QString formatOffset(qint64 dots, qint64 dpi, OffsetAxis axis);
