// Renders the Logs screen against the stand-in agent into PNG files (for looking at the screen):
//   logs_shot [folder]        the demo log: list, expanded packet, error, empty
//   logs_shot folder full     500 packets and 1,000 agent lines
//   logs_shot folder huge     500 packets and 1,000,000 agent lines sent whatever the limit
//   logs_shot folder hostile  packets and lines with bidi overrides and megabyte texts, the keyboard
//                             moving through the list and expanding packets
#include "AgentClient.h"
#include "AgentSim.h"
#include "LogsModel.h"
#include "LogsView.h"
#include "TimelineView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

// Renders the Logs screen into PNG files under `dir` (default /tmp); `mode` picks the full or huge
// generated log, the hostile logs, or, when it is anything else, the demo log, and each branch
// returns after its own pictures.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    AgentSim sim;
    sim.listen(0);
    // The client is pointed at the sim before any view exists, so that the view's first load
    // already goes to it.
    AgentClient::setBaseForTesting(sim.baseUrl());
    if (mode == QLatin1String("full") || mode == QLatin1String("huge")) {
        sim.addGeneratedZplPackets(500);
        sim.generatedAgentLines = mode == QLatin1String("full") ? 1000 : 1000000;
        LogsView view;
        view.resize(860, 760);
        view.show();
        // Either entries or a load error ends the wait, so a failed load still gets its pictures;
        // only a minute with neither ends the program with 1 and no pictures.
        if (!QTest::qWaitFor([&] { return !view.entries().isEmpty() || view.loadError(); }, 60000)) {
            std::fprintf(stderr, "the Logs screen did not load within a minute\n");
            return 1;
        }
        // The short wait lets the loaded list lay out and paint before the grab.
        QTest::qWait(200);
        view.grab().save(dir + "/logs-" + mode + ".png");
        // The second picture shows the list from row 70 down, the third the list filtered by the
        // search text.
        view.timeline()->scrollTo(view.model()->index(70), QAbstractItemView::PositionAtTop);
        QTest::qWait(100);
        view.grab().save(dir + "/logs-" + mode + "-scrolled.png");
        QTest::keyClicks(view.findChild<QLineEdit*>("searchField"), QStringLiteral("printer-3"));
        QTest::qWait(200);
        view.grab().save(dir + "/logs-" + mode + "-search.png");
        return 0;
    }
    if (mode == QLatin1String("hostile")) {
        sim.addHostileLogs();
        LogsView view;
        view.resize(860, 760);
        view.show();
        // Focus goes only to widgets of the active window; without this, focusWidget() could be
        // null and the Tab loop below would stop at once.
        QApplication::setActiveWindow(&view);
        QTest::qWait(600);
        view.grab().save(dir + "/logs-hostile.png");
        // From the search field the keyboard walks into the list, down to the packets, and opens them.
        view.findChild<QLineEdit*>("searchField")->setFocus(Qt::TabFocusReason);
        // Tab moves focus on until the timeline holds it; the loop also stops if no widget has
        // focus.
        while (QApplication::focusWidget() && QApplication::focusWidget() != view.timeline())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(view.timeline(), Qt::Key_Down);
        QTest::qWait(100);
        view.grab().save(dir + "/logs-hostile-focus.png");
        // Space opens the current row here, Return a row four further down, and Space again one
        // three rows up; each picture records the result.
        QTest::keyClick(view.timeline(), Qt::Key_Space);
        QTest::qWait(100);
        view.grab().save(dir + "/logs-hostile-expanded.png");
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(view.timeline(), Qt::Key_Down);
        QTest::keyClick(view.timeline(), Qt::Key_Return);
        QTest::qWait(200);
        view.grab().save(dir + "/logs-hostile-expanded-2.png");
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view.timeline(), Qt::Key_Up);
        QTest::keyClick(view.timeline(), Qt::Key_Space);
        QTest::qWait(200);
        view.grab().save(dir + "/logs-hostile-expanded-3.png");
        // Scrolling to the top and pressing Home then Down leaves the second row current for the
        // message picture.
        view.timeline()->scrollToTop();
        QTest::keyClick(view.timeline(), Qt::Key_Home);
        QTest::keyClick(view.timeline(), Qt::Key_Down);
        QTest::qWait(200);
        view.grab().save(dir + "/logs-hostile-message.png");
        return 0;
    }
    // The new line keeps the first 27 characters of the last demo line and adds a message long
    // enough to need more than three lines in its row.
    sim.agentLog.append(
        sim.agentLog.last().left(27) +
        QStringLiteral("a long message that goes on and on, describing in great detail what the agent "
                       "did with the printer, why it did it, and what it will do next time it sees "
                       "the printer, so that it needs more than three lines in the row of the list"));
    LogsView view;
    view.resize(860, 760);
    view.show();
    QTest::qWait(600);
    view.grab().save(dir + "/logs-list.png");
    TimelineView* t = view.timeline();
    // Clicks the chevron of the first ZPL packet whose record says it was truncated; a record with
    // no truncated value counts as not truncated.
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        if (view.model()->entry(row).isZpl() &&
            view.model()->entry(row).zplRecord().truncated.value_or(false)) {
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->chevronRect(row).center());
            break;
        }
    }
    QTest::qWait(200);
    // Clicks the first agent line from row 4 on, so the expanded message sits below the top rows.
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        if (!view.model()->entry(row).isZpl() && row > 3) {
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                              t->visualRect(view.model()->index(row)).center());
            break;
        }
    }
    QTest::qWait(200);
    view.grab().save(dir + "/logs-expanded.png");
    // With the ZPL log answering 500, the Refresh below shows the error state.
    sim.setFault("/__logs/zpl", SimFault{.status = 500, .body = "simulated failure"});
    QTest::mouseClick(view.findChild<QWidget*>("refreshButton"), Qt::LeftButton);
    QTest::qWait(400);
    view.grab().save(dir + "/logs-error.png");
    // The fault is cleared before the empty state is set, or the last Refresh would fail again
    // instead of showing the empty list.
    sim.clearFaults();
    sim.setEmptyState();
    QTest::mouseClick(view.findChild<QWidget*>("refreshButton"), Qt::LeftButton);
    QTest::qWait(400);
    view.grab().save(dir + "/logs-empty.png");
    return 0;
}
