// The window never resizes itself: at its default size every section, Printers with each transport's
// notes, fits without growing the window or scrolling, whatever the agent's texts.

#include "AgentClient.h"
#include "AgentSim.h"
#include "ContentView.h"
#include "HostileContent.h"
#include "LogsView.h"
#include "PrintersView.h"
#include "VelmoraBrowserAgentUIApp.h"
#include "Wait.h"
#include "Widgets.h"

#include <QListWidget>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Content)

class TestWindowSize : public QObject {
    Q_OBJECT

    // Every reply read and laid out.
    static bool loaded() {
        const bool idle = TestSupport::waitFor([] {
            return AgentClient::shared().requestsInFlight() == 0 &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0;
        });
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return idle;
    }

private slots:
    void initTestCase() { LogsView::setRefreshDelayForTesting(10min); }

    void sectionsKeepTheDefaultSize_data() {
        QTest::addColumn<Content>("content");
        QTest::newRow("normal texts") << Content::Normal;
        QTest::newRow("long spaced texts") << Content::Spaced;
        QTest::newRow("long unbroken texts") << Content::Unbroken;
    }
    void sectionsKeepTheDefaultSize() {
        QFETCH(Content, content);
        AgentSim sim;
        HostileContent::apply(sim, content);
        QVERIFY(sim.listen(0));
        AgentClient::setBaseForTesting(sim.baseUrl());

        VelmoraBrowserAgentUIApp app;
        QMainWindow* window = app.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize size = ContentView::defaultSize();
        QCOMPARE(window->size(), size);
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("detailColumn"));
        QVERIFY(scroll);
        QListWidget* sidebar = app.contentView()->sidebar();

        // Each section by the sidebar, Printers with each transport, then over them all again: the same
        // size every time, and no section needs to scroll as a whole at this size.
        const auto fault = [&](const Tab& tab) -> QString {
            if (!loaded())
                return tab.rawValue() + QStringLiteral(": still loading");
            if (window->size() != size)
                return tab.rawValue() +
                       QStringLiteral(": the window is %1×%2").arg(window->width()).arg(window->height());
            if (scroll->verticalScrollBar()->isVisible())
                return tab.rawValue() + QStringLiteral(": scrolls at the default size");
            return QString();
        };
        for (int pass = 0; pass < 2; ++pass) {
            for (int row = 0; row < sidebar->count(); ++row) {
                QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                                  sidebar->visualItemRect(sidebar->item(row)).center());
                const Tab tab = Tab::allCases().at(row);
                QCOMPARE(app.selection(), tab);
                QString found = fault(tab);
                QVERIFY2(found.isEmpty(), qPrintable(found));
                if (tab != Tab::printers)
                    continue;
                auto* picker = app.contentView()->currentScreen()->findChild<Tk::SegmentedPicker*>();
                QVERIFY(picker);
                for (int segment : {1, 2, 0}) {
                    QTest::mouseClick(picker->segment(segment), Qt::LeftButton);
                    found = fault(tab);
                    QVERIFY2(found.isEmpty(),
                             qPrintable(QString::number(segment) + QLatin1Char(' ') + found));
                }
            }
        }
    }

    // Made smaller than a section needs, the window stays as small as the user made it; the section
    // scrolls instead.
    void smallestWindowScrollsTheSection() {
        AgentSim sim;
        QVERIFY(sim.listen(0));
        AgentClient::setBaseForTesting(sim.baseUrl());
        VelmoraBrowserAgentUIApp app;
        QMainWindow* window = app.window();
        window->show();
        window->resize(ContentView::floorSize());
        app.setSelection(Tab::printers);
        QVERIFY(loaded());
        QCOMPARE(window->size(), ContentView::floorSize());
        QCOMPARE(window->minimumSize(), ContentView::floorSize());
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("detailColumn"));
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        const QWidget* screen = app.contentView()->currentScreen();
        QVERIFY(screen->height() >= screen->minimumSizeHint().height());
    }
};

QTEST_MAIN(TestWindowSize)
#include "tst_windowsize.moc"
