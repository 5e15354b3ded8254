/*
 * Works out a printer row's optional texts from three separate caches, each keyed by the printer's
 * uid. A cache with no entry for the uid leaves its text empty.
 */
#include "PrinterRowLines.h"

#include "DimsStore.h"
#include "QualityPresets.h"
#include "TestPrintsView.h"

PrinterRowLines printerRowLines(const QString& uid, const DimsStore& store) {
    PrinterRowLines lines;
    const auto dims = store.byUID().find(uid);
    const bool hasDims = dims != store.byUID().end();
    if (hasDims)
        lines.geometry = TestPrintsView::testPrintsDimsSubtitle(*dims);

    const auto offset = store.offsetByUID().find(uid);
    if (offset != store.offsetByUID().end()) {
        // The offset line gets the printer's dpi only when the geometry cache has it, and 0
        // otherwise.
        lines.offset = offsetLine(offset->xDots, offset->yDots, hasDims ? dims->dpi : 0);
        lines.offsetCentred = offset->xDots == 0 && offset->yDots == 0;
    }

    const auto quality = store.qualityByUID().find(uid);
    if (quality != store.qualityByUID().end()) {
        lines.quality = qualityLine(quality->speed, quality->darkness);
        // No matching preset gives an empty label, which hides the pill.
        lines.preset = matchingPreset(quality->speed, quality->darkness).value_or(QString());
    }
    return lines;
}
