// The rows of the Printers screen: every line from the printer record and the settings cache, and
// redrawing in place, one printer at a time.

#include "PrintersFixture.h"
#include "Wait.h"

#include "AgentText.h"
#include "LazyList.h"
#include "PrinterListRow.h"
#include "TextLabels.h"

#include <QSignalSpy>
#include <QToolButton>

using namespace PrintersFixture;

// Registering Tk::Color as a metatype lets the data table hold it in a column and lets QFETCH read
// it back in lines().
Q_DECLARE_METATYPE(Tk::Color)

class TestPrintersRows : public QObject {
    Q_OBJECT

    std::unique_ptr<Agent> agent;
    // The agent and the store are rebuilt by init() for every test function and data row, so
    // nothing stored or faulted in one case carries into the next.
    std::unique_ptr<DimsStore> store;

    // A short name for the simulator inside the current agent; it is only valid between init() and
    // cleanup().
    AgentSim& sim() { return agent->sim; }

private slots:
    void init() {
        agent = std::make_unique<Agent>();
        store = std::make_unique<DimsStore>();
    }
    // Releases the store first, then the agent, the reverse of the order init() built them in.
    void cleanup() {
        store.reset();
        agent.reset();
    }

    // Each row gives the raw printer record and the texts its row must show. For the first row,
    // 812 dots at 203 dpi is 4.00″, and 4.00 × 25.4 = 101.6, shown as 102 mm; 1218 / 203 gives
    // 6.00″, or 152 mm.
    void lines_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("maker");          // "-" for none
        QTest::addColumn<QList<qint64>>("dims");     // dpi, head width, label length; empty: the read fails
        QTest::addColumn<QList<qint64>>("settings"); // x, y, speed, darkness
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<Tk::Color>("badgeColor");
        QTest::addColumn<bool>("removable");
        QTest::addColumn<QString>("dimsText");
        QTest::addColumn<QString>("offsetText");
        QTest::addColumn<QString>("pill"); // "" for none

