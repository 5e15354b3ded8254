/*
 * Checks the print quality presets and the text built from them. qualityPresets yields four
 * labelled speed and darkness pairs in a fixed order. matchingPreset maps a pair back to a label
 * only on an exact match. presetColor maps a label to a colour, with gray for anything that is not
 * exactly a preset label. formatOffset writes a signed dot offset on an axis as a direction with
 * inches and millimetres, including zero and negative dpi, rounding ties and the most negative
 * qint64.
 */
#include "QualityPresets.h"

#include <QTest>

#include <limits>

class TestQualityPresets : public QObject {
    Q_OBJECT
private slots:
    void presetsInOrder() {
        const QList<QualityPreset>& p = qualityPresets();
        QCOMPARE(p.size(), 4);
        const QStringList labels = {"Speed", "Default", "Quality", "Barcodes"};
        // Speed first, darkness second, the same order as matchingPreset's arguments.
        const QList<std::pair<qint64, qint64>> values = {{14, 15}, {6, 20}, {1, 30}, {4, 20}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(p[i].label, labels[i]);
            QCOMPARE(p[i].speed, values[i].first);
            QCOMPARE(p[i].darkness, values[i].second);
        }
    }

    void matching_data() {
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<qint64>("darkness");
        QTest::addColumn<QString>("expected"); // null = no match
        QTest::newRow("default") << qint64(6) << qint64(20) << "Default";
        // Default and Barcodes share darkness 20, so the speed decides: 4 selects Barcodes, 6
        // selects Default.
        QTest::newRow("barcodes shares darkness") << qint64(4) << qint64(20) << "Barcodes";
        QTest::newRow("speed") << qint64(14) << qint64(15) << "Speed";
        QTest::newRow("quality") << qint64(1) << qint64(30) << "Quality";
        QTest::newRow("sheet start values") << qint64(6) << qint64(10) << QString();
        // These are Default's values in the wrong order, and no preset has speed 20.
        QTest::newRow("swapped arguments") << qint64(20) << qint64(6) << QString();
        QTest::newRow("extremes") << std::numeric_limits<qint64>::min() << std::numeric_limits<qint64>::max()
                                  << QString();
    }
    void matching() {
        QFETCH(qint64, speed);
        QFETCH(qint64, darkness);
        QFETCH(QString, expected);
        const std::optional<QString> got = matchingPreset(speed, darkness);
        // A null expected QString means no match. An empty string would not work here, because
        // isNull tells the two apart.
        QCOMPARE(got.has_value(), !expected.isNull());
        if (got)
            QCOMPARE(*got, expected);
    }

    void colors_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("color");
        QTest::newRow("Speed") << "Speed" << int(Tk::Color::Orange);
        QTest::newRow("Default") << "Default" << int(Tk::Color::Blue);
        QTest::newRow("Quality") << "Quality" << int(Tk::Color::Green);
        QTest::newRow("Barcodes") << "Barcodes" << int(Tk::Color::Purple);
        // Labels match only with exact case and no padding; this row and the two after it fall to
        // gray.
        QTest::newRow("lower case") << "speed" << int(Tk::Color::Gray);
        QTest::newRow("empty") << "" << int(Tk::Color::Gray);
        QTest::newRow("padded") << " Default" << int(Tk::Color::Gray);
    }
    void colors() {
        QFETCH(QString, label);
        QFETCH(int, color);
        QCOMPARE(int(presetColor(label)), color);
    }

    void offsets_data() {
        QTest::addColumn<qint64>("dots");
        QTest::addColumn<qint64>("dpi");
        QTest::addColumn<int>("axis");
        QTest::addColumn<QString>("expected");
        // The axis travels through the data as an int and is cast back to OffsetAxis in offsets().
        const int x = int(OffsetAxis::x), y = int(OffsetAxis::y);
        QTest::newRow("zero y") << qint64(0) << qint64(203) << y << "centred";
        // Zero reads "centred" on either axis before any division, so even dpi 0 does not matter.
        QTest::newRow("zero x, dpi unused") << qint64(0) << qint64(0) << x << "centred";
        QTest::newRow("right") << qint64(16) << qint64(203) << x << u"16 dots right (0.08″ / 2.0 mm)"_qs;
        // -40 at 300 dpi is 0.1333 in → 0.13, and 3.387 mm → 3.4. Negative y reads "up".
        QTest::newRow("up") << qint64(-40) << qint64(300) << y << u"40 dots up (0.13″ / 3.4 mm)"_qs;
        QTest::newRow("one inch") << qint64(203) << qint64(203) << x
                                  << u"203 dots right (1.00″ / 25.4 mm)"_qs;
        // The word stays "dots" for one. At 600 dpi one dot rounds to 0.00 in and 0.0 mm.
        QTest::newRow("one dot is still dots")
            << qint64(-1) << qint64(600) << x << u"1 dots left (0.00″ / 0.0 mm)"_qs;
        // An exact half rounds as printf does, to the even digit: 75 / 600 is exactly 0.125.
        QTest::newRow("exact tie, even digit below")
            << qint64(75) << qint64(600) << x << u"75 dots right (0.12″ / 3.2 mm)"_qs;
        // 375 / 600 is exactly 0.625, so the inch tie goes to the even digit, 0.62. 15.875 mm is
        // not a tie at one decimal and gives 15.9.
        QTest::newRow("exact tie on the up axis")
            << qint64(-375) << qint64(600) << y << u"375 dots up (0.62″ / 15.9 mm)"_qs;
        // 8 / 203 = 0.0394 in → 0.04, and 1.001 mm → 1.0. Positive y reads "down".
        QTest::newRow("down") << qint64(8) << qint64(203) << y << u"8 dots down (0.04″ / 1.0 mm)"_qs;
        // A resolution the callers never pass falls back to 203 rather than dividing by zero.
        QTest::newRow("zero dpi") << qint64(203) << qint64(0) << x << u"203 dots right (1.00″ / 25.4 mm)"_qs;
        // Negative dpi falls back to 203 like zero does, so -203 on y is 1 inch up.
        QTest::newRow("negative dpi")
            << qint64(-203) << qint64(-5) << y << u"203 dots up (1.00″ / 25.4 mm)"_qs;
    }
    void offsets() {
        QFETCH(qint64, dots);
        QFETCH(qint64, dpi);
        QFETCH(int, axis);
        QFETCH(QString, expected);
        QCOMPARE(formatOffset(dots, dpi, OffsetAxis(axis)), expected);
    }

    // The most negative value has no magnitude of its own type; its true magnitude is shown.
    void mostNegativeOffset() {
        // Its magnitude, 2^63, is one more than the largest qint64. Only the start and end of the
        // text are checked.
        const QString text = formatOffset(std::numeric_limits<qint64>::min(), 203, OffsetAxis::x);
        QVERIFY2(text.startsWith(u"9223372036854775808 dots left ("), qPrintable(text));
        QVERIFY(text.endsWith(u" mm)"));
    }
};

QTEST_GUILESS_MAIN(TestQualityPresets)
#include "tst_qualitypresets.moc"
