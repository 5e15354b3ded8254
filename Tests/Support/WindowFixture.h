#pragma once

// What the whole-window tests share: the stand-in agent in-process, the one settings cache, a shown
// window that hosts the sheets, and the screen or sheet under test.

#include "AgentClient.h"
#include "AgentSim.h"
#include "DimsStore.h"
#include "LogsView.h"
#include "Records.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <memory>

struct WindowFixture {
    std::unique_ptr<AgentSim> sim;
    std::unique_ptr<DimsStore> store;
    std::unique_ptr<QWidget> window; // hosts the sheets
    std::unique_ptr<QWidget> screen; // the screen under test, or null for a sheet
    QPointer<QDialog> sheet;

    void start() {
        using namespace std::chrono_literals;
        sim = std::make_unique<AgentSim>();
        QVERIFY(sim->listen(0));
        AgentClient::setBaseForTesting(sim->baseUrl());
        // A Logs screen loads once here, not every 3 s.
        LogsView::setRefreshDelayForTesting(10min);
        store = std::make_unique<DimsStore>();
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        window->show();
    }

    // Closes everything and undoes every test seam; requests that outlived their screen end before the
    // stand-in goes away.
    void stop() {
        using namespace std::chrono_literals;
        screen.reset();
        delete sheet;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        AgentClient::setTimeoutsForTesting(0ms, 0ms, 0ms);
        AgentClient::setReplyLimitForTesting(0);
        AgentClient::setBaseForTesting(sim->baseUrl());
        sim->clearFaults();
        TRY_COMPARE_WITH_TIMEOUT(AgentClient::shared().requestsInFlight(), 0, 10000);
        store.reset();
        sim.reset();
        LogsView::setRefreshDelayForTesting(0ms);
    }

    QWidget* show(std::unique_ptr<QWidget> w) {
        screen = std::move(w);
        screen->resize(1400, 1000);
        screen->show();
        return screen.get();
    }

    QDialog* open(QDialog* s) {
        sheet = s;
        sheet->open();
        return s;
    }
};

// The printer as the window holds it after "/available".
inline PrinterDTO dtoOf(const SimPrinter& p) {
    PrinterDTO d;
    d.deviceType = p.deviceType;
    d.uid = p.uid;
    d.name = p.name;
    d.connection = p.connection;
    d.version = p.version;
    d.provider = p.provider;
    d.manufacturer = p.manufacturer;
    return d;
}

template <class W = QWidget> W* child(QObject* parent, const QString& name) {
    return parent ? parent->findChild<W*>(name) : nullptr;
}