        using L = QList<qint64>;
        // Every geometry value is known here, so the dims line shows all three parts. A zero
        // offset gives the "centred (no shift)" wording.
        QTest::newRow("usb, centred, Default preset")
            << "usb"
            << "Example Labs" << L{203, 812, 1218} << L{0, 0, 6, 20} << "cable.connector"
            << "USB" << Tk::Color::Blue << false
            << "203 dpi · Max print width: 4.00″ / 102 mm · Label length: 6.00″ / 152 mm"
            << "Print position: centred (no shift)"
            << "Default preset";
        // With dpi 0, the 8-dot shift is still converted at 203 dpi: 8 / 203 ≈ 0.039, shown as
        // 0.04″, and × 25.4 ≈ 1.0 mm. A lowercase "network" connection is the only one in the
        // table with a remove button.
        QTest::newRow("dpi 0, shifted right at 203")
            << "network"
            << "" << L{0, 812, 1218} << L{8, 0, 6, 21} << "network"
            << "NETWORK" << Tk::Color::Purple << true
            << "Max print width: 4.00″ / 102 mm · Label length: 6.00″ / 152 mm"
            << "Print shifted: 8 dots right (0.04″ / 1.0 mm) · centred"
            << "";
        // Zeros in every geometry field give the "unknown" prompt instead of a dims line. A
        // negative y means "up": 40 / 203 ≈ 0.197 gives 0.20″ and 5.0 mm.
        QTest::newRow("all unknown") << "bluetooth"
                                     << "-" << L{0, 0, 0} << L{0, -40, 4, 20}
                                     << "dot.radiowaves.left.and.right"
                                     << "BLUETOOTH" << Tk::Color::Indigo << false
                                     << "Label size unknown — try Calibrate, or click the refresh icon ↻"
                                     << "Print shifted: centred · 40 dots up (0.20″ / 5.0 mm)"
                                     << "Barcodes preset";
        // A known dpi with zero lengths shows only the dpi. The same 40 dots up at 300 dpi is
        // 0.13″ (40 / 300 ≈ 0.133) and 3.4 mm.
        QTest::newRow("lengths 0, at 300 dpi")
            << "usb"
            << "-" << L{300, 0, 0} << L{0, -40, 14, 15} << "cable.connector"
            << "USB" << Tk::Color::Blue << false << "300 dpi"
            << "Print shifted: centred · 40 dots up (0.13″ / 3.4 mm)"
            << "Speed preset";
        // A failed geometry read leaves the dims text at "Reading printer info…". The offset still
        // uses 203 dpi: 16 / 203 ≈ 0.079 gives 0.08″ and 2.0 mm.
        QTest::newRow("no geometry: 203 for the offset")
            << "usb"
            << "-" << L{} << L{16, 0, 1, 30} << "cable.connector"
            << "USB" << Tk::Color::Blue << false << "Reading printer info…"
            << "Print shifted: 16 dots right (0.08″ / 2.0 mm) · centred"
            << "Quality preset";
        // The badge text is uppercased, but icon, colour and removability follow the USB case. A
        // zero label length drops only the length part of the dims line.
        QTest::newRow("Network in other letter case is USB")
            << "Network"
            << "-" << L{203, 812, 0} << L{0, 0, 6, 20} << "cable.connector"
            << "NETWORK" << Tk::Color::Blue << false << "203 dpi · Max print width: 4.00″ / 102 mm"
            << "Print position: centred (no shift)"
            << "Default preset";
    }
    void lines() {
        QFETCH(QString, connection);
        QFETCH(QString, maker);
        QFETCH(QList<qint64>, dims);
        QFETCH(QList<qint64>, settings);

        SimPrinter p = printer("p1", "Printer One", connection);
        // "-" keeps whatever manufacturer printer() gives, while an empty string is set
        // explicitly; the label check below expects the label hidden in both cases.
        if (maker != "-")
            p.manufacturer = maker;
        if (dims.isEmpty()) {
            p.dpi = 600; // never read: the geometry request fails
            // The wildcard path makes every geometry request answer 500. Row five's 0.08″ shows
            // the shift is then converted at 203 dpi, not at the 600 set above (which would give
            // about 0.03″).
            sim().setFault("/__printers/*/dims", {.kind = SimFault::Kind::Status, .status = 500});
        } else {
            p.dpi = dims[0];
            p.headWidthDots = dims[1];
            p.labelLengthDots = dims[2];
        }
        p.xDots = settings[0];
        p.yDots = settings[1];
        p.speed = settings[2];
        p.darkness = settings[3];
        sim().printers = {p};

        auto view = openScreen(store.get());
        QWidget* r = row(*view, "p1");
        QVERIFY(r);
        QVERIFY(!shown(r, "qualityLabel")); // a plain load does not read the quality
        QVERIFY(!shown(r, "qualityPill"));
        // Quality is fetched only on request, so it is fetched here before the quality label and
        // preset pill are checked.
        TestSupport::run(store->fetchQuality("p1"));

        QTEST(child(r, "connectionIcon")->property("symbol").toString(), "symbol");
        QTEST(text(r, "connectionBadge"), "badge");
        QFETCH(Tk::Color, badgeColor);
        QCOMPARE(child<Tk::Pill>(r, "connectionBadge")->tint(), Tk::color(badgeColor));
        QTEST(shown(r, "removeButton"), "removable");
        // The manufacturer label appears only when a real, non-empty maker was set on the record.
        QCOMPARE(shown(r, "manufacturerLabel"), maker != "-" && !maker.isEmpty());
        QCOMPARE(text(r, "uidLabel"), QStringLiteral("p1"));
        QTEST(text(r, "dimsLabel"), "dimsText");
        QTEST(shownText(r, "offsetLabel"), "offsetText");
        // The quality line is built from the row's own speed and darkness, so every data row
        // checks it without a column of its own.
        QCOMPARE(
            shownText(r, "qualityLabel"),
            QStringLiteral("Print quality: Speed %1 ips · Darkness %2").arg(settings[2]).arg(settings[3]));
        QTEST(shownText(r, "qualityPill"), "pill");
    }

    // A store for one printer redraws that row in place; the other rows and the list stay as they are.
    void storeRedrawsOnlyItsRow() {
        // "b" is made without a connection argument, and later checks expect it to have no remove
        // button.
        sim().printers = {printer("a", "Alpha", "network"), printer("b", "Beta")};
        auto view = openScreen(store.get());
        QWidget* a = row(*view, "a");
        QWidget* b = row(*view, "b");
        QVERIFY(shown(a, "offsetLabel"));

        // Dropping the offset for "a" alone must hide only a's offset line; b's stays.
        store->removeOffset("a");
        QVERIFY(!shown(a, "offsetLabel"));
        QVERIFY(shown(b, "offsetLabel"));

        // A reload with the same printers keeps every row widget.
        sim().printer("a")->summary = "Paused";
        TestSupport::run(view->load());
        // Pointer equality proves the reload reused the existing widget rather than building a new
        // one with the same name.
        QCOMPARE(row(*view, "a"), a);
        QCOMPARE(row(*view, "b"), b);
        QCOMPARE(text(a, "statusSummary"), QStringLiteral("Paused"));

        // A printer that went away loses its row; the others are shown as before.
        sim().printers.removeFirst();
        TestSupport::run(view->load());
        QVERIFY(!row(*view, "a"));
        QCOMPARE(text(row(*view, "b"), "nameLabel"), QStringLiteral("Beta"));
        QVERIFY(!shown(row(*view, "b"), "removeButton"));
    }

    // A printer the agent lists twice has two rows, and a store or status for it redraws both.
    void aPrinterListedTwiceRedrawsBothRows() {
        sim().printers = {printer("a", "Alpha"), printer("b", "Beta"), printer("a", "Alpha")};
        auto view = openScreen(store.get());
        // Rows are found by the object name "printerRow:<uid>", the name PrinterListRow sets
        // itself. Hidden widgets with that name are not counted.
        const auto rowsOfA = [&] {
            QList<QWidget*> rows;
            for (QWidget* r : view->findChildren<QWidget*>(QStringLiteral("printerRow:a")))
                if (r->isVisible())
                    rows.append(r);
            return rows;
        };
        QCOMPARE(rowsOfA().size(), 2);

        // Both rows for "a" must lose their offset line from this one store change.
        store->removeOffset("a");
        for (QWidget* r : rowsOfA())
            QVERIFY(!shown(r, "offsetLabel"));

        sim().printer("a")->summary = "Paused";
        TestSupport::run(view->load());
        for (QWidget* r : rowsOfA())
            QCOMPARE(text(r, "statusSummary"), QStringLiteral("Paused"));
    }

    // However many printers, only the rows in view are made; a row scrolled to shows its own printer.
    void onlyTheRowsInViewAreMade() {
        // 56 printers is far more than 16 rows, so a list that built every row would fail the
        // bound below.
        sim().addGeneratedPrinters(56);
        auto view = openScreen(store.get());
        QCOMPARE(view->printers().size(), 56);
        const int made = int(view->findChildren<PrinterListRow*>().size());
        QVERIFY2(made > 0 && made <= 16, qPrintable(QString::number(made)));
        const SimPrinter& last = sim().printers.last();
        // The last printer's row must be visible and show that printer's own name and summary. The
        // widget count is checked again afterwards, so reaching it must not build the rows in
        // between.
        QWidget* r = row(*view, last.uid);
        QVERIFY(r && r->isVisible());
        QCOMPARE(text(r, "nameLabel"), last.name);
        QCOMPARE(text(r, "statusSummary"), last.summary);
        QVERIFY(view->findChildren<PrinterListRow*>().size() <= 16);
    }

    // What the agent sends is bounded and its bidirectional controls shown as U+FFFD before it is laid
    // out, and no text of it makes the row wider than the list.
    void agentTextIsBoundedAndNeverWidensTheRow_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        // U+202E is the right-to-left override; each "reads backwards" row embeds it.
        const QString rlo(QChar(0x202E));
        // 1 << 20 gives a name of 1,048,576 characters.
        QTest::newRow("a name of a megabyte") << "name"
                                              << "nameLabel" << QString(1 << 20, QLatin1Char('W'));
        QTest::newRow("a name that reads backwards") << "name"
                                                     << "nameLabel"
                                                     << "Invoice " + rlo + "gnp.exe";
        // "Maker " repeated 200000 times is 1,200,000 characters, with spaces where a line could
        // wrap.
        QTest::newRow("a maker of a megabyte")
            << "maker"
            << "manufacturerLabel" << QStringLiteral("Maker ").repeated(200000);
        QTest::newRow("an unbroken summary") << "summary"
                                             << "statusSummary" << QString(3000, QLatin1Char('x'));
        QTest::newRow("a summary that reads backwards") << "summary"
                                                        << "statusSummary"
                                                        << "Ready " + rlo + "ton";
        QTest::newRow("a uid that reads backwards") << "uid"
                                                    << "uidLabel"
                                                    << "usb-" + rlo + "21";
        QTest::newRow("an unbroken uid") << "uid"
                                         << "uidLabel" << QString(3000, QLatin1Char('u'));
    }
    void agentTextIsBoundedAndNeverWidensTheRow() {
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(QString, value);
        SimPrinter p = printer("p1", "Printer One");
        if (field == "name")
            p.name = value;
        else if (field == "maker")
            p.manufacturer = value;
        else if (field == "summary")
            p.summary = value;
        else
            p.uid = value;
        sim().printers = {p};
        auto view = openScreen(store.get());
        // A fixed 700-pixel width makes the width checks below meaningful even for the
        // megabyte-long values.
        view->resize(700, 900);
        QWidget* r = row(*view, p.uid);
        QVERIFY(r);
        // The label must hold the fixture's bounded, display form of the value, not the raw
        // string.
        QCOMPARE(text(r, label), shownText(value));
        auto* list = child<Tk::LazyList>(view.get(), "printerList");
        // The row is expected to fill the viewport less 24 pixels. TRY_COMPARE waits, because
        // layout settles after the resize.
        TRY_COMPARE(r->width(), list->viewport()->width() - 24);
        QVERIFY(r->minimumSizeHint().width() <= r->width());
        auto* l = child<QLabel>(r, label);
        // The label's right edge, mapped into row coordinates, must not pass the row's right edge.
        QVERIFY(l->mapTo(r, QPoint(l->width(), 0)).x() <= r->width());
        // The label must be at least as tall as its text needs at its current width, so wrapping
        // never clips a line.
        QVERIFY(l->height() >=
                (l->hasHeightForWidth() ? l->heightForWidth(l->width()) : l->sizeHint().height()));
    }

    // A refused calibration shows its error from its start, on at most two whole lines ending in "…",
    // beside the buttons when there is room and under them when there is not.
    void calibrationErrorKeepsItsStart_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        // 1400 pixels leaves room beside the calibrate button; 560 does not, so the message moves
        // under it.
        QTest::newRow("beside the buttons") << 1400 << true;
        QTest::newRow("under the buttons") << 560 << false;
    }
    void calibrationErrorKeepsItsStart() {
        QFETCH(int, width);
        QFETCH(bool, beside);
        sim().printers = {printer("p1", "Printer One")};
        // A 3000-byte error body is far longer than two lines at either width.
        sim().setFault("/__printers/p1/calibrate",
                       {.kind = SimFault::Kind::Status, .status = 500, .body = QByteArray(3000, 'E')});
        auto view = openScreen(store.get());
        view->resize(width, 900);
        QTest::mouseClick(child<QPushButton>(row(*view, "p1"), "calibrateButton"), Qt::LeftButton);
        TRY_VERIFY(shown(row(*view, "p1"), "calibrateFlash"));
        QWidget* r = row(*view, "p1");
        auto* flash = child<Tk::WrapLabel>(r, "calibrateFlash");
        // The start of the message must survive clamping; only the end is cut.
        QVERIFY(flash->text().startsWith(QStringLiteral("HTTP 500: EEEE")));
        // The whole error is kept and passed through the same display form as agent text.
        QCOMPARE(flash->text(), shownText(QStringLiteral("HTTP 500: ") + QString(3000, QLatin1Char('E'))));
        // Laid out: the row as tall as it needs at its width, the message as tall as it needs at its own
        // and at least two lines tall. Under load the first of these can hold while the message still has
        // a passing sliver of width, so wait for the whole picture.
        const auto settled = [&] {
            return r->height() == r->heightForWidth(r->width()) && flash->width() > 0 &&
                   flash->height() == flash->heightForWidth(flash->width()) &&
                   flash->height() >= 2 * flash->fontMetrics().height();
        };
        TRY_VERIFY(settled());
        // At 3000 characters, the message must be clamped at either width.
        QVERIFY(flash->isClamped());
        QVERIFY(flash->height() >= 2 * flash->fontMetrics().height());
        // The flash rectangle is mapped into row coordinates so it can be compared with the row
        // and the button.
        const QRect place(flash->mapTo(r, QPoint(0, 0)), flash->size());
        QVERIFY(place.left() >= 0 && place.right() < r->width());
        QVERIFY(place.bottom() < r->height());
        const QRect button(child<QPushButton>(r, "calibrateButton")->mapTo(r, QPoint(0, 0)),
                           child<QPushButton>(r, "calibrateButton")->size());
        // Above or level with the button's bottom means beside it; wholly below it means under it.
        QCOMPARE(place.top() > button.bottom(), !beside);
        QVERIFY(!place.intersects(button));
    }

    // The row shows what it is given and reports each click as a signal: it needs no screen.
    void aRowShowsItsValuesAndReportsClicks_data() {
        // SIGNAL() yields the signature string that QSignalSpy expects.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("diagnostics") << "diagnosticsButton"
                                     << QByteArray(SIGNAL(diagnosticsRequested(PrinterDTO)));
        QTest::newRow("quality") << "qualityButton" << QByteArray(SIGNAL(qualityRequested(PrinterDTO)));
        QTest::newRow("offset") << "offsetButton" << QByteArray(SIGNAL(offsetRequested(PrinterDTO)));
        QTest::newRow("calibrate") << "calibrateButton" << QByteArray(SIGNAL(calibrateRequested(PrinterDTO)));
        QTest::newRow("remove") << "removeButton" << QByteArray(SIGNAL(removeRequested(PrinterDTO)));
        QTest::newRow("reread") << "rereadButton" << QByteArray(SIGNAL(rereadRequested(QString)));
    }
    // A row on its own: it is bound to hand-made values with no agent, store or screen.
    void aRowShowsItsValuesAndReportsClicks() {
        QFETCH(QString, button);
        QFETCH(QByteArray, signal);
        PrinterRowValues v;
        v.printer.uid = QStringLiteral("net:1");
        v.printer.name = QStringLiteral("Dock");
        v.printer.connection = QStringLiteral("network");
        // Loading shows the status check and leaves the dims text at "Reading printer info…".
        v.loading = true;
        // With no dims in the values, 8 dots is converted at 203 dpi, giving 0.04″ and 1.0 mm.
        v.offset = OffsetResponse{8, 0};
        v.flash =
            PrinterRowValues::Flash{QStringLiteral("Calibrating — the printer will feed a few labels"), true};
        PrinterListRow r;
        r.bind(v);
        // Sized with heightForWidth(900) so every child is laid out before it is read.
        r.resize(900, r.heightForWidth(900));
        r.show();
        // The row names itself from the uid; screen lookups such as rowsOfA() depend on this name.
        QCOMPARE(r.objectName(), QStringLiteral("printerRow:net:1"));
        QCOMPARE(text(&r, "nameLabel"), QStringLiteral("Dock"));
        QVERIFY(shown(&r, "checkingStatus"));
        QCOMPARE(text(&r, "dimsLabel"), QStringLiteral("Reading printer info…"));
        QCOMPARE(shownText(&r, "offsetLabel"),
                 QStringLiteral("Print shifted: 8 dots right (0.04″ / 1.0 mm) · centred"));
        QCOMPARE(shownText(&r, "calibrateFlash"), v.flash->message);

        v.status = PrinterStatusResponse{};
        v.status->state = QStringLiteral("error");
        v.status->summary = QStringLiteral("Head open");
        v.flash.reset();
        // Rebinding the same widget must update it in place: status arrives, so the check hides
        // and the cleared flash disappears.
        r.bind(v);
        QVERIFY(!shown(&r, "checkingStatus"));
        QCOMPARE(shownText(&r, "statusSummary"), QStringLiteral("Head open"));
        QVERIFY(!shown(&r, "calibrateFlash"));

        QSignalSpy spy(&r, signal.constData());
        QTest::mouseClick(child<QAbstractButton>(&r, button), Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        // Only the re-read signal carries the bare uid; every other button sends the whole printer
        // record.
        if (button == "rereadButton")
            QCOMPARE(spy.first().first().toString(), QStringLiteral("net:1"));
        else
            QCOMPARE(spy.first().first().value<PrinterDTO>().uid, QStringLiteral("net:1"));
    }

    // The re-read icon drops geometry and offset at once, then reads both again; quality stays.
    void rereadButton() {
        SimPrinter p = printer("a", "Alpha");
        p.xDots = 8;
        sim().printers = {p};
        auto view = openScreen(store.get());
        TestSupport::run(store->fetchQuality("a"));
        QWidget* r = row(*view, "a");
        // Holding the geometry request keeps the row in its cleared state long enough to be
        // inspected.
        sim().setFault("/__printers/a/dims", {.kind = SimFault::Kind::Hold});
        // A new dpi makes the re-read result differ from what was shown before.
        sim().printer("a")->dpi = 300;
        // Clearing recorded requests means the quality count below covers only what the click
        // caused.
        sim().clearRequests();

        QTest::mouseClick(child<QToolButton>(r, "rereadButton"), Qt::LeftButton);
        // Right after the click, before any reply, geometry reads as unknown and the offset is
        // hidden, while quality stays shown.
        QCOMPARE(text(r, "dimsLabel"), QStringLiteral("Reading printer info…"));
        QVERIFY(!shown(r, "offsetLabel"));
        QVERIFY(shown(r, "qualityLabel"));
        TRY_COMPARE(sim().heldCount(), 1);
        sim().releaseHeld();
        TRY_VERIFY(text(r, "dimsLabel").startsWith("300 dpi"));
        TRY_VERIFY(shown(r, "offsetLabel"));
        // The same 8 dots now convert at the new 300 dpi: 8 / 300 ≈ 0.027 gives 0.03″, and × 25.4
        // ≈ 0.68 gives 0.7 mm.
        QCOMPARE(text(r, "offsetLabel"),
                 QStringLiteral("Print shifted: 8 dots right (0.03″ / 0.7 mm) · centred"));
        // The re-read must not ask for quality again.
        QCOMPARE(sim().count("/__printers/a/quality"), 0);
    }

    void offsetAndQualityTexts() {
        DimsResponse at300{300, 0, 0};
        // A zero offset reads as centred whatever the dpi.
        QCOMPARE(PrinterListRow::offsetText(OffsetResponse{0, 0}, &at300),
                 QStringLiteral("Print position: centred (no shift)"));
        DimsResponse noDpi{0, 812, 0};
        // With dpi 0 the conversion uses 203 dpi, so 203 dots is exactly 1.00″, or 25.4 mm.
        QCOMPARE(PrinterListRow::offsetText(OffsetResponse{203, 0}, &noDpi),
                 QStringLiteral("Print shifted: 203 dots right (1.00″ / 25.4 mm) · centred"));
        QCOMPARE(PrinterListRow::qualityText(QualityResponse{14, 15}),
                 QStringLiteral("Print quality: Speed 14 ips · Darkness 15"));
    }
};

// QTEST_MAIN builds a full application object, which the row widgets need, then runs every private
// slot in order.
QTEST_MAIN(TestPrintersRows)
#include "tst_printers_rows.moc"
