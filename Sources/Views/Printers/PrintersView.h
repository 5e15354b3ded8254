#pragma once

// The Printers screen: every printer the agent sees, with live status, cached settings, calibration,
// removal of network printers and the set-up notes of each transport. Its operations change the state
// fields and call render(), which brings the widgets in line; lists of any length stay cheap because
// only the rows in view exist and a render binds again only the rows whose values changed.

#include "DimsStore.h"
#include "NamedColor.h"
#include "Records.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QVBoxLayout;
class QPushButton;
namespace Tk {
class FailureBox;
class GroupBox;
class LazyList;
class ProgressRow;
class SegmentedPicker;
class SheetFrame;
class StateStack;
} // namespace Tk
struct PrinterRowValues;

class PrintersView : public QWidget {
    Q_OBJECT
public:
    enum class Transport { usb, network, bluetooth };
    static QList<Transport> allTransports();
    static QString rawValue(Transport t);
    static std::optional<Transport> transportFromRawValue(const QString& raw);
    static QString transportLabel(Transport t);
    static QString transportSymbol(Transport t);

    struct CalibrateFlash {
        QString uid;
        QString message;
        bool ok = false;
        bool operator==(const CalibrateFlash&) const = default;
    };

    explicit PrintersView(DimsStore* store, QWidget* parent = nullptr);
    ~PrintersView() override;

    // State, read-only from outside; the setters below are the user's actions.
    DimsStore* dimsStore() const { return m_dimsStore; }
    const QList<PrinterDTO>& printers() const { return m_printers; }
    const QHash<QString, PrinterStatusResponse>& statusByUID() const { return m_statusByUID; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    bool loading() const { return m_loading; }
    const std::optional<PrinterDTO>& diagnosticsTarget() const { return m_diagnosticsTarget; }
    const std::optional<PrinterDTO>& qualityTarget() const { return m_qualityTarget; }
    const std::optional<PrinterDTO>& offsetTarget() const { return m_offsetTarget; }
    const std::optional<QString>& calibrating() const { return m_calibrating; }
    const std::optional<CalibrateFlash>& calibrateFlash() const { return m_calibrateFlash; }
    bool showAddNetworkSheet() const { return m_showAddNetworkSheet; }
    const std::optional<PrinterDTO>& pendingRemove() const { return m_pendingRemove; }
    Transport transport() const { return m_transport; }

    // Setting a target presents its sheet; closing the sheet clears the target.
    void setDiagnosticsTarget(std::optional<PrinterDTO> p);
    void setQualityTarget(std::optional<PrinterDTO> p);
    void setOffsetTarget(std::optional<PrinterDTO> p);
    void setShowAddNetworkSheet(bool show);
    // Presents the removal confirmation; any dismissal clears it.
    void setPendingRemove(std::optional<PrinterDTO> p);
    void setTransport(Transport t);

    // Operations; none of them throws.
    QCoro::Task<> load();
    QCoro::Task<> fullRefresh();
    QCoro::Task<> fetchStatuses(QStringList uids);
    QCoro::Task<> runCalibrate(PrinterDTO printer);
    QCoro::Task<> removeNetworkPrinter(PrinterDTO printer);
    void openBluetoothSettings();
    // Drops the printer's geometry and offset, then reads both again.
    void rereadDims(const QString& uid);

    static QString statusIcon(const QString& state);
    static Tk::Color statusColor(const QString& state);
    static QString dimsDescription(const DimsResponse& dims);

    // How long a calibration message stays, and when a calibrated printer's settings are read again.
    static std::chrono::milliseconds flashDuration();
    static std::chrono::milliseconds rereadDelay();
    // Test seam: shorter calibration delays; zero restores the defaults (4 s and 9 s).
    static void setCalibrationDelaysForTesting(std::chrono::milliseconds flash,
                                               std::chrono::milliseconds reread);

private:
    void buildTransports(QVBoxLayout* body);
    QWidget* buildTransportPanel(Transport t);
    void buildContent(Tk::StateStack* states);

    void beginLoading();
    void endLoading();
    void takeList(QList<PrinterDTO> printers, std::optional<QString> error);
    void printerChanged(const QString& uid);

    void render();
    void renderContent();
    void renderRows();
    QWidget* makeRow();
    PrinterRowValues rowValues(int index) const;

    QCoro::Task<> fetchOneStatus(QString uid);
    static QCoro::Task<> clearFlashLater(QPointer<PrintersView> view, QString uid);
    static QCoro::Task<> rereadAfterCalibration(QPointer<DimsStore> store, QString uid);

    void presentSheet(QPointer<Tk::SheetFrame>& slot, Tk::SheetFrame* sheet,
                      std::function<void()> clearField);
    static void dismissSheet(QPointer<Tk::SheetFrame>& slot);

    // State.
    QPointer<DimsStore> m_dimsStore;
    QList<PrinterDTO> m_printers;
    QHash<QString, PrinterStatusResponse> m_statusByUID;
    std::optional<QString> m_loadError;
    bool m_loading = false;
    int m_runningLoads = 0;
    std::optional<PrinterDTO> m_diagnosticsTarget;
    std::optional<PrinterDTO> m_qualityTarget;
    std::optional<PrinterDTO> m_offsetTarget;
    std::optional<QString> m_calibrating;
    std::optional<CalibrateFlash> m_calibrateFlash;
    bool m_showAddNetworkSheet = false;
    std::optional<PrinterDTO> m_pendingRemove;
    Transport m_transport = Transport::usb;

    // Widgets.
    QPushButton* m_refreshButton = nullptr;
    Tk::SegmentedPicker* m_picker = nullptr;
    QList<QWidget*> m_transportPanels;
    Tk::StateStack* m_states = nullptr;
    Tk::ProgressRow* m_enumerating = nullptr;
    Tk::FailureBox* m_errorBox = nullptr;
    QWidget* m_listSection = nullptr;
    Tk::LazyList* m_list = nullptr; // builds only the rows in view
    Tk::GroupBox* m_emptyBox = nullptr;

    // What the list's rows are bound to, so that a render binds again only what changed: the list as
    // last handed to it, the values every row reads, and the printers whose own values changed since.
    struct ShownRows {
        QList<PrinterDTO> printers;
        bool loading = false;
        std::optional<QString> calibrating;
        std::optional<CalibrateFlash> flash;
        bool operator==(const ShownRows&) const = default;
    };
    ShownRows m_shownRows;
    QSet<QString> m_changedUIDs;

    QPointer<Tk::SheetFrame> m_diagnosticsSheet;
    QPointer<Tk::SheetFrame> m_qualitySheet;
    QPointer<Tk::SheetFrame> m_offsetSheet;
    QPointer<Tk::SheetFrame> m_addNetworkSheet;
    QPointer<QWidget> m_removeDialog;
};
