#include "ScreenFactory.h"

#include "AboutView.h"
#include "DimsStore.h"
#include "DomainsView.h"
#include "LogsView.h"
#include "PrintersView.h"
#include "StatusView.h"
#include "TestPrintsView.h"

// Builds a new screen for each section, parented to the given widget. Only Printers and Test
// prints are handed the shared store.
QWidget* makeScreen(Tab tab, DimsStore& store, QWidget* parent) {
    switch (Tab::Value(tab)) {
    case Tab::status:
        return new StatusView(parent);
    case Tab::domains:
        return new DomainsView(parent);
    case Tab::printers:
        return new PrintersView(&store, parent);
    case Tab::testPrints:
        return new TestPrintsView(&store, parent);
    case Tab::logs:
        return new LogsView(parent);
    case Tab::about:
        return new AboutView(parent);
    }
    // Reached only for a value outside the enum, which shows the Status screen.
    return new StatusView(parent);
}
