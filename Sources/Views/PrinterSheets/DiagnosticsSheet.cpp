#include "DiagnosticsSheet.h"

#include "AgentClient.h"
#include "GlassPanel.h"
#include "Seams.h"
#include "SheetParts.h"
#include "Symbols.h"

#include <QPointer>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int minReportHeight = 320;
constexpr int maxReportHeight = 520;

// The report: monospaced, selectable, scrolling; as high as its text within the box's limits.
class ReportView : public QTextEdit {
public:
    ReportView() {
        setObjectName(QStringLiteral("reportText"));
        setReadOnly(true);
        setAcceptRichText(false);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Tk::applyFont(this, Tk::TextStyle::Callout, Tk::Weight::Regular, /*mono*/ true);
        document()->setDocumentMargin(14);
        // The panel behind shows through.
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        setPalette(pal);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(minReportHeight);
    }

    void setReport(const QString& text) {
        setPlainText(text); // never rich text: the agent's report is shown literally
        fitHeight();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QTextEdit::resizeEvent(e);
        fitHeight();
    }

private:
    void fitHeight() {
        document()->setTextWidth(viewport()->width());
        const int wanted = int(std::ceil(document()->size().height())) + 2 * frameWidth();
        const int height = std::clamp(wanted, minReportHeight, maxReportHeight);
        if (height != this->height())
            setFixedHeight(height);
    }
};

} // namespace

DiagnosticsSheet::DiagnosticsSheet(PrinterDTO printer, QWidget* parent)
    : Tk::SheetFrame(parent, 720, QStringLiteral("Diagnostics"), printer.name)
    , m_printer(std::move(printer)) {
    setObjectName(QStringLiteral("diagnosticsSheet"));
    layout()->setSpacing(12); // header, body and footer sit closer than on the other sheets
    body()->setSpacing(12);

    m_loadingRow = loadingRow(QStringLiteral("Asking the printer for status info…"));
    m_loadingRow->setObjectName(QStringLiteral("loadingRow"));
    body()->addWidget(m_loadingRow);

    m_errorLabel = SheetParts::errorLine(QStringLiteral("loadError"), Tk::TextStyle::Body);
    body()->addWidget(m_errorLabel);

    auto* report = new ReportView;
    m_reportView = report;
    QColor fill = Tk::color(Tk::Color::Gray);
    fill.setAlphaF(0.08f);
    m_reportPanel = Tk::liquidGlassPanel(report, Tk::RoundedRect{12}, fill);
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
    const auto read = co_await SheetParts::attempt(AgentClient::shared().printerDiagnostics(m_printer.uid));
    if (!self)
        co_return;
    if (read.value) {
        m_report = *read.value;
        static_cast<ReportView*>(m_reportView)->setReport(m_report);
        m_loadError.reset();
    } else {
        m_loadError = read.error; // the report keeps what it had
    }
    m_loading = false;
    updateView();
}

void DiagnosticsSheet::updateView() {
    m_loadingRow->setVisible(m_loading);
    SheetParts::showError(m_errorLabel, m_loading ? std::nullopt : m_loadError);
    m_reportPanel->setVisible(!m_loading && !m_loadError);
    m_copy->setEnabled(!m_loading && !m_report.isEmpty());
}
