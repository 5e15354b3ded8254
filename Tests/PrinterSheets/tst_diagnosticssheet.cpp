#include "DiagnosticsSheet.h"
#include "SheetFixture.h"

#include "GlassPanel.h"
#include "Seams.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

class DiagnosticsSheetTest : public QObject {
    Q_OBJECT
    SheetFixture f;
    QStringList pasted;

    DiagnosticsSheet* open() {
        auto* sheet = new DiagnosticsSheet(f.dto(), f.window.get());
        sheet->open();
        return sheet;
    }

private slots:
    void init() {
        f.start();
        pasted.clear();
        Tk::Seams::setPasteboardText = [this](const QString& text) { pasted.append(text); };
    }
    void cleanup() {
        Tk::Seams::reset();
        f.stop();
    }

    void reportIsShownLiterallyAndCopied_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("copyEnabled");
        QTest::addColumn<QString>("shown"); // null: the report itself
        QTest::newRow("plain") << QStringLiteral("Printer: ready\nHead: 203 dpi\n") << true << QString();
        QTest::newRow("markup stays text")
            << QStringLiteral("<b>bold</b> &amp; <a href=\"x\">link</a>\n<hr>") << true << QString();
        QTest::newRow("long report scrolls")
            << QStringLiteral("line of the report\n").repeated(400) << true << QString();
        QTest::newRow("empty body") << QString() << false << QString();
        // Shown with the override visible, so that it cannot reverse what follows; copied as received.
        QTest::newRow("direction override") << QString::fromUtf16(u"Host: \u202Eevil.example\n") << true
                                            << QString::fromUtf16(u"Host: \uFFFDevil.example\n");
    }
    void reportIsShownLiterallyAndCopied() {
        QFETCH(QString, report);
        QFETCH(bool, copyEnabled);
        QFETCH(QString, shown);
        f.printer().diagnostics = report;
        f.hold(QStringLiteral("/__printers/*/diagnostics"));

        QPointer<DiagnosticsSheet> sheet = open();
        auto* copy = child<QPushButton>(sheet, "copyButton");
        QVERIFY(copy);
        QTRY_COMPARE(f.sim->heldCount(), 1);
        QCOMPARE(child<QLabel>(sheet, "sheetTitle")->text(), QStringLiteral("Diagnostics"));
        QCOMPARE(child<QLabel>(sheet, "sheetPrinterName")->text(), SheetFixture::printerName());
        QVERIFY(child<QWidget>(sheet, "loadingRow")->isVisible());
        QVERIFY(!child<QWidget>(sheet, "reportPanel")->isVisible());
        QVERIFY(!copy->isEnabled());
        shoot(sheet, QStringLiteral("diagnostics-loading"));

        f.sim->releaseHeld();
        QTRY_VERIFY(!sheet->isLoading());
        QVERIFY(!child<QWidget>(sheet, "loadingRow")->isVisible());
        QVERIFY(!child<QLabel>(sheet, "loadError")->isVisible());
        auto* view = child<QPlainTextEdit>(sheet, "reportText");
        QVERIFY(child<QWidget>(sheet, "reportPanel")->isVisible());
        QCOMPARE(view->toPlainText(), shown.isNull() ? report : shown);
        QVERIFY(view->isReadOnly());
        QVERIFY(view->textInteractionFlags() & Qt::TextSelectableByMouse);
        const QFontMetrics metrics(view->font()); // monospaced: every character as wide as the next
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")),
                 metrics.horizontalAdvance(QStringLiteral("MMMM")));
        QVERIFY(view->height() >= 320 && view->height() <= 520);
        if (report.size() > 5000) {
            QCOMPARE(view->height(), 520);
            QVERIFY(view->verticalScrollBar()->maximum() > 0);
            shoot(sheet, QStringLiteral("diagnostics-long"));
        } else if (report.contains(QLatin1Char('<'))) {
            shoot(sheet, QStringLiteral("diagnostics-report"));
        }
        QCOMPARE(copy->isEnabled(), copyEnabled);
        if (copyEnabled) {
            QTest::mouseClick(copy, Qt::LeftButton);
            QCOMPARE(pasted, QStringList{report});
        }
        QVERIFY(sheet->isVisible()); // copying does not close
    }

    void failureReplacesTheReport() {
        f.fail(QStringLiteral("/__printers/*/diagnostics"), 503, "printer busy <b>now</b>");
        QPointer<DiagnosticsSheet> sheet = open();
        QTRY_VERIFY(!sheet->isLoading());
        auto* error = child<QLabel>(sheet, "loadError");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("HTTP 503: printer busy <b>now</b>"));
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QVERIFY(!child<QWidget>(sheet, "reportPanel")->isVisible());
        QVERIFY(!child<QPushButton>(sheet, "copyButton")->isEnabled());
        shoot(sheet, QStringLiteral("diagnostics-failed"));
    }

    void escapeCloses() {
        QPointer<DiagnosticsSheet> sheet = open();
        QSignalSpy closed(sheet.data(), &Tk::SheetFrame::closed);
        QTRY_VERIFY(!sheet->isLoading());
        QTest::keyClick(sheet, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(!sheet);
    }

    // Closing the sheet hangs up on the agent at once rather than leaving the report to come for nobody.
    void closedWhileTheReportIsHeldBack() {
        f.hold(QStringLiteral("/__printers/*/diagnostics"));
        QPointer<DiagnosticsSheet> sheet = open();
        QTRY_COMPARE(f.sim->heldCount(), 1);
        QSignalSpy hungUp(f.sim.get(), &AgentSim::hungUp);
        child<QPushButton>(sheet, "cancelButton")->click();
        QTRY_VERIFY(!sheet);
        QVERIFY(hungUp.count() == 1 || hungUp.wait(100));
        f.sim->releaseHeld();
        f.settle();
    }
};

QTEST_MAIN(DiagnosticsSheetTest)
#include "tst_diagnosticssheet.moc"
