// Screens of the window against an agent that answers without end, and the honest work that must go
// on beside such replies. Each case prints how long until the screen showed its failure (or the work
// ended) and the peak resident memory of this process during the case.
//
//   QT_QPA_PLATFORM=offscreen bench_hostile [case…]
//
// Cases (all by default):
//   printers-401, printers-407  "/available" answers that status with a body that never ends
//   logs-401                    both logs answer 401 without end (a checked path: the error shows the
//                               status and the start of the body)
//   fleet-401, fleet-407        20 printers whose status and geometry answer without end; the screen
//                               keeps such failures to itself, so the same 60 requests are also made
//                               through the client to read their failure texts
//   compressed                  "/available" answers gzip
//   report-and-held-read        a 60 MB diagnostics report shown while an offset read is held 40 s
//   logs-huge-and-held-read     the Logs screen with 1,000,000 agent lines while an offset read is held 40 s
//   printers-100000             the Printers screen filling with 100,000 printers

#include "AgentClient.h"
#include "BenchSupport.h"
#include "DiagnosticsSheet.h"
#include "DimsStore.h"
#include "LogsView.h"
#include "PrintersView.h"
#include "SimThread.h"
#include "TestSupport.h"

#include <QApplication>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Bench;

namespace {

void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Runs the event loop until `done`; the time it took in ms, or -1 after `timeoutMs`. A plain event loop,
// as the window's: QTest::qWaitFor sleeps 10 ms whenever no event is pending, which would throttle
// every reply read on this thread.
double waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
    return done() ? double(t.nsecsElapsed()) / 1e6 : -1;
}

bool idle() {
    return AgentClient::shared().requestsInFlight() == 0;
}

// The Printers screen has its list and every request it made has ended.
bool settled(const PrintersView& view) {
    return !view.printers().isEmpty() && !view.loading() && idle();
}

QString cut(const QString& text) {
    return text.size() > 90 ? text.left(90) + QStringLiteral("…") : text;
}

void report(const char* name, double ms, const QString& shown) {
    std::printf("%-24s %8.0f ms  peak %5.0f MB  %s\n", name, ms, peakResidentMb(), qPrintable(cut(shown)));
    std::fflush(stdout);
}

QCoro::Task<> note(QCoro::Task<QString> task, QString* out) {
    try {
        *out = QStringLiteral("ok ") + co_await std::move(task);
    } catch (const AgentError& e) {
        *out = e.localizedDescription();
    }
}

template <class T> QCoro::Task<QString> ok(QCoro::Task<T> task) {
    co_await std::move(task);
    co_return QString();
}

// The agent-sim program with these arguments, the client pointed at it, the peak memory counted anew.
struct Agent {
    SimProcess sim;
    explicit Agent(const QStringList& arguments)
        : sim(arguments) {
        AgentClient::setBaseForTesting(sim.baseUrl());
        resetPeak();
    }
};

// The Printers screen, shown.
struct PrintersScreen {
    DimsStore store;
    PrintersView view{&store};
    PrintersScreen() { view.show(); }
};

// The Printers screen until it shows why it could not load.
void printersError(const char* name, const QStringList& arguments) {
    const Agent agent(arguments);
    PrintersScreen screen;
    const double ms = waitUntil([&] { return screen.view.loadError().has_value(); }, 60000);
    report(name, ms, screen.view.loadError().value_or(QStringLiteral("(nothing shown)")));
    waitUntil(idle, 10000);
}

void logsFailing() {
    const Agent agent({QStringLiteral("--fault"), QStringLiteral("/__logs/*=endless-401")});
    auto view = std::make_unique<LogsView>();
    view->show();
    const double ms = waitUntil([&] { return view->loadError().has_value(); }, 60000);
    report("logs-401", ms, view->loadError().value_or(QStringLiteral("(nothing shown)")));
    view.reset();
    waitUntil(idle, 10000);
}

void fleetFailing(const char* name, int status) {
    const QString endless = QStringLiteral("=endless-%1").arg(status);
    const Agent agent({QStringLiteral("--demo-printers"), QStringLiteral("0"), QStringLiteral("--printers"),
                       QStringLiteral("20"), QStringLiteral("--fault"),
                       QStringLiteral("/__printers/*/status") + endless, QStringLiteral("--fault"),
                       QStringLiteral("/__printers/*/dims") + endless, QStringLiteral("--fault"),
                       QStringLiteral("/__printers/*/offset") + endless});
    {
        PrintersScreen screen;
        const double ms = waitUntil([&] { return settled(screen.view); }, 60000);
        report(name, ms,
               QStringLiteral("screen settled: %1 printers, %2 statuses, %3 geometries")
                   .arg(screen.view.printers().size())
                   .arg(screen.view.statusByUID().size())
                   .arg(screen.store.byUID().size()));
    }
    resetPeak();
    const AvailableResponse available =
        TestSupport::run(AgentClient::shared().get<AvailableResponse>("/available"));
    std::vector<QString> texts(available.printer.size() * 3);
    std::vector<QCoro::Task<>> tasks;
    QElapsedTimer t;
    t.start();
    for (qsizetype i = 0; i < available.printer.size(); ++i) {
        const QString uid = available.printer[i].uid;
        auto& c = AgentClient::shared();
        tasks.push_back(note(ok(c.printerStatus(uid)), &texts[3 * i]));
        tasks.push_back(
            note(ok(c.get<DimsResponse>(QStringLiteral("/__printers/") + uid + "/dims")), &texts[3 * i + 1]));
        tasks.push_back(note(ok(c.getOffset(uid)), &texts[3 * i + 2]));
    }
    double first = -1;
    const double all = waitUntil(
        [&] {
            const auto shown =
                std::count_if(texts.begin(), texts.end(), [](const QString& s) { return !s.isEmpty(); });
            if (shown > 0 && first < 0)
                first = double(t.nsecsElapsed()) / 1e6;
            return shown == qsizetype(texts.size());
        },
        60000);
    const auto tooLarge = std::count_if(texts.begin(), texts.end(), [](const QString& s) {
        return s.contains(QLatin1String("larger than"));
    });
    std::printf(
        "%-24s %8.0f ms  peak %5.0f MB  %lld of %zu requests failed as too large, the first after %.0f ms\n",
        "  through the client", all, peakResidentMb(), qint64(tooLarge), texts.size(), first);
    for (auto& task : tasks)
        TestSupport::run(std::move(task));
}

