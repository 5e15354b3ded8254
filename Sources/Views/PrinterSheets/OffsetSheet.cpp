#include "OffsetSheet.h"

OffsetSheet::OffsetSheet(DimsStore* store, PrinterDTO printer, QWidget* parent)
    : Tk::SheetFrame(parent, 460, QStringLiteral("Print offset"), printer.name)
    , m_store(store)
    , m_printer(std::move(printer)) {
    setObjectName(QStringLiteral("offsetSheet"));
}

QCoro::Task<> OffsetSheet::load() {
    co_return;
}
QCoro::Task<> OffsetSheet::save() {
    co_return;
}
QString OffsetSheet::xDescription(qint64 dots) {
    return QString::number(dots);
}
QString OffsetSheet::yDescription(qint64 dots) {
    return QString::number(dots);
}
void OffsetSheet::updateView() {}
