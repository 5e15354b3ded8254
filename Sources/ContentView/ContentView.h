#pragma once

// The window's root: the sidebar of the six sections and the detail column showing the selected
// section's screen. The selection itself belongs to the application; this view follows it and asks
// for changes.

#include "Tab.h"

#include <QWidget>

class DimsStore;
class QListWidget;
class QVBoxLayout;

class ContentView : public QWidget {
    Q_OBJECT
public:
    ContentView(Tab selection, DimsStore& store, QWidget* parent = nullptr);

    // The window is bounded by its content: the content's own minimum, and never under 720 × 480.
    static QSize floorSize() { return QSize(720, 480); }
    QSize minimumSizeHint() const override;

    Tab selection() const { return m_selection; }
    QWidget* currentScreen() const { return m_screen; }
    QListWidget* sidebar() const { return m_sidebar; }

public slots:
    // Shows the section; selecting the section already shown changes nothing.
    void setSelection(Tab tab);

signals:
    // The user picked a section in the sidebar.
    void selectionRequested(Tab tab);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void syncSidebar();
    void showScreen();

    DimsStore& m_store;
    Tab m_selection;
    QListWidget* m_sidebar;
    QWidget* m_detail;
    QVBoxLayout* m_detailLayout;
    QWidget* m_screen = nullptr;
};
