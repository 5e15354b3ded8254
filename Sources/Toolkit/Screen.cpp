// The frame every screen shares: header, padded stack, refresh shortcut.

#include "Widgets.h"

#include "Symbols.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

namespace Tk {

ScreenHeader::ScreenHeader(const QString& title, const QString& refreshTooltip, QWidget* parent)
    : QWidget(parent) {
    // Zero margins let the header line up with the screen's own padded edges.
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto* t = label(title, TextStyle::LargeTitle, Weight::Bold);
    t->setObjectName(QStringLiteral("screenTitle"));
    // The stretch after the title pushes the refresh button to the trailing edge.
    m_layout->addWidget(t, 0, Qt::AlignBaseline);
    m_layout->addStretch(1);
    // A null tooltip means no refresh button at all; an empty but non-null one gives the button
    // without a tooltip.
    if (!refreshTooltip.isNull()) {
        m_refresh =
            new QPushButton(symbol(QStringLiteral("arrow.clockwise")), QStringLiteral("Refresh"), this);
        m_refresh->setObjectName(QStringLiteral("refreshButton"));
        // Keeps the button from becoming the default button of a dialog it sits in, which Return
        // would press.
        m_refresh->setAutoDefault(false);
        if (!refreshTooltip.isEmpty())
            m_refresh->setToolTip(refreshTooltip);
        m_layout->addWidget(m_refresh, 0, Qt::AlignVCenter);
    }
}

QVBoxLayout* screenLayout(QWidget* screen, int spacing) {
    auto* layout = new QVBoxLayout(screen);
    // Each screen is padded by 24 on every side.
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(spacing);
    // Top alignment packs the stack at the top unless a child wants to grow (a list fills the height).
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

void setShown(QWidget* part, bool shown) {
    // Calls setVisible only when the state really changes: hidden and asked to show, or not hidden
    // and asked to hide.
    if (part->isHidden() == shown)
        part->setVisible(shown);
}

// The platform's Refresh bindings, plus Ctrl+R when they lack it, so Ctrl+R is never registered
// twice.
void addRefreshShortcut(QWidget* screen, std::function<void()> action) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Refresh);
    const QKeySequence ctrlR(Qt::CTRL | Qt::Key_R);
    if (!keys.contains(ctrlR))
        keys << ctrlR;
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, screen);
        // With a window context, the shortcut fires wherever the focus is in the screen's window;
        // each shortcut is parented to the screen and goes away with it.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, screen, [action] { action(); });
    }
}

} // namespace Tk
