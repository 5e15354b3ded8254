// The − and + buttons of every stepper stand still whatever the value shows, so that a person clicking
// on without moving the pointer keeps stepping: the print offset, print quality, add-printer port and
// Test prints copies steppers, with their own captions, over their ranges and at their ends.

#include "AddNetworkPrinterSheet.h"
#include "OffsetSheet.h"
#include "QualitySheet.h"
#include "SheetFixture.h"
#include "TestPrintsControlBar.h"
#include "Wait.h"

#include <QPushButton>

#include <functional>

namespace {

using Open = std::function<QWidget*(SheetFixture&)>;

QList<int> every(int from, int to) {
    QList<int> values;
    for (int v = from; v <= to; ++v)
        values << v;
    return values;
}

// Where the buttons are, in their window.
QList<QRect> buttonPlaces(Tk::CaptionStepper* stepper) {
    QList<QRect> places;
    for (QWidget* b : {static_cast<QWidget*>(stepper->decrementButton()),
                       static_cast<QWidget*>(stepper->incrementButton())})
        places << QRect(b->mapTo(b->window(), QPoint(0, 0)), b->size());
    return places;
}

} // namespace

Q_DECLARE_METATYPE(Open)

class SteppersTest : public QObject {
    Q_OBJECT
    SheetFixture f;

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void buttonsStandStill_data() {
        QTest::addColumn<Open>("open");
        QTest::addColumn<QString>("stepper");
        QTest::addColumn<QList<int>>("values");
        const Open offset = [](SheetFixture& fixture) -> QWidget* {
            auto* sheet = fixture.openSettingsSheet<OffsetSheet>();
            return TestSupport::waitFor([&] { return !sheet->isLoading(); }) ? sheet : nullptr;
        };
        const Open quality = [](SheetFixture& fixture) -> QWidget* {
            auto* sheet = fixture.openSettingsSheet<QualitySheet>();
            return TestSupport::waitFor([&] { return !sheet->isLoading(); }) ? sheet : nullptr;
        };
        const Open addPrinter = [](SheetFixture& fixture) -> QWidget* {
            auto* sheet =
                new AddNetworkPrinterSheet([](std::optional<NetworkPrinterDTO>) {}, fixture.window.get());
            sheet->open();
            return sheet;
        };
        const Open testPrints = [](SheetFixture& fixture) -> QWidget* {
            auto* bar = new TestPrintsControlBar(fixture.store.get(), 203, 1, fixture.window.get());
            bar->setGeometry(0, 0, 700, 300);
            bar->show();
            return bar;
        };
        const QList<int> offsets = {0, 1, -1, 8, -12, 99, -100, 123, -188, 200, -200};
        QTest::newRow("print offset, side to side") << offset << "xStepper" << offsets;
        QTest::newRow("print offset, up and down") << offset << "yStepper" << offsets;
        QTest::newRow("print speed") << quality << "speedStepper" << every(1, 14);
        QTest::newRow("print darkness") << quality << "darknessStepper" << every(0, 30);
        QTest::newRow("port") << addPrinter << "portStepper"
                              << QList<int>{9100, 1,    9,    10,    11,    99,   100,
                                            888,  1000, 9999, 10000, 44444, 65535};
        QTest::newRow("copies") << testPrints << "copiesStepper" << every(1, 10);
    }
    void buttonsStandStill() {
        QFETCH(Open, open);
        QFETCH(QString, stepper);
        QFETCH(QList<int>, values);
        QPointer<QWidget> shown = open(f);
        QVERIFY(shown);
        auto* s = shown->findChild<Tk::CaptionStepper*>(stepper);
        QVERIFY(s);
        TRY_VERIFY(s->isVisible() && s->decrementButton()->width() > 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<QRect> places = buttonPlaces(s);
        for (int value : values) {
            s->setValue(value);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCOMPARE(s->value(), value);
            QVERIFY2(buttonPlaces(s) == places, qPrintable(s->captionLabel()->text()));
            // The caption is read whole, not cut.
            QVERIFY2(s->captionLabel()->width() >= s->captionLabel()->sizeHint().width(),
                     qPrintable(s->captionLabel()->text()));
        }
        delete shown;
    }

    // The two steppers of a sheet stand one above the other with their buttons in one column.
    void stackedSteppersLineUp_data() {
        QTest::addColumn<Open>("open");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("print offset") << Open([](SheetFixture& fixture) -> QWidget* {
            return fixture.openSettingsSheet<OffsetSheet>();
        }) << "xStepper"
                                      << "yStepper";
        QTest::newRow("print quality") << Open([](SheetFixture& fixture) -> QWidget* {
            return fixture.openSettingsSheet<QualitySheet>();
        }) << "speedStepper"
                                       << "darknessStepper";
    }
    void stackedSteppersLineUp() {
        QFETCH(Open, open);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QPointer<QWidget> sheet = open(f);
        auto* a = sheet->findChild<Tk::CaptionStepper*>(first);
        auto* b = sheet->findChild<Tk::CaptionStepper*>(second);
        QVERIFY(a && b);
        TRY_VERIFY(a->isVisible() && b->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(buttonPlaces(a).first().x(), buttonPlaces(b).first().x());
        QCOMPARE(buttonPlaces(a).last().x(), buttonPlaces(b).last().x());
        delete sheet;
    }

    // A value read from the printer beyond the range shows as read; its caption, wider than any in the
    // range, is cut rather than pushing the buttons, and shown whole in its tooltip.
    void valueBeyondTheRangeShowsAsRead() {
        f.printer().xDots = 123456;
        QPointer<OffsetSheet> sheet = f.openSettingsSheet<OffsetSheet>();
        auto* x = child<Tk::CaptionStepper>(sheet, "xStepper");
        TRY_VERIFY(!sheet->isLoading() && x->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(x->captionLabel()->text(), QStringLiteral("123456 dots right (about 15432.0 mm)"));
        QVERIFY(x->captionLabel()->isElided());
        QVERIFY(!x->incrementButton()->isEnabled());
        const QList<QRect> places = buttonPlaces(x);
        x->decrementButton()->click(); // steps from the end of the range
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(sheet->xDots(), 199);
        QCOMPARE(buttonPlaces(x), places);
        QVERIFY(!x->captionLabel()->isElided());
        delete sheet;
    }
};

QTEST_MAIN(SteppersTest)
#include "tst_steppers.moc"
