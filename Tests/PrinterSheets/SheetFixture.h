#pragma once

// What every printer-sheet test needs: the stand-in agent in-process, one printer, the shared store,
// and a shown main window for the window-modal sheets.

#include "AgentClient.h"
#include "AgentSim.h"
#include "DimsStore.h"
#include "Records.h"
#include "Wait.h"
#include "Widgets.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

struct SheetFixture {
    std::unique_ptr<AgentSim> sim;
    std::unique_ptr<DimsStore> store;
    std::unique_ptr<QWidget> window;

    static QString uid() { return QStringLiteral("usb-01"); }
    static QString printerName() { return QStringLiteral("Shipping desk"); }

    void start() {
        sim = std::make_unique<AgentSim>();
        sim->setEmptyState();
        SimPrinter p;
        p.uid = uid();
        p.name = printerName();
        p.connection = QStringLiteral("usb");
        sim->printers = {p};
        QVERIFY(sim->listen(0));
        AgentClient::setBaseForTesting(sim->baseUrl());
        store = std::make_unique<DimsStore>();
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        window->show();
    }

    void stop() {
        // Deferred deletions of closed sheets run before the agent goes away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        store.reset();
        sim.reset();
    }

    // Waits until every reply has reached the task that waited for it.
    static void settle() { TRY_COMPARE(AgentClient::shared().requestsInFlight(), 0); }

    SimPrinter& printer() { return *sim->printer(uid()); }

    PrinterDTO dto() const {
        PrinterDTO d;
        d.deviceType = QStringLiteral("printer");
        d.uid = uid();
        d.name = printerName();
        d.connection = QStringLiteral("usb");
        return d;
    }

    // Opens a sheet that edits the printer's settings, as the Printers screen does.
    template <class Sheet> Sheet* openSettingsSheet() {
        auto* sheet = new Sheet(store.get(), dto(), window.get());
        sheet->open();
        return sheet;
    }

    // Holds the next `count` requests to the path back until releaseHeld().
    void hold(const QString& pattern, int count = 1) {
        SimFault f;
        f.kind = SimFault::Kind::Hold;
        f.remaining = count;
        sim->setFault(pattern, f);
    }
    void fail(const QString& pattern, int status, const QByteArray& body, int count = -1,
              const QByteArray& contentType = "text/plain; charset=utf-8") {
        SimFault f;
        f.kind = SimFault::Kind::Status;
        f.status = status;
        f.body = body;
        f.contentType = contentType;
        f.remaining = count;
        sim->setFault(pattern, f);
    }

    int posts(const QString& pattern) const {
        int n = 0;
        for (const SimRequest& r : sim->requests(pattern))
            n += r.method == "POST";
        return n;
    }
    QJsonObject lastPostBody(const QString& pattern) const {
        QJsonObject body;
        for (const SimRequest& r : sim->requests(pattern))
            if (r.method == "POST")
                body = QJsonDocument::fromJson(r.body).object();
        return body;
    }
};

// A child widget by objectName, or a test failure naming it.
template <class W> W* child(QWidget* parent, const char* name) {
    W* w = parent ? parent->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    if (!w)
        qWarning("no child %s", name);
    return w;
}

inline QString caption(QWidget* sheet, const char* stepper) {
    return child<Tk::CaptionStepper>(sheet, stepper)->captionLabel()->text();
}
inline Tk::BusyButton* saveButton(QWidget* sheet) {
    return child<Tk::BusyButton>(sheet, "defaultButton");
}

// Saves a picture of the sheet when VELM_SHEET_SHOTS names a folder (for looking at the sheets).
inline void shoot(QWidget* sheet, const QString& name) {
    const QString dir = qEnvironmentVariable("VELM_SHEET_SHOTS");
    if (dir.isEmpty() || !sheet)
        return;
    QDir().mkpath(dir);
    sheet->adjustSize();
    sheet->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
