#pragma once

// The real application window against a stand-in agent of its own, made afresh for each case, for the
// tests that bring every screen and sheet into its states one after another and then judge the whole
// widget tree: the layout rules and the accessible names. The Printers screen's sheets are opened the
// way its buttons open them.

#include "AgentClient.h"
#include "AgentSim.h"
#include "LogsView.h"
#include "PrintersView.h"
#include "VelmoraBrowserAgentUIApp.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <memory>

struct WindowSession {
    std::unique_ptr<AgentSim> sim;
    std::unique_ptr<VelmoraBrowserAgentUIApp> app;

    // A listening stand-in; the window itself is made by the case, once the stand-in holds its state.
    void begin() {
        using namespace std::chrono_literals;
        sim = std::make_unique<AgentSim>();
        QVERIFY(sim->listen(0));
        AgentClient::setBaseForTesting(sim->baseUrl());
        LogsView::setRefreshDelayForTesting(10min); // one load, not one every 3 s
    }

    void end() {
        using namespace std::chrono_literals;
        sim->clearFaults();
        sim->dropHeld();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TRY_COMPARE_WITH_TIMEOUT(AgentClient::shared().requestsInFlight(), 0, 10000);
        sim.reset();
        LogsView::setRefreshDelayForTesting(0ms);
    }

    static bool idle() { return AgentClient::shared().requestsInFlight() == 0; }

    PrintersView* printersView() const {
        return qobject_cast<PrintersView*>(app->contentView()->currentScreen());
    }

    // The Printers screen once it shows every printer with its status; null when it does not.
    PrintersView* loadedPrinters() const {
        PrintersView* view = printersView();
        if (!view)
            return nullptr;
        const int wanted = int(sim->printers.size());
        const bool loaded = TestSupport::waitFor([&] {
            return idle() && !view->loading() && view->printers().size() == wanted &&
                   sim->count(QStringLiteral("/__printers/*/status")) >= wanted;
        });
        return loaded ? view : nullptr;
    }

    enum class Sheet { Diagnostics, Quality, Offset, AddPrinter, RemovePrinter };

    // Opens the sheet (or the removal's confirmation) for the printer, as the Printers screen's buttons do.
    static void showSheet(PrintersView* view, Sheet sheet, const PrinterDTO& printer) {
        switch (sheet) {
        case Sheet::Diagnostics:
            view->setDiagnosticsTarget(printer);
            break;
        case Sheet::Quality:
            view->setQualityTarget(printer);
            break;
        case Sheet::Offset:
            view->setOffsetTarget(printer);
            break;
        case Sheet::AddPrinter:
            view->setShowAddNetworkSheet(true);
            break;
        case Sheet::RemovePrinter:
            view->setPendingRemove(printer);
            break;
        }
    }
};
