#pragma once

// A printer's diagnostics report as the agent writes it, read once when the sheet opens, with a
// button that copies it for a support request.

#include "Records.h"
#include "Widgets.h"

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class ReportView;

class DiagnosticsSheet : public Tk::SheetFrame {
    Q_OBJECT
public:
    DiagnosticsSheet(PrinterDTO printer, QWidget* parent);

    const QString& report() const { return m_report; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& loadError() const { return m_loadError; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QCoro::Task<> load();
    void updateView();

    PrinterDTO m_printer;
    QString m_report;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    bool m_started = false;

    QWidget* m_loadingRow = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_reportPanel = nullptr;
    ReportView* m_reportView = nullptr;
    QPushButton* m_copy = nullptr;
};
