#pragma once

// The print-quality presets, and the offset and quality texts shared by the printer rows of the
// Printers and Test prints screens and by the quality sheet.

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
// "centred" for 0, else "%d dots <direction> (%.2f″ / %.1f mm)" at `dpi` (203 when not positive).
QString formatOffset(qint64 dots, qint64 dpi, OffsetAxis axis);
// A row's offset line: "Print position: centred (no shift)" when both axes are 0, else
// "Print shifted: " and both axes' formatOffset texts joined by " · ".
QString offsetLine(qint64 xDots, qint64 yDots, qint64 dpi);
// A row's quality line: "Print quality: Speed <speed> ips · Darkness <darkness>".
QString qualityLine(qint64 speed, qint64 darkness);
