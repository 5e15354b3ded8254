#include "DiagnosticsSheet.h"

#include "AgentClient.h"
#include "GlassPanel.h"
#include "ReportView.h"
#include "Seams.h"
#include "SheetParts.h"
#include "Symbols.h"

#include <QPointer>
#include <QVBoxLayout>

DiagnosticsSheet::DiagnosticsSheet(PrinterDTO printer, QWidget* parent)
    : Tk::SheetFrame(parent, 720, QStringLiteral("Diagnostics"), printer.name)
    , m_printer(std::move(printer)) {
    setObjectName(QStringLiteral("diagnosticsSheet"));
    layout()->setSpacing(12); // header, body and footer sit closer than on the other sheets
    body()->setSpacing(12);

    m_loadingRow = loadingRow(QStringLiteral("Asking the printer for status info…"));
    body()->addWidget(m_loadingRow);

    m_errorLabel = SheetParts::errorLine(QStringLiteral("loadError"), Tk::TextStyle::Body);
    body()->addWidget(m_errorLabel);

    m_reportView = new ReportView;
    m_reportView->setAccessibleName(QStringLiteral("Report"));
    QColor fill = Tk::color(Tk::Color::Gray);
    fill.setAlphaF(0.08f);
    m_reportPanel = Tk::liquidGlassPanel(m_reportView, Tk::RoundedRect{12}, fill);
    m_reportPanel->setObjectName(QStringLiteral("reportPanel"));
    body()->addWidget(m_reportPanel);

    m_copy =
        new QPushButton(Tk::symbol(QStringLiteral("doc.on.doc")), QStringLiteral("Copy report for support"));
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_copy->setAutoDefault(false);
    connect(m_copy, &QPushButton::clicked, this, [this] { Tk::Seams::setPasteboardText(m_report); });
    footer()->insertWidget(0, m_copy); // leading; the footer's own spacer follows
    addCancelButton(QStringLiteral("Close"));

    updateView();
}

void DiagnosticsSheet::showEvent(QShowEvent* e) {
    Tk::SheetFrame::showEvent(e);
    if (!m_started) {
        m_started = true;
        load();
    }
}

QCoro::Task<> DiagnosticsSheet::load() {
    QPointer<DiagnosticsSheet> self(this);
    m_loading = true;
    updateView();
    // Tied to the sheet: closing it hangs up instead of leaving the report to arrive for nobody.
    const auto read =
        co_await SheetParts::attempt(AgentClient::shared().printerDiagnostics(m_printer.uid, this));
    if (!self)
        co_return;
    if (read.value) {
        m_report = *read.value;
        m_loadError.reset();
    } else {
        m_loadError = read.error; // the report keeps what it had
    }
    m_loading = false;
    updateView();
    // Once the box is shown: the view sizes its scroll bar by what it can show.
    if (read.value)
        m_reportView->setReport(m_report);
}

void DiagnosticsSheet::updateView() {
    m_loadingRow->setVisible(m_loading);
    SheetParts::showError(m_errorLabel, m_loading ? std::nullopt : m_loadError);
    m_reportPanel->setVisible(!m_loading && !m_loadError);
    m_copy->setEnabled(!m_loading && !m_report.isEmpty());
}
