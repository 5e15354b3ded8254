#include "DiagnosticsSheet.h"

#include "AgentClient.h"
#include "AgentText.h"
#include "GlassPanel.h"
#include "Seams.h"
#include "SheetParts.h"
#include "Symbols.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int minReportHeight = 320;
constexpr int maxReportHeight = 520;

// The report: monospaced, selectable, scrolling; as high as its text within the box's limits. A
// plain-text view lays out only the lines it shows, and a long report is handed to it a slice per
// turn of the event loop, so that a report of many megabytes never freezes the window.
class ReportView : public QPlainTextEdit {
public:
    ReportView() {
        setObjectName(QStringLiteral("reportText"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setUndoRedoEnabled(false);
        Tk::applyFont(this, Tk::TextStyle::Callout, Tk::Weight::Regular, /*mono*/ true);
        document()->setDocumentMargin(14);
        // The panel behind shows through.
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        setPalette(pal);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(minReportHeight);
        m_feed.setInterval(0);
        connect(&m_feed, &QTimer::timeout, this, &ReportView::feed);
    }

    // The text as given, never read as markup.
    void setReport(const QString& text) {
        clear();
        m_pending = text;
        m_fed = 0;
        feed();
        if (m_fed < m_pending.size())
            m_feed.start();
    }
    bool isFilling() const { return m_feed.isActive(); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QPlainTextEdit::resizeEvent(e);
        fitHeight();
    }

private:
    void feed() {
        qsizetype piece = std::min(sliceChars, m_pending.size() - m_fed);
        if (m_fed + piece < m_pending.size() && m_pending.at(m_fed + piece - 1).isHighSurrogate())
            --piece; // a character's two halves go in together
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        // Shown whole, but with its direction marks visible; the copy button copies the report as received.
        end.insertText(shownText(m_pending.mid(m_fed, piece), piece));
        m_fed += piece;
        if (m_fed >= m_pending.size()) {
            m_feed.stop();
            m_pending.clear();
        }
        fitHeight();
    }

    // The height of the first lines only: enough to know whether the text fills the box.
    void fitHeight() {
        auto* layout = document()->documentLayout();
        qreal wanted = 2 * document()->documentMargin();
        for (QTextBlock b = document()->begin(); b.isValid() && wanted <= maxReportHeight; b = b.next())
            wanted += layout->blockBoundingRect(b).height();
        const int height =
            std::clamp(int(std::ceil(wanted)) + 2 * frameWidth(), minReportHeight, maxReportHeight);
        if (height != this->height())
            setFixedHeight(height);
    }

    // About a quarter of a megabyte of text per turn of the event loop.
    static constexpr qsizetype sliceChars = 128 * 1024;
    QString m_pending;
    qsizetype m_fed = 0;
    QTimer m_feed;
};

} // namespace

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
        static_cast<ReportView*>(m_reportView)->setReport(m_report);
}

void DiagnosticsSheet::updateView() {
    m_loadingRow->setVisible(m_loading);
    SheetParts::showError(m_errorLabel, m_loading ? std::nullopt : m_loadError);
    m_reportPanel->setVisible(!m_loading && !m_loadError);
    m_copy->setEnabled(!m_loading && !m_report.isEmpty());
}
