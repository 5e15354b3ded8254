#pragma once

// The printer's diagnostics report, read once when the sheet opens, with a button to copy it.

#include "Records.h"
#include "Widgets.h"

#include <QCoroTask>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class DiagnosticsSheet : public Tk::SheetFrame {
    Q_OBJECT
public:
    DiagnosticsSheet(PrinterDTO printer, QWidget* parent);

    QCoro::Task<> load();

    // The state the sheet shows.
    const QString& text() const { return m_text; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorText() const { return m_errorText; }

private:
    void updateView();

    PrinterDTO m_printer;
    QString m_text;
    bool m_isLoading = true;
    std::optional<QString> m_errorText;

    QWidget* m_loadingRow = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_reportPanel = nullptr;
    QPlainTextEdit* m_report = nullptr;
    QPushButton* m_copy = nullptr;
};
