#pragma once

// Adding a network printer: found by a scan of the local network, or typed in by hand.

#include "Records.h"
#include "Widgets.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class LabeledTextField;
class QLabel;
class QVBoxLayout;

class AddNetworkPrinterSheet : public Tk::SheetFrame {
    Q_OBJECT
public:
    AddNetworkPrinterSheet(std::function<void(std::optional<NetworkPrinterDTO>)> onComplete, QWidget* parent);

    QCoro::Task<> scan();
    QCoro::Task<> save();

private:
    std::function<void(std::optional<NetworkPrinterDTO>)> m_onComplete;
};
