#include "AddNetworkPrinterSheet.h"

AddNetworkPrinterSheet::AddNetworkPrinterSheet(
    std::function<void(std::optional<NetworkPrinterDTO>)> onComplete, QWidget* parent)
    : Tk::SheetFrame(parent, 520, QStringLiteral("Add a network printer"))
    , m_onComplete(std::move(onComplete)) {
    setObjectName(QStringLiteral("addNetworkPrinterSheet"));
}

QCoro::Task<> AddNetworkPrinterSheet::scan() {
    co_return;
}
QCoro::Task<> AddNetworkPrinterSheet::save() {
    co_return;
}
