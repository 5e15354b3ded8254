#pragma once

// The detail column: the selected section's screen inside a scroll area. The window keeps the size the
// user gave it whatever the section; a screen that needs more room than the column has scrolls in it
// instead of growing the window.

#include <QScrollArea>

class QVBoxLayout;

class DetailColumn : public QScrollArea {
    Q_OBJECT
public:
    // `widthCap`: the most the column ever asks for as its minimum width; a screen wider than that
    // scrolls across.
    explicit DetailColumn(int widthCap, QWidget* parent = nullptr);

    QWidget* currentScreen() const { return m_screen; }
    // Replaces the screen shown (deleting the one before) with `screen`, which the column now owns; none
    // when null.
    void replaceScreen(QWidget* screen);

    // The screen's minimum width and room for the vertical scroll bar, up to the cap, so that the
    // sidebar gives way before a screen is cut; the height is the scroll area's own.
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_widthCap;
    QWidget* m_holder;
    QVBoxLayout* m_layout;
    QWidget* m_screen = nullptr;
};
