#include "PrinterRowLines.h"

#include "DimsStore.h"
#include "NumberText.h"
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
        const qint64 dpi = hasDims && dims->dpi > 0 ? dims->dpi : fallbackPrinterDpi;
        if (offset->xDots != 0 || offset->yDots != 0) {
            lines.offset = QStringLiteral("Print shifted: ") +
                           formatOffset(offset->xDots, dpi, OffsetAxis::x) + QStringLiteral(" · ") +
                           formatOffset(offset->yDots, dpi, OffsetAxis::y);
        } else {
            lines.offset = QStringLiteral("Print position: centred (no shift)");
            lines.offsetCentred = true;
        }
    }

    const auto quality = store.qualityByUID().find(uid);
    if (quality != store.qualityByUID().end()) {
        lines.quality = QStringLiteral("Print quality: Speed %1 ips · Darkness %2")
                            .arg(quality->speed)
                            .arg(quality->darkness);
        lines.preset = matchingPreset(quality->speed, quality->darkness).value_or(QString());
    }
    return lines;
}
