// How much GUI-thread time the Printers screen spends per arriving reply with 50 printers.
//
//   bench_printers [--printers N] [--rounds R] [--grab file.png]
//
// The stand-in agent runs on its own thread, so the figures hold only the window's work: the
// client's handling of the reply, the screen's or store's bookkeeping, the row update and painting.

#include "AgentClient.h"
#include "AgentSim.h"
#include "DimsStore.h"
#include "PrintersView.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <type_traits>

namespace {

// Times every event the GUI thread dispatches from its loop (nested dispatches count once).
class TimingApp : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (QThread::currentThread() != thread()) // the stand-in agent's thread
            return QApplication::notify(receiver, event);
        if (m_depth++ > 0) {
            const bool r = QApplication::notify(receiver, event);
            --m_depth;
            return r;
        }
        QElapsedTimer t;
        t.start();
        const bool r = QApplication::notify(receiver, event);
        const qint64 ns = t.nsecsElapsed();
        --m_depth;
        busyNs += ns;
        if (ns > maxNs) {
            maxNs = ns;
            maxWhat =
                QStringLiteral("%1 to %2").arg(int(event->type())).arg(receiver->metaObject()->className());
        }
        return r;
    }
    void resetCounters() {
        busyNs = 0;
        maxNs = 0;
    }
    qint64 busyNs = 0;
    qint64 maxNs = 0;
    QString maxWhat;

private:
    int m_depth = 0;
};

// The stand-in agent on a thread of its own; every access goes through call().
struct SimThread {
    QThread thread;
    QObject context; // lives on the thread, so that calls run there
    AgentSim* sim = nullptr;
    explicit SimThread(int printers) {
        context.moveToThread(&thread);
        thread.start();
        call([&] {
            sim = new AgentSim;
            sim->setEmptyState();
            sim->addGeneratedPrinters(printers);
            return sim->listen(0);
        });
    }
    template <class F> std::invoke_result_t<F> call(F f) {
        std::invoke_result_t<F> out{};
        QMetaObject::invokeMethod(
            &context, [&] { out = f(); }, Qt::BlockingQueuedConnection);
        return out;
    }
    ~SimThread() {
        call([&] {
            delete sim;
            return 0;
        });
        thread.quit();
        thread.wait();
    }
};

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

void report(const char* what, const TimingApp& app, int replies, qint64 wallNs) {
    std::printf("%-34s %4d replies  wall %7.1f ms  GUI busy %7.2f ms  per reply %6.3f ms  longest event "
                "%6.2f ms (%s)\n",
                what, replies, ms(wallNs), ms(app.busyNs), ms(app.busyNs) / std::max(1, replies),
                ms(app.maxNs), qPrintable(app.maxWhat));
}

} // namespace

int main(int argc, char* argv[]) {
    TimingApp app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const int printers = option("--printers", "50").toInt();
    const int rounds = std::max(1, option("--rounds", "5").toInt());
    const QString grab = option("--grab", QString());

    SimThread sim(printers);
    const QUrl base = sim.call([&] { return sim.sim->baseUrl(); });
    AgentClient::setBaseForTesting(base);
    std::printf("Printers screen, %d printers, stand-in agent on its own thread at %s\n", printers,
                qPrintable(base.toString()));

    for (int round = 0; round < rounds; ++round) {
        // A fresh screen and cache: "/available", geometry and offset of each printer, then each status.
        DimsStore fresh;
        sim.call([&] {
            sim.sim->clearRequests();
            return 0;
        });
        app.resetCounters();
        QElapsedTimer wall;
        wall.start();
        auto view = std::make_unique<PrintersView>(&fresh);
        view->resize(900, 800);
        view->show();
        if (!QTest::qWaitFor([&] { return !view->loading(); }, 30000))
            qFatal("the first load did not finish");
        const qint64 loadWall = wall.nsecsElapsed();
        const int loadReplies = sim.call([&] { return int(sim.sim->requests().size()); });
        report("first load (new screen)", app, loadReplies, loadWall);

        // Refresh: every printer probed (geometry, offset, quality) and its status read again; the
        // rows already exist, so each reply only updates its row.
        sim.call([&] {
            sim.sim->clearRequests();
            return 0;
        });
        app.resetCounters();
        wall.restart();
        QTest::mouseClick(view->findChild<QPushButton*>("refreshButton"), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return !view->loading(); }, 30000))
            qFatal("the refresh did not finish");
        const qint64 refreshWall = wall.nsecsElapsed();
        const int refreshReplies = sim.call([&] { return int(sim.sim->requests().size()); });
        report("Refresh (rows in place)", app, refreshReplies, refreshWall);

        // One cache entry of one printer changing, without the network: the signal, the row update
        // and the repaint of that row.
        const QString uid = view->printers().value(printers / 2).uid;
        constexpr int n = 200;
        qint64 entryNs = 0;
        for (int i = 0; i < n; ++i) {
            TestSupport::run(fresh.fetchQuality(uid));
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            fresh.removeQuality(uid);
            QCoreApplication::processEvents(); // paints the invalidated row
            entryNs += t.nsecsElapsed();
        }
        std::printf("%-34s %4d entries  GUI time per entry %6.3f ms\n", "one cache entry removed (+paint)", n,
                    ms(entryNs) / n);

        // One reply landing in the cache: a quality read of one printer, from request to painted row.
        app.resetCounters();
        for (int i = 0; i < n; ++i) {
            TestSupport::run(fresh.fetchQuality(uid));
            QCoreApplication::processEvents();
        }
        std::printf("%-34s %4d replies  GUI busy per reply %6.3f ms\n", "one quality reply (+paint)", n,
                    ms(app.busyNs) / n);

        if (round == rounds - 1 && !grab.isEmpty()) {
            view->grab().save(grab);
            std::printf("screenshot: %s\n", qPrintable(grab));
        }
    }
    return 0;
}
