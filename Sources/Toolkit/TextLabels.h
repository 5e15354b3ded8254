#pragma once

// The two ways a label fits text it does not control into the room it is given, so that no text ever
// widens its container or is cut mid-character: a single line elided at its end, or lines wrapped at
// word boundaries and, inside a word wider than the line, anywhere. Both stay QLabels (plain text, the
// font, colour and objectName the screens set), but paint the text themselves; text() is always the
// whole text. Agent text is passed through shownText() before it is set, as for any label; should one
// arrive unbounded all the same, they lay out and draw only its bounded, bidi-safe form.

#include "Style.h"

#include <QLabel>
#include <QTextLayout>

namespace Tk {

// One line. Wants the width of its whole text but accepts any width down to one "…"; a text that does not
// fit is drawn elided at its end and shown whole in a tooltip. Line breaks in the text count as spaces.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the text is drawn cut at the current width.
    bool isElided() const;
    // The text as drawn at the current width.
    QString shownLine() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    QString line() const;
    qreal lineWidth() const;
    QRect textRect() const;
};

// Wrapped lines that take the height they need at the width they get (height-for-width), breaking a word
// only when it is wider than a line. Its minimum width is a few characters, so a long unbroken text never
// holds its container wide. With Tk::makeSelectable() its text can be selected with the mouse (drag,
// double-click for a word) and copied (the copy key, the context menu), on its own lines.
class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(const QString& text = QString(), QWidget* parent = nullptr);
    // At most this many lines (0: no limit); a text that needs more ends its last line with "…" and is
    // shown whole in a tooltip.
    void setMaximumLineCount(int lines);
    // Whether the text is cut short at the current width.
    bool isClamped() const;
    // Asks for the width of its longest line rather than a paragraph's: beside other items in a row it
    // stays on one line while there is room, and wraps only when there is not.
    void setPrefersOneLine(bool prefers);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The selected part of text(); empty when nothing is selected.
    QString selectedText() const;
    void selectAll();

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // Lays the text out at the given width of text; cached for the last text, font and width asked for.
    const QTextLayout& layoutFor(int textWidth) const;
    int textHeight(int textWidth) const;
    int naturalWidth() const;
    QMargins frameMargins() const;
    QRect textRect() const;
    bool selectable() const;
    // The text position under a point of the widget.
    int positionAt(const QPoint& p) const;
    void select(int anchor, int position);
    void copySelection() const;

    int m_anchor = 0;     // the selection runs from the anchor to the position
    int m_position = 0;   // (in either order); equal when nothing is selected
    QString m_selectedIn; // the text the selection was made in: a new text drops it
    bool m_dragging = false;

    mutable QTextLayout m_layout;
    mutable QString m_layoutText;
    mutable QFont m_layoutFont;
    mutable int m_layoutWidth = -1;
    mutable int m_layoutHeight = 0;
    mutable bool m_layoutClamped = false;
    int m_maxLines = 0;
    bool m_prefersOneLine = false;
    qreal clampLayout(const QString& laidOut, int textWidth) const;
};

// Answers a tooltip request on `w` with the whole texts of what it shows cut short (one a line), or
// hides the tooltip when nothing is cut. Whether `e` was a tooltip request.
bool wholeTextsTip(QWidget* w, QEvent* e, const QStringList& whole);

// Factories in the manner of Tk::label().
ElidedLabel* elidedLabel(const QString& text, TextStyle style = TextStyle::Body,
                         Weight weight = Weight::Regular, Color c = Color::Primary,
                         QWidget* parent = nullptr);
WrapLabel* wrapLabel(const QString& text, TextStyle style = TextStyle::Body, Weight weight = Weight::Regular,
                     Color c = Color::Primary, QWidget* parent = nullptr);

} // namespace Tk
