#pragma once

// Shared by the Printers screen tests: a stand-in agent, the one settings cache, and readers of a
// row's widgets.

#include "AgentClient.h"
#include "AgentSim.h"
#include "DimsStore.h"
#include "PrinterRows.h"
#include "PrintersView.h"
#include "TestSupport.h"
#include "Wait.h"
#include "Widgets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace PrintersFixture {

inline SimPrinter printer(const QString& uid, const QString& name,
                          const QString& connection = QStringLiteral("usb")) {
    SimPrinter p;
    p.uid = uid;
    p.name = name;
    p.connection = connection;
    return p;
}

template <class T = QWidget> T* child(QObject* parent, const QString& name) {
    return parent ? parent->findChild<T*>(name) : nullptr;
}

inline QWidget* row(PrintersView& view, const QString& uid) {
    return printerRow(&view, uid);
}

inline QString text(QWidget* parent, const QString& name) {
    auto* l = child<QLabel>(parent, name);
    return l ? l->text() : QStringLiteral("<missing %1>").arg(name);
}

// The text of a line when it is shown, an empty text when it is hidden.
inline QString shownText(QWidget* parent, const QString& name) {
    auto* l = child<QLabel>(parent, name);
    return l && l->isVisible() ? l->text() : QString();
}

inline bool shown(QWidget* parent, const QString& name) {
    auto* w = child(parent, name);
    return w && w->isVisible();
}

inline QPushButton* refreshButton(PrintersView& view) {
    return child<QPushButton>(&view, QStringLiteral("refreshButton"));
}

// A shown screen whose first load has finished.
inline std::unique_ptr<PrintersView> openScreen(DimsStore* store) {
    auto view = std::make_unique<PrintersView>(store);
    view->resize(900, 900);
    view->show();
    if (!TestSupport::waitFor([&] { return !view->loading(); }, 10000))
        qWarning("the first load did not finish");
    return view;
}

// A stand-in agent on a free port with the client pointed at it; the calibration delays shortened.
struct Agent {
    AgentSim sim;
    Agent() {
        sim.setEmptyState();
        if (!sim.listen(0))
            qFatal("the stand-in agent did not start");
        AgentClient::setBaseForTesting(sim.baseUrl());
    }
};

} // namespace PrintersFixture
