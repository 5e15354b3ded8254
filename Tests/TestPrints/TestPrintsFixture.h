#pragma once

// What the Test prints tests share: a stand-in agent with two printers and three sample labels, a
// fresh settings cache, and the screen shown and loaded against them.

#include "AgentClient.h"
#include "AgentSim.h"
#include "DemoRow.h"
#include "DimsStore.h"
#include "LazyList.h"
#include "PrinterRow.h"
#include "TestPrintsView.h"
#include "Wait.h"
#include "Widgets.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include <memory>

struct TestPrintsFixture {
    AgentSim sim;
    DimsStore store;
    std::unique_ptr<TestPrintsView> view;

    TestPrintsFixture() {
        sim.listen(0);
        AgentClient::setBaseForTesting(sim.baseUrl());
        SimPrinter usb;
        usb.uid = QStringLiteral("p1");
        usb.name = QStringLiteral("Desk printer");
        usb.connection = QStringLiteral("usb");
        SimPrinter net = usb;
        net.uid = QStringLiteral("p2");
        net.name = QStringLiteral("Warehouse");
        net.connection = QStringLiteral("network");
        sim.printers = {usb, net};
        sim.demos = {{"shipping", "Shipping label", "A 4×6 shipping label", "4″ × 6″"},
                     {"barcode", "Barcode test", "Code 128 and QR", "2″ × 1″"},
                     {"text", "Text sizes", "Every font size", "4″ × 2″"}};
    }
    ~TestPrintsFixture() { view.reset(); }

    // Creates and shows the screen; returns once its first load has ended.
    bool showLoaded() {
        view = std::make_unique<TestPrintsView>(&store);
        view->resize(760, 900);
        view->show();
        return waitIdle();
    }
    // Generous: a hundred thousand labels take a while in a sanitizer build; only a failure waits it out.
    bool waitIdle() {
        if (!TestSupport::waitFor([&] { return !view->loading; }, 60000))
            return false;
        // A list shown for the first time builds its rows once it is laid out, a turn of the event
        // loop later.
        return TestSupport::waitFor([&] { return laidOut("printerRows") && laidOut("demoList"); }, 10000);
    }
    // The list shows rows down to its bottom, or down to its last item.
    bool laidOut(const char* list) const {
        auto* l = view->findChild<Tk::LazyList*>(QLatin1String(list));
        if (!l->isVisibleTo(view.get()) || l->count() == 0)
            return true;
        const QList<QWidget*> built = l->builtRows();
        return !built.isEmpty() && (l->indexOf(built.last()) == l->count() - 1 ||
                                    built.last()->geometry().bottom() >= l->viewport()->height() - 1);
    }

    // A list builds only the rows in view and keeps a few spare ones aside: a row is looked for among
    // those it shows.
    template <class Row> Row* builtRow(const char* list, const QString& name) const {
        for (QWidget* w : view->findChild<Tk::LazyList*>(QLatin1String(list))->builtRows())
            if (w->objectName() == name)
                return static_cast<Row*>(w);
        return nullptr;
    }
    DemoRow* row(const QString& id) const {
        return builtRow<DemoRow>("demoList", QStringLiteral("demoRow:") + id);
    }
    QPushButton* printButton(const QString& id) const {
        DemoRow* r = row(id);
        return r ? r->printButton() : nullptr;
    }
    PrinterRow* printerRow(const QString& uid) const {
        return builtRow<PrinterRow>("printerRows", QStringLiteral("printerRow:") + uid);
    }
    QWidget* shown(const char* name) const { return view->findChild<QWidget*>(QLatin1String(name)); }
    bool showing(const char* name) const {
        QWidget* w = shown(name);
        return w && w->isVisibleTo(view.get());
    }
    TestPrintsView::PrintRowState::Kind kind(const QString& id) const { return view->rowState(id).kind; }

    // The "data" text of every "/write" the stand-in received, in order.
    QStringList writtenData() const {
        QStringList out;
        for (const SimRequest& r : sim.requests(QStringLiteral("/write")))
            out << QJsonDocument::fromJson(r.body).object().value("data").toString();
        return out;
    }
};
