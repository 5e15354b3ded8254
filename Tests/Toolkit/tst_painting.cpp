// The toolkit's translucent shapes are painted on the GUI thread alone: a translucent fill of many rows
// would start Qt's raster helper threads, which cost the window's first frame more than the fill.

#include "Widgets.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <functional>
#include <memory>

using namespace Tk;

namespace {

int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The widget painted into a picture at the given scale, on an opaque background.
QImage paint(QWidget& w, qreal dpr) {
    QImage image((QSizeF(w.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(w.palette().color(QPalette::Window));
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

using Make = std::function<QWidget*()>;

} // namespace

class TestPainting : public QObject {
    Q_OBJECT

    int threadsBefore = 0;

private slots:
    void initTestCase() {
        if (!QDir(QStringLiteral("/proc/self/task")).exists())
            QSKIP("needs /proc to count the process's threads");
        threadsBefore = threadCount();
    }

    void noHelperThreads_data() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("dpr");
        const Make box = [] { return new GroupBox; };
        const Make titled = [] { return new GroupBox(QStringLiteral("Can't talk to the printer service")); };
        const Make offSwitch = [] {
            auto* s = new Switch;
            s->setEnabled(false);
            return s;
        };
        const Make onSwitch = [] {
            auto* s = new Switch;
            s->setChecked(true);
            return s;
        };
        const Make spinner = [] { return new Spinner(nullptr, 64); };
        QTest::newRow("low box") << box << QSize(700, 12) << 1.0;
        QTest::newRow("tall box") << box << QSize(1400, 900) << 1.0;
        QTest::newRow("tall box, scale 2") << box << QSize(1400, 900) << 2.0;
        QTest::newRow("tall box, scale 1.5") << box << QSize(700, 300) << 1.5;
        QTest::newRow("titled box") << titled << QSize(700, 400) << 1.0;
        QTest::newRow("disabled switch, scale 3") << offSwitch << QSize(38, 22) << 3.0;
        QTest::newRow("switch on") << onSwitch << QSize(38, 22) << 2.0;
        QTest::newRow("large spinner") << spinner << QSize(64, 64) << 2.0;
    }
    void noHelperThreads() {
        QFETCH(Make, make);
        QFETCH(QSize, size);
        QFETCH(qreal, dpr);
        std::unique_ptr<QWidget> w(make());
        w->resize(size);
        paint(*w, dpr);
        QCOMPARE(threadCount(), threadsBefore);
    }

    // Painted in pieces, the box still reads as one: the same fill on every row of its middle, the
    // same edge on both sides, and nothing outside its rounded corners.
    void boxIsOneShape_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("one band") << 40 << 1.0;
        QTest::newRow("many bands") << 500 << 1.0;
        QTest::newRow("many bands, scale 2") << 500 << 2.0;
    }
    void boxIsOneShape() {
        QFETCH(int, height);
        QFETCH(qreal, dpr);
        GroupBox box;
        box.resize(300, height);
        const QImage image = paint(box, dpr);
        const int w = image.width();
        const int h = image.height();
        const QRgb background = box.palette().color(QPalette::Window).rgba();
        QCOMPARE(image.pixel(0, 0), background);
        QCOMPARE(image.pixel(w - 1, h - 1), background);
        const QRgb fill = image.pixel(w / 2, h / 2);
        const QRgb edge = image.pixel(0, h / 2);
        QVERIFY(fill != background);
        QVERIFY(qGray(edge) < qGray(fill));
        const int corner = int(12 * dpr); // past the rounded ends
        for (int y = corner; y < h - corner; ++y) {
            QCOMPARE(image.pixel(w / 2, y), fill);
            QCOMPARE(image.pixel(0, y), edge);
            QCOMPARE(image.pixel(w - 1, y), edge);
        }
    }
};

QTEST_MAIN(TestPainting)
#include "tst_painting.moc"
