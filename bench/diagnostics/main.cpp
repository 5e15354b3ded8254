// The longest stall of the event loop while the diagnostics sheet shows a report of many megabytes:
// from opening the sheet until the whole report is in its view, then scrolling it to the end; then how
// long the sheet takes to close, and the peak memory. Reports of many short lines, and of one line
// without a single line break.
//
//   QT_QPA_PLATFORM=offscreen bench_diagnostics                  every case, each in a process of its own
//   QT_QPA_PLATFORM=offscreen bench_diagnostics MB [one-line]    one case
//
// The stand-in agent runs on a thread of its own, so the figures hold only the window's work. The
// stall is a wall-clock gap between two turns of a 1 ms timer (machine load counts too); the longest
// event is the time spent inside the processing of a single event on the GUI thread.

#include "AgentClient.h"
#include "BenchSupport.h"
#include "DiagnosticsSheet.h"
#include "SimThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>

#include <cstdio>

namespace {

QString makeReport(int megabytes, bool oneLine) {
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    QString report;
    report.reserve(size + 100);
    if (oneLine) {
        // Words and spaces, as a report whose writer forgot its line breaks would be.
        const QString piece = QStringLiteral("sensor %1: head temperature 28 C, odometer 1523 m, ok; ");
        for (int i = 0; report.size() < size; ++i)
            report += piece.arg(i, 8, 10, QLatin1Char('0'));
        return report;
    }
    const QString line =
        QStringLiteral("sensor %1: head temperature 28 C, odometer 1523 m, labels 8211, ok\n");
    for (int i = 0; report.size() < size; ++i)
        report += line.arg(i, 8, 10, QLatin1Char('0'));
    return report;
}

int runCase(Bench::EventTimingApp& app, int megabytes, bool oneLine) {
    const QString report = makeReport(megabytes, oneLine);
    SimThread agent([&](AgentSim& sim) {
        sim.setEmptyState();
        SimPrinter p;
        p.uid = QStringLiteral("p1");
        p.name = QStringLiteral("printer-1");
        p.connection = QStringLiteral("usb");
        p.diagnostics = report;
        sim.printers = {p};
    });
    AgentClient::setBaseForTesting(agent.baseUrl());

    QWidget window;
    window.resize(1000, 800);
    window.show();
    Bench::spinFor(50);

    // The waits below block in an event loop as the window does: a polling wait would sleep between
    // its turns and count that as stalls.
    Bench::GapWatch watch;
    app.reset();

    QElapsedTimer total;
    total.start();
    const PrinterDTO printer{QStringLiteral("printer"),
                             QStringLiteral("p1"),
                             QStringLiteral("printer-1"),
                             QStringLiteral("usb"),
                             {},
                             {},
                             {}};
    QPointer<DiagnosticsSheet> sheet = new DiagnosticsSheet(printer, &window);
    sheet->open();
    auto* view = sheet->findChild<QPlainTextEdit*>(QStringLiteral("reportText"));
    // Every character is in the view once the document holds at least as many (forced breaks add some).
    const bool shown = Bench::spinUntil(
        [&] { return !sheet->isLoading() && view->document()->characterCount() > report.size(); }, 120000);
    const qint64 shownMs = total.elapsed();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    Bench::spinFor(300);

    // Escape pressed when half of another copy of the report is in its view: how long until the
    // sheet is gone. The key waits its turn in the event queue, as a person's would.
    QPointer<DiagnosticsSheet> second = new DiagnosticsSheet(printer, &window);
    second->open();
    auto* secondView = second->findChild<QPlainTextEdit*>(QStringLiteral("reportText"));
    Bench::spinUntil(
        [&] { return !second->isLoading() && secondView->document()->characterCount() > report.size() / 2; },
        120000);
    QElapsedTimer closing;
    closing.start();
    QCoreApplication::postEvent(second, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    Bench::spinUntil([&] { return second.isNull(); }, 120000);
    const qint64 closeMs = closing.elapsed();
    delete sheet;

    std::printf("%2d MB report, %-10s %s in %6lld ms; longest stall %4lld ms, longest event %4lld ms; "
                "closed in %4lld ms; peak memory %4.0f MB (longest: %s)\n",
                megabytes, oneLine ? "one line:" : "lines:", shown ? "shown whole" : "NOT shown", shownMs,
                qlonglong(watch.longestNs() / 1000000), app.longest.ns / 1000000, closeMs,
                Bench::peakResidentMb(), qPrintable(app.longest.what));
    std::fflush(stdout);
    return shown ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Bench::EventTimingApp app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty())
        return runCase(app, args.at(0).toInt(), args.contains(QStringLiteral("one-line")));

    int failures = 0;
    const QList<QStringList> cases = {{QStringLiteral("16")},
                                      {QStringLiteral("1"), QStringLiteral("one-line")},
                                      {QStringLiteral("4"), QStringLiteral("one-line")},
                                      {QStringLiteral("60"), QStringLiteral("one-line")}};
    for (const QStringList& c : cases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), c);
        child.waitForFinished(-1);
        failures += child.exitCode() != 0;
    }
    return failures ? 1 : 0;
}
