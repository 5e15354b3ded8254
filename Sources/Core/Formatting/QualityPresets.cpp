/*
 * Describes print-quality settings in words: a fixed preset table, a lookup from a speed and
 * darkness pair to its label, a colour per label, and the offset and quality lines. formatOffset
 * goes through inchesAndMillimetres, so offsets share its 203 dpi fallback.
 */
#include "QualityPresets.h"

#include "Lengths.h"

const QList<QualityPreset>& qualityPresets() {
    // Built on the first call and kept for the process; matchingPreset returns the first entry
    // whose pair is equal, so the table's order would decide between equal pairs.
    static const QList<QualityPreset> presets = {
        {QStringLiteral("Speed"), 14, 15},
        {QStringLiteral("Default"), 6, 20},
        {QStringLiteral("Quality"), 1, 30},
        {QStringLiteral("Barcodes"), 4, 20},
    };
    return presets;
}

std::optional<QString> matchingPreset(qint64 speed, qint64 darkness) {
    for (const QualityPreset& p : qualityPresets()) {
        if (p.speed == speed && p.darkness == darkness)
            return p.label;
    }
    return std::nullopt;
}

// Matched on the label text, so any label not in this list, a renamed one included, gets Gray.
Tk::Color presetColor(const QString& label) {
    if (label == QLatin1String("Speed"))
        return Tk::Color::Orange;
    if (label == QLatin1String("Default"))
        return Tk::Color::Blue;
    if (label == QLatin1String("Quality"))
        return Tk::Color::Green;
    if (label == QLatin1String("Barcodes"))
        return Tk::Color::Purple;
    return Tk::Color::Gray;
}

QString formatOffset(qint64 dots, qint64 dpi, OffsetAxis axis) {
    if (dots == 0)
        return QStringLiteral("centred");
    // Unsigned negation gives the true magnitude even for the most negative value.
    const quint64 magnitude = dots < 0 ? quint64(0) - quint64(dots) : quint64(dots);
    QString direction;
    if (axis == OffsetAxis::x)
        direction = dots > 0 ? QStringLiteral("right") : QStringLiteral("left");
    else
        direction = dots > 0 ? QStringLiteral("down") : QStringLiteral("up");
    // Example: -12 dots on x at 203 dpi give "12 dots left (0.06″ / 1.5 mm)", as 12 ÷ 203 is
    // 0.0591 inches and 1.50 mm.
    return QStringLiteral("%1 dots %2 (%3)")
        .arg(QString::number(magnitude), direction, inchesAndMillimetres(double(magnitude), dpi, 1));
}

QString offsetLine(qint64 xDots, qint64 yDots, qint64 dpi) {
    if (xDots == 0 && yDots == 0)
        return QStringLiteral("Print position: centred (no shift)");
    return QStringLiteral("Print shifted: ") + formatOffset(xDots, dpi, OffsetAxis::x) +
           QStringLiteral(" · ") + formatOffset(yDots, dpi, OffsetAxis::y);
}

QString qualityLine(qint64 speed, qint64 darkness) {
    return QStringLiteral("Print quality: Speed %1 ips · Darkness %2").arg(speed).arg(darkness);
}
