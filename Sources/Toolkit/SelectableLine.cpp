#include "SelectableLine.h"

#include <QFocusEvent>

namespace Tk {

namespace {

class SelectOnDemand : public QObject {
public:
    explicit SelectOnDemand(QLabel* label)
        : QObject(label)
        , m_label(label) {
        label->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && event->type() == QEvent::MouseButtonPress) {
            makeSelectable(m_label);
            // The focus a selectable label takes on a click: given only now, since a label that can
            // take the focus builds the document as well.
            m_label->setFocus(Qt::MouseFocusReason);
            m_label->update();
            m_label->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QLabel* m_label;
};

} // namespace

void makeSelectableOnDemand(QLabel* label) {
    label->setCursor(Qt::IBeamCursor);
    new SelectOnDemand(label);
}

SelectableLine::SelectableLine(const QString& text, QWidget* parent)
    : ElidedLabel(text, parent) {
    makeSelectableOnDemand(this);
}

void SelectableLine::focusOutEvent(QFocusEvent* e) {
    ElidedLabel::focusOutEvent(e);
    // A context menu takes the focus for a moment; the selection stays for its Copy.
    if (e->reason() != Qt::PopupFocusReason && hasSelectedText())
        setSelection(0, 0);
    update();
}

void SelectableLine::paintEvent(QPaintEvent* e) {
    if (textInteractionFlags() != Qt::NoTextInteraction && (hasFocus() || hasSelectedText()))
        QLabel::paintEvent(e);
    else
        ElidedLabel::paintEvent(e);
}

SelectableLine* selectableLine(const QString& text, TextStyle style, bool mono, Color c, QWidget* parent) {
    auto* l = new SelectableLine(text, parent);
    applyFont(l, style, Weight::Regular, mono);
    if (c != Color::Primary)
        applyColor(l, c);
    return l;
}

} // namespace Tk
