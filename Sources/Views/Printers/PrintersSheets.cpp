// The Printers screen presents its four sheets itself: setting a field opens the sheet, closing the
// sheet clears the field.

#include "PrintersView.h"

#include "AddNetworkPrinterSheet.h"
#include "DiagnosticsSheet.h"
#include "OffsetSheet.h"
#include "QualitySheet.h"

void PrintersView::dismissSheet(QPointer<Tk::SheetFrame>& slot) {
    if (!slot)
        return;
    Tk::SheetFrame* old = slot;
    slot = nullptr;
    old->close();
}

void PrintersView::presentSheet(QPointer<Tk::SheetFrame>& slot, Tk::SheetFrame* sheet,
                                std::function<void()> clearField) {
    slot = sheet;
    // The slot is a member, so the lambda may hold its address for as long as `this` lives.
    QPointer<Tk::SheetFrame>* slotPtr = &slot;
    connect(sheet, &Tk::SheetFrame::closed, this, [slotPtr, sheet, clearField = std::move(clearField)] {
        // A sheet replaced by a newer one no longer owns the field.
        if (*slotPtr != sheet)
            return;
        *slotPtr = nullptr;
        clearField();
    });
    sheet->open();
}

void PrintersView::setDiagnosticsTarget(std::optional<PrinterDTO> p) {
    dismissSheet(m_diagnosticsSheet);
    m_diagnosticsTarget = std::move(p);
    if (m_diagnosticsTarget)
        presentSheet(m_diagnosticsSheet, new DiagnosticsSheet(*m_diagnosticsTarget, this),
                     [this] { m_diagnosticsTarget.reset(); });
}

void PrintersView::setQualityTarget(std::optional<PrinterDTO> p) {
    dismissSheet(m_qualitySheet);
    m_qualityTarget = std::move(p);
    if (m_qualityTarget)
        presentSheet(m_qualitySheet, new QualitySheet(m_dimsStore, *m_qualityTarget, this),
                     [this] { m_qualityTarget.reset(); });
}

void PrintersView::setOffsetTarget(std::optional<PrinterDTO> p) {
    dismissSheet(m_offsetSheet);
    m_offsetTarget = std::move(p);
    if (m_offsetTarget)
        presentSheet(m_offsetSheet, new OffsetSheet(m_dimsStore, *m_offsetTarget, this),
                     [this] { m_offsetTarget.reset(); });
}

void PrintersView::setShowAddNetworkSheet(bool show) {
    if (show == m_showAddNetworkSheet && (show == bool(m_addNetworkSheet)))
        return;
    dismissSheet(m_addNetworkSheet);
    m_showAddNetworkSheet = show;
    if (!show)
        return;
    QPointer<PrintersView> self(this);
    // The sheet may finish after the screen is gone: the reload then has nothing to do.
    auto onComplete = [self](std::optional<NetworkPrinterDTO>) {
        if (self)
            self->load();
    };
    presentSheet(m_addNetworkSheet, new AddNetworkPrinterSheet(onComplete, this),
                 [this] { m_showAddNetworkSheet = false; });
}
