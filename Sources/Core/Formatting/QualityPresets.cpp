#include "QualityPresets.h"

#include "NumberText.h"

const QList<QualityPreset>& qualityPresets() {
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
    // A missing or non-positive resolution falls back to the common 203 dpi instead of dividing by zero.
    const double resolution = dpi > 0 ? double(dpi) : 203.0;
    const double inches = double(magnitude) / resolution;
    const double millimetres = inches * 25.4;
    QString direction;
    if (axis == OffsetAxis::x)
        direction = dots > 0 ? QStringLiteral("right") : QStringLiteral("left");
    else
        direction = dots > 0 ? QStringLiteral("down") : QStringLiteral("up");
    return QStringLiteral("%1 dots %2 (%3\u2033 / %4 mm)")
        .arg(QString::number(magnitude), direction, fixedDecimals(inches, 2), fixedDecimals(millimetres, 1));
}
