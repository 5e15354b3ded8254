#pragma once

// Text styles and system colours, defined once, relative to the application font and palette.

#include <QColor>
#include <QFont>
#include <QPalette>

#include "NamedColor.h"

class QCoreApplication;
class QEvent;
class QLabel;
class QPainter;
class QRectF;
class QWidget;

namespace Tk {

enum class TextStyle { LargeTitle, Title2, Title3, Headline, Body, Callout, Footnote, Caption, Caption2 };
enum class Weight { Regular, Medium, Semibold, Bold };

// The style's font; `mono` gives the monospaced form at the same size.
QFont font(TextStyle style, Weight weight = Weight::Regular, bool mono = false);
void applyFont(QWidget* w, TextStyle style, Weight weight = Weight::Regular, bool mono = false);

// Follows the application palette: on a dark palette the named colours are their dark variants.
QColor color(Color c);
// Sets the widget's foreground (WindowText and Text roles) to the colour.
void applyColor(QWidget* w, Color c);
void applyColor(QWidget* w, const QColor& c);

// A label for any text, the agent's included: always Qt::PlainText, never rich text.
QLabel* label(const QString& text, TextStyle style = TextStyle::Body, Weight weight = Weight::Regular,
              Color c = Color::Primary, QWidget* parent = nullptr);
// A tooltip for any text, the agent's included: Qt reads a tooltip as rich text when it looks like
// markup, so such a text is handed over already converted.
QString plainToolTip(const QString& text);
// Makes the label's text selectable with the mouse and keyboard (and copyable).
void makeSelectable(QLabel* l);

// Whether a control that paints its own focus shows it. Desktop platforms show the focus when the
// keyboard brought it (Tab, Backtab, a shortcut) or is used on the control, and not after a click: the
// cue shows from then until the pointer presses the control or the focus leaves it. A window that loses
// and regains activation keeps it as it was.
class FocusCue {
public:
    // Given every event of the control (and of its viewport); true when the cue changed.
    bool update(const QEvent* e);
    bool shown() const { return m_shown; }

private:
    bool m_shown = false;
};

// The same rule for the style's own controls (push buttons, fields, lists): Qt keeps drawing their focus
// frames in a window once the keyboard has moved the focus there, also on a control clicked afterwards.
// Installed once on the application, a press of the pointer in a window hides them again until the next
// Tab, Backtab or shortcut, as the platform's own programs do.
void showFocusFramesOnlyAfterKeyboard(QCoreApplication* app);

// The focus ring: two pixels wide in the palette's highlight colour, around `outline` (rounded by
// `radius`), a pixel clear of it. Drawn outside what it marks, it stands out against the window behind
// whatever the control's own colours are (a switch that is on is the highlight colour itself).
void paintFocusRing(QPainter& p, const QRectF& outline, qreal radius, const QPalette& palette);
// How far the ring reaches outside the outline: the room a control leaves around what it marks.
inline constexpr int focusRingReach = 3;

} // namespace Tk
