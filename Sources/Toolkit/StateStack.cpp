#include "StateStack.h"

#include "Widgets.h"

#include <QVBoxLayout>

namespace Tk {

StateStack::StateStack(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stack takes the height the screen leaves, whatever its page: the screen's other parts keep
    // their places at the top whichever page shows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void StateStack::add(QWidget* page, Fill fill) {
    m_pages.append(page);
    if (fill == Fill::height)
        m_layout->addWidget(page, 1);
    else
        m_layout->addWidget(page, 0, Qt::AlignTop);
}

void StateStack::setCurrent(QWidget* page) {
    Q_ASSERT(m_pages.contains(page));
    for (QWidget* p : std::as_const(m_pages))
        setShown(p, p == page);
}

ScreenFrame screenFrame(QWidget* screen, int spacing, QWidget* header, std::function<void()> reload) {
    QVBoxLayout* layout = screenLayout(screen, spacing);
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(spacing);
    layout->addLayout(body);
    auto* states = new StateStack(screen);
    states->setObjectName(QStringLiteral("states"));
    layout->addWidget(states, 1);
    if (reload)
        addRefreshShortcut(screen, std::move(reload));
    return {body, states};
}

} // namespace Tk
