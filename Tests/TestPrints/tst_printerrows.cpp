// The printer rows of the Test prints screen: the geometry summary, and each row's lines, badge and
// pill as drawn from the settings the cache read from the stand-in.

#include "TestPrintsFixture.h"
#include "Wait.h"

#include "QualityPresets.h"
#include "Style.h"
#include "TextLabels.h"

#include <QApplication>
#include <QLabel>

namespace {
// Gives an empty string for a label that is missing or hidden, so a hidden line compares equal to
// "".
QString lineText(PrinterRow* row, const char* name) {
    auto* l = row->findChild<QLabel*>(QLatin1String(name));
    return l && l->isVisibleTo(row) ? l->text() : QString();
}
// The colour a label's text is drawn in (its foreground role follows what it sits on).
QColor drawnColor(QWidget* parent, const char* name) {
    // There is no null check, so every name passed here must exist in the row.
    auto* l = parent->findChild<QLabel*>(QLatin1String(name));
    return l->palette().color(l->foregroundRole());
}
} // namespace

class PrinterRowsTest : public QObject {
    Q_OBJECT
private slots:
    // Worked example, first row: 812 / 203 = 4.00″, and 4 × 25.4 = 101.6, shown as 102 mm.
    // Likewise 1218 / 203 = 6.00″, and 152.4 is shown as 152 mm. Each part appears only when its
    // value is known, and parts are joined with " · ".
    void dimsSubtitle_data() {
        QTest::addColumn<qint64>("dpi");
        QTest::addColumn<qint64>("head");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all three") << qint64(203) << qint64(812) << qint64(1218)
                                   << "203 dpi · Print width 4.00″ / 102 mm · Label length 6.00″ / 152 mm";
        // With no dpi, the width is still worked out at 203: 609 / 203 = 3.00″, and 76.2 is shown
        // as 76 mm. The dpi part is omitted.
        QTest::newRow("no dpi: 203 divides")
            << qint64(0) << qint64(609) << qint64(0) << "Print width 3.00″ / 76 mm";
        QTest::newRow("dpi only") << qint64(300) << qint64(0) << qint64(0) << "300 dpi";
        // 1200 / 600 = 2.00″, and 50.8 is shown as 51 mm.
        QTest::newRow("600 dpi label")
            << qint64(600) << qint64(0) << qint64(1200) << "600 dpi · Label length 2.00″ / 51 mm";
        // A negative dpi is handled like a missing one: 406 / 203 = 2.00″, and 50.8 is shown as 51
        // mm.
        QTest::newRow("negative dpi")
            << qint64(-5) << qint64(406) << qint64(0) << "Print width 2.00″ / 51 mm";
        // Zero dpi, a negative head width and zero length give no parts at all, so the text is
        // empty.
        QTest::newRow("nothing") << qint64(0) << qint64(-1) << qint64(0) << "";
        // 75 dots at 600 dpi are exactly 0.125″: rounded as printf rounds, to the even digit.
        QTest::newRow("tie rounds to even")
            << qint64(600) << qint64(75) << qint64(0) << "600 dpi · Print width 0.12″ / 3 mm";
    }
    // The pure formatting function is called directly with a response built from the row's three
    // values, with no screen involved.
    void dimsSubtitle() {
        QFETCH(qint64, dpi);
        QFETCH(qint64, head);
        QFETCH(qint64, length);
        QFETCH(QString, expected);
        DimsResponse dims;
        dims.dpi = dpi;
        dims.headWidthDots = head;
        dims.labelLengthDots = length;
        QCOMPARE(TestPrintsView::testPrintsDimsSubtitle(dims), expected);
    }