// An offset read that the agent holds for 40 s, started now; `out` receives how it ended.
QCoro::Task<> heldRead(QString uid, QString* out) {
    co_await note(ok(AgentClient::shared().getOffset(uid)), out);
}

void reportAndHeldRead() {
    // About 60 MB of report, in lines.
    QString text =
        QStringLiteral("head temperature 28 C, odometer 1523 m, labels 8211, ok\n").repeated(1'150'000);
    PrinterDTO printer;
    SimThread agent([&](AgentSim& sim) {
        sim.setEmptyState();
        sim.addGeneratedPrinters(1);
        sim.printers[0].diagnostics = text;
        printer = {sim.printers[0].deviceType,
                   sim.printers[0].uid,
                   sim.printers[0].name,
                   sim.printers[0].connection,
                   {},
                   {},
                   {}};
        sim.setFault(QStringLiteral("/__printers/*/offset"),
                     {.kind = SimFault::Kind::Delay, .delay = std::chrono::seconds(40)});
    });
    text.clear();
    AgentClient::setBaseForTesting(agent.baseUrl());
    resetPeak();
    QString read;
    auto task = heldRead(printer.uid, &read);
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    auto* sheet = new DiagnosticsSheet(printer, &parent);
    sheet->show();
    const double shown = waitUntil([&] { return !sheet->isLoading(); }, 60000);
    std::printf("%-24s %8.0f ms  the report shown: %lld characters%s\n", "report-and-held-read", shown,
                qint64(sheet->report().size()), sheet->loadError() ? " (failed!)" : "");
    const double ms = waitUntil([&] { return !read.isEmpty(); }, 60000);
    report("  the held read", ms + shown, read);
    delete sheet;
}

void logsHugeAndHeldRead() {
    const Agent agent({QStringLiteral("--agent-lines"), QStringLiteral("1000000"),
                       QStringLiteral("--zpl-packets"), QStringLiteral("500"),
                       QStringLiteral("--demo-printers"), QStringLiteral("1"), QStringLiteral("--fault"),
                       QStringLiteral("/__printers/*/offset=delay-40000")});
    const AvailableResponse available =
        TestSupport::run(AgentClient::shared().get<AvailableResponse>("/available"));
    QString read;
    auto task = note(ok(AgentClient::shared().getOffset(available.printer.value(0).uid)), &read);
    auto view = std::make_unique<LogsView>();
    view->show();
    const double loaded = waitUntil([&] { return !view->entries().isEmpty() || view->loadError(); }, 60000);
    std::printf("%-24s %8.0f ms  logs: %lld entries%s\n", "logs-huge-and-held-read", loaded,
                qint64(view->entries().size()), qPrintable(view->loadError().value_or(QString())));
    const double ms = waitUntil([&] { return !read.isEmpty(); }, 60000);
    report("  the held read", ms + loaded,
           read + QStringLiteral(" (logs: ") + view->loadError().value_or(QStringLiteral("no error")) + ')');
    view.reset();
    waitUntil(idle, 20000);
}

void printersLarge() {
    const Agent agent({QStringLiteral("--printers"), QStringLiteral("100000")});
    PrintersScreen screen;
    const PrintersView& view = screen.view;
    const double ms = waitUntil([&] { return settled(view); }, 600000);
    report("printers-100000", ms,
           QStringLiteral("%1 printers, %2 statuses, %3 geometries, %4 offsets stored%5")
               .arg(view.printers().size())
               .arg(view.statusByUID().size())
               .arg(screen.store.byUID().size())
               .arg(screen.store.offsetByUID().size())
               .arg(view.loadError() ? QStringLiteral("; ") + *view.loadError() : QString()));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"printers-401",
         [] {
             printersError("printers-401", {"--fault", "/available=endless-401"});
         }},
        {"printers-407",
         [] {
             printersError("printers-407", {"--fault", "/available=endless-407"});
         }},
        {"logs-401", logsFailing},
        {"fleet-401", [] { fleetFailing("fleet-401", 401); }},
        {"fleet-407", [] { fleetFailing("fleet-407", 407); }},
        {"compressed",
         [] {
             printersError("compressed", {"--fault", "/available=compressed"});
         }},
        {"report-and-held-read", reportAndHeldRead},
        {"logs-huge-and-held-read", logsHugeAndHeldRead},
        {"printers-100000", printersLarge},
    };
    QStringList wanted;
    for (int i = 1; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    for (const auto& [name, run] : cases)
        if (wanted.isEmpty() || wanted.contains(QLatin1String(name)))
            run();
    return 0;
}
