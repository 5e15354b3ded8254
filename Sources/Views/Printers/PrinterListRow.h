#pragma once

// One printer of the Printers screen's list. Built once per printer and updated in place from the
// screen's state and the settings cache, so that a reply for one printer redraws only its row.

#include "Records.h"

#include <QWidget>

class PrintersView;
class QLabel;
class QPushButton;
class QToolButton;
namespace Tk {
class Pill;
class Spinner;
} // namespace Tk

class PrinterListRow : public QWidget {
    Q_OBJECT
public:
    PrinterListRow(PrintersView* view, PrinterDTO printer);

    const PrinterDTO& printer() const { return m_printer; }
    void setPrinter(const PrinterDTO& printer);
    void setSeparatorVisible(bool visible);
    // Reads the screen's state and the cache again and updates every line.
    void refresh();

    // The texts of the lines, also what the row shows (empty when a line is hidden).
    static QString connectionSymbol(const QString& connection);
    static QString offsetText(const OffsetResponse& offset, const DimsResponse* dims);
    static QString qualityText(const QualityResponse& quality);

private:
    QWidget* buildInfo();
    QWidget* buildButtons();
    void refreshIdentity();
    void refreshStatus();
    void refreshSettings();
    void refreshButtons();

    PrintersView* m_view;
    PrinterDTO m_printer;

    QWidget* m_separator = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    Tk::Pill* m_qualityPill = nullptr;
    QWidget* m_statusLine = nullptr;
    QLabel* m_statusIcon = nullptr;
    QLabel* m_statusSummary = nullptr;
    QWidget* m_checkingLine = nullptr;
    Tk::Pill* m_badge = nullptr;
    QLabel* m_maker = nullptr;
    QLabel* m_uid = nullptr;
    QLabel* m_dims = nullptr;
    QLabel* m_offset = nullptr;
    QLabel* m_quality = nullptr;
    QPushButton* m_calibrate = nullptr;
    QWidget* m_calibrateBusy = nullptr;
    QLabel* m_calibrateLabel = nullptr;
    QToolButton* m_remove = nullptr;
    QLabel* m_flash = nullptr;
    QString m_statusSymbol;
};
