// Test prints in the window at its default size: the printer rows take the height they need and scroll
// only when the screen has no room left for them.

#include "AgentClient.h"
#include "AgentSim.h"
#include "ContentView.h"
#include "LazyList.h"
#include "PrinterRow.h"
#include "TestPrintsView.h"
#include "VelmoraBrowserAgentUIApp.h"
#include "Wait.h"

#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

class TestTestPrintsWindow : public QObject {
    Q_OBJECT

    // Every reply read and laid out.
    static bool loaded(const TestPrintsView* view) {
        const bool idle = TestSupport::waitFor(
            [view] { return !view->loading && AgentClient::shared().requestsInFlight() == 0; });
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return idle;
    }

    // Empty when every printer's row shows whole, without a scroll bar; else what is wrong.
    static QString cutRows(const Tk::LazyList* list, int printers) {
        if (list->verticalScrollBar()->isVisible())
            return QStringLiteral("the rows scroll: %1 of %2 px shown")
                .arg(list->height())
                .arg(list->sizeHint().height());
        if (list->builtRows().size() != printers)
            return QStringLiteral("%1 rows built").arg(list->builtRows().size());
        for (QWidget* row : list->builtRows())
            if (!list->viewport()->rect().contains(row->geometry()))
                return row->objectName() + QStringLiteral(" is cut");
        return QString();
    }

private slots:
    void threePrintersShowWhole() {
        AgentSim sim;
        sim.printers.clear();
        for (int i = 1; i <= 3; ++i) {
            SimPrinter p;
            p.uid = QStringLiteral("p%1").arg(i);
            p.name = QStringLiteral("Printer %1").arg(i);
            p.connection = i == 2 ? QStringLiteral("network") : QStringLiteral("usb");
            sim.printers << p;
        }
        sim.demos = {{"shipping", "Shipping label", "A 4×6 shipping label", "4″ × 6″"},
                     {"barcode", "Barcode test", "Code 128 and QR", "2″ × 1″"}};
        QVERIFY(sim.listen(0));
        AgentClient::setBaseForTesting(sim.baseUrl());

        VelmoraBrowserAgentUIApp app;
        QMainWindow* window = app.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), ContentView::defaultSize());
        app.setSelection(Tab::testPrints);
        auto* view = qobject_cast<TestPrintsView*>(app.contentView()->currentScreen());
        QVERIFY(view);
        auto* list = view->findChild<Tk::LazyList*>(QStringLiteral("printerRows"));
        QVERIFY(loaded(view));
        TRY_COMPARE(cutRows(list, 3), QString());

        // A refresh adds each printer's quality line: the rows grow, and still show whole.
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
        QVERIFY(loaded(view));
        for (QWidget* row : list->builtRows())
            TRY_VERIFY(row->findChild<QWidget*>(QStringLiteral("qualityLine"))->isVisibleTo(row));
        TRY_COMPARE(cutRows(list, 3), QString());
        QCOMPARE(window->size(), ContentView::defaultSize());
    }
};

QTEST_MAIN(TestTestPrintsWindow)
#include "tst_testprintswindow.moc"
