#pragma once

// The window's root: the sidebar of the six sections and the detail column showing the selected
// section's screen. The selection itself belongs to the application; this view follows it and asks
// for changes.

#include "Tab.h"

#include <QWidget>

class DimsStore;
class QListWidget;
class DetailColumn;

class ContentView : public QWidget {
    Q_OBJECT
public:
    ContentView(Tab selection, DimsStore& store, QWidget* parent = nullptr);

    // The smallest the window can be made; no section asks for more (a screen that needs more room
    // scrolls).
    static QSize floorSize() { return QSize(720, 480); }
    // The window's size at start, when the screen has room for it: every section fits it without
    // scrolling, Printers with each transport's notes included.
    static QSize defaultSize() { return QSize(960, 680); }
    QSize minimumSizeHint() const override;

    Tab selection() const { return m_selection; }
    QWidget* currentScreen() const;
    QListWidget* sidebar() const { return m_sidebar; }

public slots:
    // Shows the section; selecting the section already shown changes nothing.
    void setSelection(Tab tab);

signals:
    // The user picked a section in the sidebar.
    void selectionRequested(Tab tab);

private:
    void syncSidebar();
    void showScreen();

    DimsStore& m_store;
    Tab m_selection;
    QListWidget* m_sidebar;
    DetailColumn* m_detail;
};
