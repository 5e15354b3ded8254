#pragma once

// The rule a screen reader needs of every window: each control the keyboard or a screen reader reaches
// says what it is. A control is named by its accessible name, its text, or the label it is the buddy of;
// an icon says nothing, and a tooltip is read only as a description, after the name.

#include "LazyList.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

namespace AccessibleNames {

inline QString nameOf(QObject* o) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

// "QToolButton rereadButton, tooltip «Re-read…», in mainWindow/…/printerList/printerRow:usb:…", enough
// to find the widget from a failure message: the named widgets that hold it.
inline QString describe(const QWidget* w) {
    QStringList chain;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            chain.prepend(p->objectName());
    QString d = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    if (!w->toolTip().isEmpty())
        d += QStringLiteral(", tooltip «") + w->toolTip().left(40) + QStringLiteral("»");
    return d + QStringLiteral(", in ") + chain.join(QLatin1Char('/'));
}

// A control of its own, as the keyboard or a screen reader meets it: buttons and switches, fields, text
// areas, steppers and sliders, lists, and whatever else takes the focus by Tab. A scroll bar belongs to
// what it scrolls.
inline bool isControl(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w))
        return false;
    return (w->focusPolicy() & Qt::TabFocus) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const Tk::LazyList*>(w);
}

// The items of a list that a screen reader reads out one by one (those of a painted list included).
inline void checkItems(QAbstractItemView* list, QStringList& faults) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    const int items = iface ? std::min(iface->childCount(), 200) : 0;
    for (int i = 0; i < items; ++i) {
        QAccessibleInterface* item = iface->child(i);
        if (!item || item->state().invisible || item->object() != nullptr) // a widget is checked as one
            continue;
        if (item->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("item %1 of %2").arg(i).arg(describe(list));
    }
}

// Every visible control of the window (not of the windows it holds, such as its sheets) without a name.
inline QStringList faults(QWidget* window) {
    QStringList found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window || !isControl(w))
            continue;
        if (nameOf(w).isEmpty())
            found << describe(w);
        if (auto* list = qobject_cast<QAbstractItemView*>(w))
            checkItems(list, found);
    }
    return found;
}

} // namespace AccessibleNames
