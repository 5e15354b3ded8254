/*
 * Builds the widget laid over an expanded packet's block rect: a header with an optional
 * truncation note and a Copy ZPL button, above a read-only, selectable text of the packet's ZPL.
 * Its spacing, header height and text margin match what UnifiedRow uses to size and paint the
 * block.
 */
#include "ZplBlock.h"

#include "RowTexts.h"
#include "Style.h"
#include "Symbols.h"
#include "UnifiedRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

ZplBlock::ZplBlock(const UnifiedLogEntry& packet, const QFont& monoCaption, QWidget* parent)
    : QWidget(parent)
    , m_zpl(packet.zplRecord().zpl) {
    setObjectName(QStringLiteral("zplBlock"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The 4-pixel spacing equals the stackSpacing UnifiedRow reserves between header and text.
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    if (packet.zplRecord().truncated.value_or(false)) {
        auto* truncated = Tk::label(QStringLiteral("Truncated to 16 KB"), Tk::TextStyle::Caption2,
                                    Tk::Weight::Regular, Tk::Color::Secondary);
        truncated->setObjectName(QStringLiteral("truncatedLabel"));
        header->addWidget(truncated);
    }
    header->addStretch(1);
    m_copy = new QToolButton(this);
    m_copy->setObjectName(QStringLiteral("copyZplButton"));
    m_copy->setText(QStringLiteral("Copy ZPL"));
    m_copy->setIcon(Tk::symbol(QStringLiteral("doc.on.doc")));
    m_copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copy->setAutoRaise(true);
    Tk::applyFont(m_copy, Tk::TextStyle::Caption);
    // Fixed to the probed height, so the header takes exactly what zplBlockHeight reserved.
    m_copy->setFixedHeight(UnifiedRow::blockHeaderHeight());
    connect(m_copy, &QToolButton::clicked, this, [this] { emit copyRequested(m_zpl); });
    header->addWidget(m_copy);
    layout->addLayout(header);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("zplText"));
    m_text->setAccessibleName(QStringLiteral("ZPL"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(monoCaption);
    // Wrapping anywhere with no horizontal scroll bar, and an 8-pixel document margin, match the
    // per-line character count zplBlockHeight assumes.
    m_text->setWordWrapMode(QTextOption::WrapAnywhere);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->document()->setDocumentMargin(8);
    QPalette pal = m_text->palette();
    // A transparent base and viewport let the rounded backdrop painted by the delegate show
    // through.
    pal.setColor(QPalette::Base, Qt::transparent);
    m_text->setPalette(pal);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setPlainText(RowTexts(packet).zpl());
    layout->addWidget(m_text, 1);
}
