#include "QualitySheet.h"

QualitySheet::QualitySheet(DimsStore* store, PrinterDTO printer, QWidget* parent)
    : Tk::SheetFrame(parent, 460, QStringLiteral("Print quality"), printer.name)
    , m_store(store)
    , m_printer(std::move(printer)) {
    setObjectName(QStringLiteral("qualitySheet"));
}

QCoro::Task<> QualitySheet::load() {
    co_return;
}
QCoro::Task<> QualitySheet::save() {
    co_return;
}
void QualitySheet::setSpeed(qint64 value) {
    m_speed = value;
}
void QualitySheet::setDarkness(qint64 value) {
    m_darkness = value;
}
void QualitySheet::updateView() {}
