#include "ScreenFactory.h"

#include "StatusView.h"
#include "Style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// A section whose screen is not part of the window yet: one line naming it.
QWidget* placeholder(Tab tab, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("placeholder_") + tab.rawValue());
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setAlignment(Qt::AlignTop);
    auto* line = Tk::label(tab.title(), Tk::TextStyle::LargeTitle, Tk::Weight::Bold);
    line->setObjectName(QStringLiteral("screenTitle"));
    layout->addWidget(line);
    return w;
}

} // namespace

QWidget* makeScreen(Tab tab, DimsStore& store, QWidget* parent) {
    Q_UNUSED(store);
    switch (Tab::Value(tab)) {
    case Tab::status:
        return new StatusView(parent);
    case Tab::domains:
    case Tab::printers:
    case Tab::testPrints:
    case Tab::logs:
    case Tab::about:
        return placeholder(tab, parent);
    }
    return placeholder(tab, parent);
}
