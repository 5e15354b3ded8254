// Window-modal dialogs that never block: the confirmation dialog and the sheet frame.

#include "Widgets.h"

#include "AgentText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace Tk {

// --- FittedDialog ---

// A window takes its layout's minimum height, which knows nothing of wrapped lines: the dialog asks its
// layout for the height at its width instead, whenever the layout changes.
int FittedDialog::contentHeight() const {
    QLayout* l = layout();
    if (!l)
        return height();
    const int wanted = l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalSizeHint().height();
    return std::max(wanted, l->totalMinimumSize().height());
}

void FittedDialog::fitHeight() {
    const int h = contentHeight();
    if (minimumHeight() != h || maximumHeight() != h)
        setFixedHeight(h);
}

void FittedDialog::setVisible(bool visible) {
    if (visible)
        fitHeight(); // opens at its height, not at its minimum first
    QDialog::setVisible(visible);
}

bool FittedDialog::event(QEvent* e) {
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

// --- ConfirmationDialog ---

ConfirmationDialog::ConfirmationDialog(QWidget* parent, const QString& title, const QString& message,
                                       const QString& actionText, bool destructive, const QString& cancelText)
    : FittedDialog(parent) {
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto* titleLabel = wrapLabel(title, TextStyle::Headline);
    titleLabel->setObjectName(QStringLiteral("confirmTitle"));
    auto* messageLabel = wrapLabel(message, TextStyle::Callout, Weight::Regular, Color::Secondary);
    messageLabel->setObjectName(QStringLiteral("confirmMessage"));
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(cancelText, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_confirm = new QPushButton(actionText, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    if (destructive) {
        QPalette pal = m_confirm->palette();
        pal.setColor(QPalette::ButtonText, color(Color::Red));
        m_confirm->setPalette(pal);
    }
    // Cancel is the default and has the focus, so that Return or Space right after the click that asked
    // cancels. The action answers only a click, or Return or Space once the keyboard has reached it.
    m_cancel->setDefault(true);
    m_confirm->setAutoDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    m_cancel->setFocus(); // taken when the dialog shows
    // As wide as its texts want (wrapped lines never ask for more than a few hundred points), then as
    // high as they need at that width.
    setFixedWidth(std::max(340, layout->totalSizeHint().width()));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    // Escape, the window's close button and Cancel all end as a rejection; only the action confirms.
    connect(this, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            emit confirmed();
        else
            emit cancelled();
    });
}

// --- SheetFrame ---

SheetFrame::SheetFrame(QWidget* parent, int width, const QString& title, const QString& printerName)
    : FittedDialog(parent) {
    setObjectName(QStringLiteral("sheet"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    auto* header = new QHBoxLayout;
    auto* titleLabel = label(title, TextStyle::Title2, Weight::Bold);
    titleLabel->setObjectName(QStringLiteral("sheetTitle"));
    header->addWidget(titleLabel, 0, Qt::AlignBaseline);
    header->addStretch(1);
    if (!printerName.isEmpty()) {
        // A long name gives way to the title: it is elided, never pushed past the sheet's edge.
        auto* name =
            elidedLabel(shownText(printerName), TextStyle::Callout, Weight::Regular, Color::Secondary);
        name->setObjectName(QStringLiteral("sheetPrinterName"));
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        header->addWidget(name, 0, Qt::AlignBaseline);
    }
    layout->addLayout(header);
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    layout->addLayout(m_body);
    m_footer = new QHBoxLayout;
    m_footer->addStretch(1);
    layout->addLayout(m_footer);
}

QPushButton* SheetFrame::addCancelButton(const QString& text) {
    m_cancel = new QPushButton(text, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    m_footer->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    return m_cancel;
}

BusyButton* SheetFrame::addDefaultButton(const QString& text) {
    m_default = new BusyButton(text, this);
    m_default->setObjectName(QStringLiteral("defaultButton"));
    m_default->setDefault(true);
    m_footer->addWidget(m_default);
    return m_default;
}

ProgressRow* SheetFrame::loadingRow(const QString& text) {
    auto* row = new ProgressRow(text, TextStyle::Callout, Color::Secondary, 16, this);
    row->setObjectName(QStringLiteral("loadingRow"));
    row->setContentsMargins(0, 24, 0, 24);
    return row;
}

void SheetFrame::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Cancel)) {
        if (m_cancel) {
            if (m_cancel->isEnabled())
                m_cancel->click();
        } else {
            reject();
        }
        e->accept();
        return;
    }
    if (!e->modifiers() || (e->modifiers() == Qt::KeypadModifier && e->key() == Qt::Key_Enter)) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (m_default && m_default->isEnabled() && !m_default->isBusy())
                m_default->click();
            e->accept();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

void SheetFrame::done(int r) {
    if (!m_closedEmitted) {
        m_closedEmitted = true;
        emit closed();
    }
    QDialog::done(r);
}

} // namespace Tk
