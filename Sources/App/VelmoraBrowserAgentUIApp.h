#pragma once

// The application: the selected section and the one DimsStore, both living for the whole run, the
// single window, and the handling of deep links from every way they arrive.

#include "ContentView.h"
#include "DimsStore.h"
#include "Tab.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QMainWindow;

class VelmoraBrowserAgentUIApp : public QObject {
    Q_OBJECT
public:
    explicit VelmoraBrowserAgentUIApp(QObject* parent = nullptr);
    ~VelmoraBrowserAgentUIApp() override;

    Tab selection() const { return m_selection; }
    void setSelection(Tab tab);
    DimsStore& dimsStore() { return m_dimsStore; }

    // Builds the one window (once); later calls return the same window.
    QMainWindow* window();
    // The window's size at start on a screen with this much room: the default size where it fits, the
    // room where it does not, never less than the window's minimum.
    static QSize firstWindowSize(const QSize& available);
    ContentView* contentView() const { return m_contentView; }

    // The deep-link handler: a link naming a section selects it; any other link changes nothing.
    void openUrl(const QUrl& url);
    // Brings the window to the front (a second launch without a link asks for this).
    void raiseWindow();

signals:
    void selectionChanged(Tab tab);

protected:
    // Links the platform delivers as file-open events.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tab m_selection = Tab::status;
    DimsStore m_dimsStore;
    std::unique_ptr<QMainWindow> m_window;
    QPointer<ContentView> m_contentView;
};
