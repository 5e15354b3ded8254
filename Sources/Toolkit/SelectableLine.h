#pragma once

// Selectable text without the cost of it for text nobody clicks. A selectable QLabel builds a whole text
// document for its text at once, laid out again on every change; a screen shows a dozen such values, most
// never clicked, so the document is built on the first click instead.

#include "TextLabels.h"

namespace Tk {

// What makeSelectable() does, done by the label's first click (which it then goes on to handle, the focus
// included). Until then the label shows the cursor of a selectable one.
void makeSelectableOnDemand(QLabel* label);

// A one-line value the user can select and copy (a version, an address, a machine id), elided at its end
// like an ElidedLabel. While it has the focus or a selection it is drawn by QLabel, whole and cut at its
// edge, with the selection; otherwise elided. Select All and Copy take the whole text either way.
class SelectableLine : public ElidedLabel {
    Q_OBJECT
public:
    explicit SelectableLine(const QString& text = QString(), QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

// In the manner of Tk::label(); `mono` gives the style's monospaced form.
SelectableLine* selectableLine(const QString& text, TextStyle style = TextStyle::Body, bool mono = false,
                               Color c = Color::Primary, QWidget* parent = nullptr);

} // namespace Tk