    void rowLines_data() {
        QTest::addColumn<QList<qint64>>("settings"); // dpi, head, length, x, y, speed, darkness
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<bool>("offsetTertiary");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("pill");
        // 16 / 203 = 0.079″ (shown as 0.08″) and 2.0 mm. A y of −40 is shown as "up": 40 / 203 =
        // 0.197″ (shown as 0.20″) and 5.0 mm.
        QTest::newRow("shifted at 203, default preset")
            << QList<qint64>{203, 812, 1218, 16, -40, 6, 20}
            << "203 dpi · Print width 4.00″ / 102 mm · Label length 6.00″ / 152 mm"
            << "Print shifted: 16 dots right (0.08″ / 2.0 mm) · 40 dots up (0.20″ / 5.0 mm)" << false
            << "Print quality: Speed 6 ips · Darkness 20"
            << "Default preset";
        // With no geometry, the offset is still converted at 203, and a zero y reads "centred".
        // Speed 6 with darkness 10 gives no preset pill.
        QTest::newRow("no geometry: 203 for the offset, no preset")
            << QList<qint64>{0, 0, 0, 16, 0, 6, 10} << ""
            << "Print shifted: 16 dots right (0.08″ / 2.0 mm) · centred" << false
            << "Print quality: Speed 6 ips · Darkness 10"
            << "";
        // At 300 dpi, 40 dots come to 0.133″ (shown as 0.13″) and 3.39 mm (shown as 3.4 mm).
        QTest::newRow("offset at the printer's dpi") << QList<qint64>{300, 0, 0, 0, -40, 14, 15} << "300 dpi"
                                                     << "Print shifted: centred · 40 dots up (0.13″ / 3.4 mm)"
                                                     << false << "Print quality: Speed 14 ips · Darkness 15"
                                                     << "Speed preset";
        // With both offsets zero, the line reads differently and is drawn in the tertiary colour
        // rather than the secondary one.
        QTest::newRow("centred") << QList<qint64>{203, 812, 0, 0, 0, 4, 20}
                                 << "203 dpi · Print width 4.00″ / 102 mm"
                                 << "Print position: centred (no shift)" << true
                                 << "Print quality: Speed 4 ips · Darkness 20"
                                 << "Barcodes preset";
    }
    void rowLines() {
        QFETCH(QList<qint64>, settings);
        QFETCH(QString, geometry);
        QFETCH(QString, offset);
        QFETCH(bool, offsetTertiary);
        QFETCH(QString, quality);
        QFETCH(QString, pill);
        TestPrintsFixture f;
        SimPrinter& p = f.sim.printers[0];
        // The seven values go onto the first printer in the sim before the screen loads.
        p.dpi = settings[0], p.headWidthDots = settings[1], p.labelLengthDots = settings[2];
        p.xDots = settings[3], p.yDots = settings[4], p.speed = settings[5], p.darkness = settings[6];
        QVERIFY(f.showLoaded());
        PrinterRow* row = f.printerRow("p1");
        // An ordinary load reads geometry and offset but never quality.
        TRY_COMPARE(lineText(row, "offsetLine"), offset);
        QCOMPARE(lineText(row, "geometryLine"), geometry);
        QCOMPARE(lineText(row, "qualityLine"), QString());
        QCOMPARE(lineText(row, "presetPill"), QString());

        // Refresh probes every printer, quality included; the row redraws as the cache fills.
        QTest::mouseClick(f.view->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
        QVERIFY(f.waitIdle());
        QCOMPARE(lineText(row, "qualityLine"), quality);
        QCOMPARE(lineText(row, "presetPill"), pill);
        if (!pill.isEmpty()) {
            // The first word of the pill names the preset whose colour it must carry; "Default
            // preset" gives "Default".
            const QString label = pill.section(' ', 0, 0);
            QCOMPARE(row->findChild<Tk::Pill*>(QStringLiteral("presetPill"))->tint(),
                     Tk::color(presetColor(label)));
        }
        QCOMPARE(drawnColor(row, "offsetLine"),
                 Tk::color(offsetTertiary ? Tk::Color::Tertiary : Tk::Color::Secondary));
        QCOMPARE(drawnColor(row, "geometryLine"), Tk::color(Tk::Color::Secondary));

        // A changed cache entry redraws the row.
        f.sim.printers[0].xDots = 0, f.sim.printers[0].yDots = 0;
        // The sim's offset is zeroed and p1's cached offset is removed before reloading. The same
        // row pointer read earlier is checked again, so the row must be kept and redrawn in place.
        f.store.removeOffset("p1");
        f.view->load();
        QVERIFY(f.waitIdle());
        TRY_COMPARE(lineText(row, "offsetLine"), QStringLiteral("Print position: centred (no shift)"));
    }

    // The connection string is matched case-sensitively: "Network" still shows as NETWORK, but
    // takes the USB blue rather than purple.
    void connectionBadge_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("color");
        QTest::newRow("bluetooth") << "bluetooth"
                                   << "BLUETOOTH" << int(Tk::Color::Indigo);
        QTest::newRow("network") << "network"
                                 << "NETWORK" << int(Tk::Color::Purple);
        QTest::newRow("Network is not network") << "Network"
                                                << "NETWORK" << int(Tk::Color::Blue);
        QTest::newRow("usb") << "usb"
                             << "USB" << int(Tk::Color::Blue);
    }
    void connectionBadge() {
        QFETCH(QString, connection);
        QFETCH(QString, text);
        QFETCH(int, color);
        TestPrintsFixture f;
        f.sim.printers[1].connection = connection;
        QVERIFY(f.showLoaded());
        auto* badge = f.printerRow("p2")->findChild<Tk::Pill*>(QStringLiteral("connectionBadge"));
        QCOMPARE(badge->text(), text);
        QCOMPARE(badge->tint(), Tk::color(Tk::Color(color)));
        // The badge's text must be drawn in its tint, not only tinted as a pill.
        QCOMPARE(drawnColor(f.printerRow("p2"), "connectionBadge"), Tk::color(Tk::Color(color)));
        QCOMPARE(f.printerRow("p2")->findChild<QLabel*>(QStringLiteral("printerName"))->text(),
                 QStringLiteral("Warehouse"));
    }

