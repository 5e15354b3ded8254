#pragma once

// The Printers screen builds only the rows in view and reuses them as the list scrolls: a test brings a
// printer's row into view before it reads or clicks it, and asks again after anything that may have
// scrolled the list.

#include "LazyList.h"
#include "PrintersView.h"

#include <QWidget>

// The row showing the printer with this uid, scrolled into view; null when the screen does not list it.
inline QWidget* printerRow(QWidget* screen, const QString& uid) {
    auto* view = qobject_cast<PrintersView*>(screen);
    auto* list = view ? view->findChild<Tk::LazyList*>(QStringLiteral("printerList")) : nullptr;
    if (!list || !list->isVisible())
        return nullptr;
    const QList<PrinterDTO>& printers = view->printers();
    const auto found =
        std::find_if(printers.begin(), printers.end(), [&](const PrinterDTO& p) { return p.uid == uid; });
    if (found == printers.end())
        return nullptr;
    const int index = int(found - printers.begin());
    list->scrollToIndex(index);
    return list->row(index);
}
