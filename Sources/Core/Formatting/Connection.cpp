/*
 * Maps a connection kind to the colour and symbol shown for it; both functions test the same two
 * texts, and any other kind falls to the USB look.
 */
#include "Connection.h"

Tk::Color connectionColor(const QString& connection) {
    if (connection == QLatin1String("network"))
        return Tk::Color::Purple;
    if (connection == QLatin1String("bluetooth"))
        return Tk::Color::Indigo;
    return Tk::Color::Blue;
}

QString connectionSymbol(const QString& connection) {
    if (connection == QLatin1String("network"))
        return QStringLiteral("network");
    if (connection == QLatin1String("bluetooth"))
        return QStringLiteral("dot.radiowaves.left.and.right");
    return QStringLiteral("cable.connector");
}