    // The list reuses its rows for the printers of a later reply: a row shows its new name whole when
    // it fits, however long the name it showed before.
    void reusedRowFitsItsNewName() {
        // The first load shows a one-letter name. The second replaces that printer with a new uid
        // and a long name, so the row built for "P" is reused.
        TestPrintsFixture f;
        f.sim.printers[0].name = QStringLiteral("P");
        QVERIFY(f.showLoaded());
        f.sim.printers[0].name = QStringLiteral("Generated Printer 10001");
        f.sim.printers[0].uid = QStringLiteral("p3");
        f.view->load();
        QVERIFY(f.waitIdle());
        auto* name = f.printerRow("p3")->findChild<Tk::ElidedLabel*>(QStringLiteral("printerName"));
        // Retried, because the elision is worked out again only after the reused row is laid out.
        TRY_VERIFY(!name->isElided());
        QCOMPARE(name->shownLine(), QStringLiteral("Generated Printer 10001"));
    }

    void selectedLook() {
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        auto radio = [&](const char* uid) {
            return f.printerRow(uid)
                ->findChild<QLabel*>(QStringLiteral("radio"))
                ->property("symbol")
                .toString();
        };
        // The first printer starts selected; one click on the second moves the filled radio symbol
        // to it.
        QCOMPARE(radio("p1"), QStringLiteral("largecircle.fill.circle"));
        QCOMPARE(radio("p2"), QStringLiteral("circle"));
        QTest::mouseClick(f.printerRow("p2"), Qt::LeftButton);
        QCOMPARE(radio("p1"), QStringLiteral("circle"));
        QCOMPARE(radio("p2"), QStringLiteral("largecircle.fill.circle"));
    }

    // A row reached by the keyboard shows a focus ring; a row clicked shows none. Shift+Tab from the
    // control after the list comes back to its last row.
    void focusRingOnlyFromTheKeyboard() {
        TestPrintsFixture f;
        QVERIFY(f.showLoaded());
        // The window must be active for Tab and Shift+Tab to move keyboard focus between widgets.
        QApplication::setActiveWindow(f.view.get());
        QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
        TRY_VERIFY(!lineText(f.printerRow("p2"), "offsetLine").isEmpty()); // the row at its full height
        // The row's height must settle first, so the grabs compared below have the same size.
        TRY_COMPARE(f.printerRow("p2")->height(), f.printerRow("p2")->sizeHint().height());
        QTest::mouseClick(f.printerRow("p2"), Qt::LeftButton);
        PrinterRow* row = f.printerRow("p2");
        QVERIFY(row->hasFocus());
        const QImage clicked = row->grab().toImage();
        // Tab leaves the last row for the dpi picker, and Shift+Tab returns to the same row, this
        // time through the keyboard.
        QTest::keyClick(row, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.shown("dpiPicker"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), row);
        // Focus reached by the keyboard draws a ring, so the image differs from the one grabbed
        // after the click, when the row also had focus.
        QVERIFY(row->grab().toImage() != clicked);
        row->clearFocus();
        // Without focus the row looks exactly as it did when clicked, which shows that the click
        // drew no ring.
        QCOMPARE(row->grab().toImage(), clicked);
    }
};

QTEST_MAIN(PrinterRowsTest)
#include "tst_printerrows.moc"
