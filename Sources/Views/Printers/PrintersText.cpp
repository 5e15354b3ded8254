// The Printers screen's fixed tables and texts: transports, status symbols and the geometry line.

#include "PrintersView.h"

#include "Connection.h"
#include "Lengths.h"

// The order fixes each transport's index. The picker's segments and the panels are built in this
// order, and the screen converts between index and transport with static_cast, so it must match
// the enum's declaration order: usb, network, bluetooth.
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
    // Reached only for a value outside the three enumerators, since every listed case returns.
    return QString();
}

// Inverts rawValue by trying each transport in turn. The match is exact, so "network" gives
// Transport::network, while the label "Network" or any unknown string gives nullopt.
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

// The symbol is looked up by the raw value, not by the display label.
QString PrintersView::transportSymbol(Transport t) {
    return connectionSymbol(rawValue(t));
}

// States are compared exactly; any state not listed gets the question-mark symbol.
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

// Unlike statusIcon, "offline" has no case here, so it shares gray with unknown states.
Tk::Color PrintersView::statusColor(const QString& state) {
    if (state == QLatin1String("ready"))
        return Tk::Color::Green;
    if (state == QLatin1String("warning"))
        return Tk::Color::Orange;
    if (state == QLatin1String("error"))
        return Tk::Color::Red;
    return Tk::Color::Gray;
}

// Passes dpi and both dot counts unconverted, together with a caption for each measure; the
// formatting belongs to geometryLine.
QString PrintersView::dimsDescription(const DimsResponse& dims) {
    return geometryLine(dims.dpi, dims.headWidthDots, dims.labelLengthDots,
                        QStringLiteral("Max print width: "), QStringLiteral("Label length: "));
}
