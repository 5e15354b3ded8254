#pragma once

// How a printer's connection kind looks. The kinds are compared as exact, case-sensitive texts:
// "network" and "bluetooth" name those transports, and anything else is a USB printer.

#include "NamedColor.h"

#include <QString>

// Purple for "network", indigo for "bluetooth", blue for USB.
Tk::Color connectionColor(const QString& connection);
// "network", "dot.radiowaves.left.and.right" or "cable.connector".
QString connectionSymbol(const QString& connection);
