#include "DiagnosticsSheet.h"

DiagnosticsSheet::DiagnosticsSheet(PrinterDTO printer, QWidget* parent)
    : Tk::SheetFrame(parent, 720, QStringLiteral("Diagnostics"), printer.name)
    , m_printer(std::move(printer)) {
    setObjectName(QStringLiteral("diagnosticsSheet"));
}

QCoro::Task<> DiagnosticsSheet::load() {
    co_return;
}

void DiagnosticsSheet::updateView() {}
