/*
 * Declares the add-network-printer sheet, whose onComplete callback receives the printer the agent
 * reports for the saved host and port, or nullopt if its reply lists none. The callback runs after
 * every successful save, even when the sheet closed first.
 */
#pragma once

// Registers a label printer on the local network with the agent: found by a scan, or typed in.

#include "Records.h"
#include "Widgets.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class LabeledTextField;
class QLabel;
class QLineEdit;
namespace Tk {
class LazyList;
} // namespace Tk

class AddNetworkPrinterSheet : public Tk::SheetFrame {
    Q_OBJECT
public:
    AddNetworkPrinterSheet(std::function<void(std::optional<NetworkPrinterDTO>)> onComplete, QWidget* parent);

    QString name() const;
    QString host() const;
    qint64 port() const { return m_port; }
    bool isSaving() const { return m_saving; }
    bool isScanning() const { return m_scanning; }
    const QList<NetworkScanPrinter>& scanResults() const { return m_scanResults; }
    const std::optional<QString>& scanError() const { return m_scanError; }
    const std::optional<QString>& saveError() const { return m_saveError; }

private:
    QCoro::Task<> scan();
    QCoro::Task<> save();
    void apply(const NetworkScanPrinter& result);
    QWidget* buildScanGroup();
    QWidget* buildManualGroup();
    void rebuildResults();
    void updateView();

    std::function<void(std::optional<NetworkPrinterDTO>)> m_onComplete;
    // Starts at the port the sheet's label names as the default; apply replaces it with a scan
    // result's port.
    qint64 m_port = 9100;
    bool m_saving = false;
    std::optional<QString> m_saveError;
    bool m_scanning = false;
    QList<NetworkScanPrinter> m_scanResults;
    std::optional<QString> m_scanError;
    // Set by the first scan and never cleared, it keeps both the results area and the no-results
    // line hidden until then.
    bool m_scanShown = false;

    Tk::BusyButton* m_scanButton = nullptr;
    QLineEdit* m_extraSubnet = nullptr;
    QLabel* m_scanErrorLabel = nullptr;
    QLabel* m_noResults = nullptr;
    Tk::LazyList* m_resultsArea = nullptr;
    LabeledTextField* m_name = nullptr;
    LabeledTextField* m_host = nullptr;
    Tk::CaptionStepper* m_portStepper = nullptr;
    QLabel* m_saveErrorLabel = nullptr;
    Tk::BusyButton* m_add = nullptr;
};
