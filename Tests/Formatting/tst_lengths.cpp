// Dots as inches and millimetres, with the 203 dpi fallback, as the printer rows show them.

#include "Lengths.h"
#include "QualityPresets.h"

#include <QTest>

class TestLengths : public QObject {
    Q_OBJECT
private slots:
    void inchesAndMillimetres_data() {
        QTest::addColumn<double>("dots");
        QTest::addColumn<qint64>("dpi");
        QTest::addColumn<int>("mmDecimals");
        QTest::addColumn<QString>("expected");
        // 203 dots at 203 dpi is exactly 1 inch, 25.4 mm at one decimal.
        QTest::newRow("one inch") << 203.0 << qint64(203) << 1 << u"1.00″ / 25.4 mm"_qs;
        // 812 / 203 = 4 in, which is 101.6 mm, shown as 102 with no decimals.
        QTest::newRow("whole millimetres") << 812.0 << qint64(203) << 0 << u"4.00″ / 102 mm"_qs;
        // 406 dots over the fallback 203 is 2 in, which is 50.8 mm, shown as 51.
        QTest::newRow("zero dpi counts as 203") << 406.0 << qint64(0) << 0 << u"2.00″ / 51 mm"_qs;
        QTest::newRow("negative dpi counts as 203") << 203.0 << qint64(-300) << 1 << u"1.00″ / 25.4 mm"_qs;
        // 75 / 600 is exactly 0.125 and 3.175 mm: printf rounds the exact binary values.
        QTest::newRow("tie, to even") << 75.0 << qint64(600) << 1 << u"0.12″ / 3.2 mm"_qs;
        QTest::newRow("nothing") << 0.0 << qint64(300) << 1 << u"0.00″ / 0.0 mm"_qs;
    }
    void inchesAndMillimetres() {
        QFETCH(double, dots);
        QFETCH(qint64, dpi);
        QFETCH(int, mmDecimals);
        QTEST(::inchesAndMillimetres(dots, dpi, mmDecimals), "expected");
    }

    void geometryLine_data() {
        // Three numbers travel in one list column and are unpacked by index in geometryLine().
        QTest::addColumn<QList<qint64>>("dims"); // dpi, head width, label length
        QTest::addColumn<QString>("expected");
        // 812 / 203 = 4 in (101.6 → 102 mm) and 1218 / 203 = 6 in (152.4 → 152 mm), joined by " ·
        // " after the dpi part.
        QTest::newRow("all three") << QList<qint64>{203, 812, 1218}
                                   << u"203 dpi · Width 4.00″ / 102 mm · Length 6.00″ / 152 mm"_qs;
        // 609 / 203 = 3 in, which is 76.2 mm, shown as 76. The dpi part is left out, yet 203 still
        // divides.
        QTest::newRow("no dpi: 203 divides, no dpi part")
            << QList<qint64>{0, 609, 0} << u"Width 3.00″ / 76 mm"_qs;
        // A length of zero is left out like a negative one: only the 406-dot length remains, read
        // at 203.
        QTest::newRow("negative dpi") << QList<qint64>{-1, 0, 406} << u"Length 2.00″ / 51 mm"_qs;
        QTest::newRow("dpi alone") << QList<qint64>{300, 0, 0} << u"300 dpi"_qs;
        QTest::newRow("negative lengths left out") << QList<qint64>{600, -5, -1} << u"600 dpi"_qs;
        // When every part is left out the result compares equal to an empty string.
        QTest::newRow("nothing") << QList<qint64>{0, 0, 0} << QString();
    }
    void geometryLine() {
        QFETCH(QList<qint64>, dims);
        QTEST(::geometryLine(dims[0], dims[1], dims[2], QStringLiteral("Width "), QStringLiteral("Length ")),
              "expected");
    }

    void offsetLine_data() {
        QTest::addColumn<QList<qint64>>("offset"); // x, y, dpi
        QTest::addColumn<QString>("expected");
        QTest::newRow("no shift") << QList<qint64>{0, 0, 300} << u"Print position: centred (no shift)"_qs;
        // At 203 dpi, 16 dots is 0.0788 in → 0.08 and 2.0 mm. A y of -40 reads "40 dots up", so
        // negative y means up.
        QTest::newRow("both axes")
            << QList<qint64>{16, -40, 203}
            << u"Print shifted: 16 dots right (0.08″ / 2.0 mm) · 40 dots up (0.20″ / 5.0 mm)"_qs;
        QTest::newRow("one axis, no dpi known")
            << QList<qint64>{16, 0, 0} << u"Print shifted: 16 dots right (0.08″ / 2.0 mm) · centred"_qs;
        // 8 / 300 = 0.0267 in → 0.03, and 0.677 mm → 0.7. An x of 0 reads "centred" while the line
        // still says shifted.
        QTest::newRow("y only, at the printer's dpi")
            << QList<qint64>{0, 8, 300} << u"Print shifted: centred · 8 dots down (0.03″ / 0.7 mm)"_qs;
    }
    void offsetLine() {
        QFETCH(QList<qint64>, offset);
        QTEST(::offsetLine(offset[0], offset[1], offset[2]), "expected");
    }

    void qualityLine() {
        QCOMPARE(::qualityLine(6, 20), u"Print quality: Speed 6 ips · Darkness 20"_qs);
        // The values are written as given, -1 and 0 included: no range is enforced.
        QCOMPARE(::qualityLine(-1, 0), u"Print quality: Speed -1 ips · Darkness 0"_qs);
    }
};

QTEST_GUILESS_MAIN(TestLengths)
#include "tst_lengths.moc"
