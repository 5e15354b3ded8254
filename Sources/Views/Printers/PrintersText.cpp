// The Printers screen's fixed tables and texts: transports, status symbols and the geometry line.

#include "PrintersView.h"

#include "NumberText.h"

#include <QStringList>

QList<PrintersView::Transport> PrintersView::allTransports() {
    return {Transport::usb, Transport::network, Transport::bluetooth};
}

QString PrintersView::rawValue(Transport t) {
    switch (t) {
    case Transport::usb:
        return QStringLiteral("usb");
    case Transport::network:
        return QStringLiteral("network");
    case Transport::bluetooth:
        return QStringLiteral("bluetooth");
    }
    return QString();
}

std::optional<PrintersView::Transport> PrintersView::transportFromRawValue(const QString& raw) {
    for (Transport t : allTransports()) {
        if (rawValue(t) == raw)
            return t;
    }
    return std::nullopt;
}

QString PrintersView::transportLabel(Transport t) {
    switch (t) {
    case Transport::usb:
        return QStringLiteral("USB");
    case Transport::network:
        return QStringLiteral("Network");
    case Transport::bluetooth:
        return QStringLiteral("Bluetooth");
    }
    return QString();
}

QString PrintersView::transportSymbol(Transport t) {
    switch (t) {
    case Transport::usb:
        return QStringLiteral("cable.connector");
    case Transport::network:
        return QStringLiteral("network");
    case Transport::bluetooth:
        return QStringLiteral("dot.radiowaves.left.and.right");
    }
    return QString();
}

QString PrintersView::statusIcon(const QString& state) {
    if (state == QLatin1String("ready"))
        return QStringLiteral("checkmark.circle.fill");
    if (state == QLatin1String("warning"))
        return QStringLiteral("exclamationmark.triangle.fill");
    if (state == QLatin1String("error"))
        return QStringLiteral("xmark.octagon.fill");
    if (state == QLatin1String("offline"))
        return QStringLiteral("wifi.exclamationmark");
    return QStringLiteral("questionmark.circle");
}

Tk::Color PrintersView::statusColor(const QString& state) {
    if (state == QLatin1String("ready"))
        return Tk::Color::Green;
    if (state == QLatin1String("warning"))
        return Tk::Color::Orange;
    if (state == QLatin1String("error"))
        return Tk::Color::Red;
    return Tk::Color::Gray;
}

QString PrintersView::dimsDescription(const DimsResponse& dims) {
    const double dpi = dims.dpi >= 1 ? double(dims.dpi) : 203.0;
    const auto length = [dpi](qint64 dots) {
        const double inches = double(dots) / dpi;
        return fixedDecimals(inches, 2) + QStringLiteral("\u2033 / ") + fixedDecimals(inches * 25.4, 0) +
               QStringLiteral(" mm");
    };
    QStringList parts;
    if (dims.dpi >= 1)
        parts << QString::number(dims.dpi) + QStringLiteral(" dpi");
    if (dims.headWidthDots >= 1)
        parts << QStringLiteral("Max print width: ") + length(dims.headWidthDots);
    if (dims.labelLengthDots >= 1)
        parts << QStringLiteral("Label length: ") + length(dims.labelLengthDots);
    return parts.join(QStringLiteral(" · "));
}
