#include "DetailColumn.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Holds the screen. The scroll area gives its content at least the height it reports for the column's
// width; the screen's minimum height is reported (wrapped lines included), not its preferred one, so
// that a screen with a list fills the column and its list scrolls, and only a screen that cannot fit
// at all scrolls as a whole.
class ScreenHolder : public QWidget {
public:
    using QWidget::QWidget;
    int heightForWidth(int width) const override {
        return layout()->hasHeightForWidth() ? layout()->totalMinimumHeightForWidth(width) : -1;
    }
};

} // namespace

DetailColumn::DetailColumn(int widthCap, QWidget* parent)
    : QScrollArea(parent)
    , m_widthCap(widthCap) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Placed while still empty, so that placing it measures nothing; the screens come and go inside.
    m_holder = new ScreenHolder;
    m_holder->setObjectName(QStringLiteral("detail"));
    m_layout = new QVBoxLayout(m_holder);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setWidget(m_holder);
}

void DetailColumn::replaceScreen(QWidget* screen) {
    delete m_screen;
    m_screen = screen;
    if (!m_screen)
        return;
    m_layout->addWidget(m_screen);
    // Before the window's first show the screen shows with it: showing it on its own would polish and lay
    // it out at a size it never has.
    if (m_holder->isVisible())
        m_screen->show();
}

QSize DetailColumn::minimumSizeHint() const {
    const int wanted =
        m_holder->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    return QSize(std::min(wanted, m_widthCap), QScrollArea::minimumSizeHint().height());
}

bool DetailColumn::eventFilter(QObject* watched, QEvent* event) {
    // The screen's minimum width may change as it fills: the splitter asks again.
    if (watched == m_holder && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
