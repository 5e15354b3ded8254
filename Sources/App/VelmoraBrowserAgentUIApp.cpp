/*
 * Keeps the selected section and builds the single window when it is first asked for, wiring the
 * sidebar and the application's selection in both directions. Deep links come in as openUrl calls
 * or as file-open events caught by an application-wide event filter.
 */
#include "VelmoraBrowserAgentUIApp.h"

#include "Accessibility.h"
#include "ContentView.h"
#include "Style.h"

#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QMainWindow>
#include <QScreen>
#include <QShortcut>

VelmoraBrowserAgentUIApp::VelmoraBrowserAgentUIApp(QObject* parent)
    : QObject(parent) {
    // With no application object there are no events to filter, and the filter is the only way
    // file-open links arrive.
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        Tk::showFocusFramesOnlyAfterKeyboard(QCoreApplication::instance());
        Tk::nameIconButtonsByToolTip(QCoreApplication::instance());
    }
}

VelmoraBrowserAgentUIApp::~VelmoraBrowserAgentUIApp() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    // The window's screens may reach the store while they are torn down: close the window first.
    m_window.reset();
}

void VelmoraBrowserAgentUIApp::setSelection(Tab tab) {
    // This early return ends the round trip: the sidebar emits selectionRequested, this emits
    // selectionChanged, and ContentView::setSelection then finds the tab it already shows.
    if (tab == m_selection)
        return;
    m_selection = tab;
    emit selectionChanged(tab);
}

QMainWindow* VelmoraBrowserAgentUIApp::window() {
    if (m_window)
        return m_window.get();
    m_window = std::make_unique<QMainWindow>();
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(QStringLiteral("Velmora Browser"));
    // No minimum of its own: the window's layout takes the content's, which is 720 × 480 whatever the
    // section.
    m_contentView = new ContentView(m_selection, m_dimsStore, m_window.get());
    m_window->setCentralWidget(m_contentView);
    const QScreen* screen = m_window->screen();
    // With no screen an invalid size is passed, which firstWindowSize treats as unlimited room.
    m_window->resize(firstWindowSize(screen ? screen->availableGeometry().size() : QSize()));
    // The keys every window of this desktop has: Ctrl+Q quits, Ctrl+W closes the window (the last one,
    // so the program ends as well).
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), m_window.get());
    connect(quit, &QShortcut::activated, QCoreApplication::instance(), &QCoreApplication::quit);
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), m_window.get());
    connect(close, &QShortcut::activated, m_window.get(), &QWidget::close);
    connect(m_contentView, &ContentView::selectionRequested, this, &VelmoraBrowserAgentUIApp::setSelection);
    connect(this, &VelmoraBrowserAgentUIApp::selectionChanged, m_contentView, &ContentView::setSelection);
    return m_window.get();
}

QSize VelmoraBrowserAgentUIApp::firstWindowSize(const QSize& available) {
    const QSize wanted = ContentView::defaultSize();
    // Example: with 700 × 400 of room, 960 × 680 is bounded to 700 × 400, then the floor lifts it
    // to 720 × 480. The window can therefore be larger than the room.
    return (available.isValid() ? wanted.boundedTo(available) : wanted).expandedTo(ContentView::floorSize());
}

void VelmoraBrowserAgentUIApp::openUrl(const QUrl& url) {
    if (const auto tab = Tab::from(url))
        setSelection(*tab);
}

void VelmoraBrowserAgentUIApp::raiseWindow() {
    QMainWindow* w = window();
    w->show();
    // Only the minimized flag is cleared, so a maximized or full-screen state survives before the
    // window is raised.
    w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->raise();
    w->activateWindow();
}

bool VelmoraBrowserAgentUIApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FileOpen && watched == QCoreApplication::instance()) {
        const QUrl url = static_cast<QFileOpenEvent*>(event)->url();
        // File-open events with other schemes fall through to the base filter and are delivered as
        // usual.
        if (url.scheme() == QLatin1String("velm-browser")) {
            openUrl(url);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
