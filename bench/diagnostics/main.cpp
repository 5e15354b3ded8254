// The longest stall of the event loop while the diagnostics sheet shows a report of many megabytes:
// from opening the sheet until the whole report is in its view, then scrolling it to the end.
//
//   QT_QPA_PLATFORM=offscreen bench_diagnostics [megabytes]
//
// The stand-in agent runs on a thread of its own, so the figure holds only the window's work.

#include "AgentClient.h"
#include "DiagnosticsSheet.h"
#include "SimThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 16;

    QString report;
    const QString line =
        QStringLiteral("sensor %1: head temperature 28 C, odometer 1523 m, labels 8211, ok\n");
    for (int i = 0; report.size() < qsizetype(megabytes) * 1024 * 1024; ++i)
        report += line.arg(i, 8, 10, QLatin1Char('0'));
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

    qint64 worst = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { worst = std::max(worst, gap.restart()); });
    ticker.start(5);

    QElapsedTimer total;
    total.start();
    PrinterDTO printer{QStringLiteral("printer"),
                       QStringLiteral("p1"),
                       QStringLiteral("printer-1"),
                       QStringLiteral("usb"),
                       {},
                       {},
                       {}};
    auto* sheet = new DiagnosticsSheet(printer, &window);
    sheet->open();
    auto* view = sheet->findChild<QPlainTextEdit*>(QStringLiteral("reportText"));
    const bool shown = QTest::qWaitFor(
        [&] { return !sheet->isLoading() && view->document()->characterCount() > report.size(); }, 120000);
    const qint64 shownMs = total.elapsed();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QTest::qWait(300);
    std::printf("diagnostics report of %d MB: %s in %lld ms; longest event-loop stall %lld ms\n", megabytes,
                shown ? "shown whole" : "NOT shown", shownMs, worst);
    return shown ? 0 : 1;
}
