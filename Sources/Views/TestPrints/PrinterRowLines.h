#pragma once

// The texts of a Test prints printer row, worked out from the printer's entries in the settings cache.

#include <QString>

class DimsStore;

// The texts of a row's optional lines; an absent line is an empty text.
struct PrinterRowLines {
    QString geometry;
    QString offset;
    bool offsetCentred = false; // "Print position: centred (no shift)", drawn in the tertiary colour
    QString quality;
    QString preset; // the matching preset's label, empty when none
    bool operator==(const PrinterRowLines&) const = default;
};
PrinterRowLines printerRowLines(const QString& uid, const DimsStore& store);
