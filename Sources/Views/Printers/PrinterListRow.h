#pragma once

// One printer of the Printers screen's list. The list makes a few rows and binds each to whichever
// printer is in view: a row shows the values it is given and reports the person's clicks as signals,
// which the screen connects when it makes the row. It never reads or calls the screen.

#include "Records.h"

#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
namespace Tk {
class BusyButton;
class ElidedLabel;
class Pill;
class WrapLabel;
} // namespace Tk

// Everything one row shows, taken from the screen's state and the settings cache.
struct PrinterRowValues {
    struct Flash {
        QString message;
        bool ok = false;
        bool operator==(const Flash&) const = default;
    };

    PrinterDTO printer;
    std::optional<PrinterStatusResponse> status;
    bool loading = false; // a load runs: a printer without a status is being checked
    std::optional<DimsResponse> dims;
    std::optional<OffsetResponse> offset;
    std::optional<QualityResponse> quality;
    bool calibrating = false;     // this printer's calibration request is in flight
    bool calibrateEnabled = true; // no calibration request is in flight on the screen
    std::optional<Flash> flash;   // this printer's calibration message
    bool separator = false;       // a line above the row: every row but the first
};

class PrinterListRow : public QWidget {
    Q_OBJECT
public:
    explicit PrinterListRow(QWidget* parent = nullptr);

    // Shows these values; only the parts that differ from the ones shown are touched.
    void bind(const PrinterRowValues& values);
    const PrinterDTO& printer() const { return m_values.printer; }

    // The texts of the lines, also what the row shows.
    static QString offsetText(const OffsetResponse& offset, const DimsResponse* dims);
    static QString qualityText(const QualityResponse& quality);

signals:
    void diagnosticsRequested(const PrinterDTO& printer);
    void qualityRequested(const PrinterDTO& printer);
    void offsetRequested(const PrinterDTO& printer);
    void calibrateRequested(const PrinterDTO& printer);
    void removeRequested(const PrinterDTO& printer);
    void rereadRequested(const QString& uid);

private:
    QWidget* buildInfo();
    QWidget* buildButtons();
    void showIdentity(const PrinterDTO& printer);
    void showStatus(const PrinterRowValues& v);
    void showSettings(const PrinterRowValues& v);
    void showCalibration(const PrinterRowValues& v);

    PrinterRowValues m_values;
    bool m_bound = false;

    QWidget* m_separator = nullptr;
    QLabel* m_icon = nullptr;
    Tk::ElidedLabel* m_name = nullptr;
    Tk::Pill* m_qualityPill = nullptr;
    QWidget* m_statusLine = nullptr;
    QLabel* m_statusIcon = nullptr;
    Tk::WrapLabel* m_statusSummary = nullptr;
    QWidget* m_checkingLine = nullptr;
    Tk::Pill* m_badge = nullptr;
    Tk::ElidedLabel* m_maker = nullptr;
    Tk::WrapLabel* m_uid = nullptr;
    Tk::WrapLabel* m_dims = nullptr;
    Tk::WrapLabel* m_offset = nullptr;
    Tk::WrapLabel* m_quality = nullptr;
    Tk::BusyButton* m_calibrate = nullptr;
    QToolButton* m_remove = nullptr;
    Tk::WrapLabel* m_flash = nullptr;
};
