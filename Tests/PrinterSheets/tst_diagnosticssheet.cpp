#include "DiagnosticsSheet.h"
#include "SheetFixture.h"
#include "Wait.h"

#include "GlassPanel.h"
#include "Pictures.h"
#include "ReportView.h"
#include "Seams.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>

class DiagnosticsSheetTest : public QObject {
    Q_OBJECT
    SheetFixture f;
    QStringList pasted;

    DiagnosticsSheet* open() {
        auto* sheet = new DiagnosticsSheet(f.dto(), f.window.get());
        sheet->open();
        return sheet;
    }
    // Every character of the report is in the view.
    static bool showsWhole(DiagnosticsSheet* sheet, const QString& report) {
        auto* view = sheet->findChild<ReportView*>(QStringLiteral("reportText"));
        return !sheet->isLoading() && !view->isFilling() &&
               view->document()->characterCount() > report.size();
    }
    // What the view's own copy key puts on the clipboard.
    static QString copiedFromView(ReportView* view) {
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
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
        TRY_COMPARE(f.sim->heldCount(), 1);
        QCOMPARE(child<QLabel>(sheet, "sheetTitle")->text(), QStringLiteral("Diagnostics"));
        QCOMPARE(child<QLabel>(sheet, "sheetPrinterName")->text(), SheetFixture::printerName());
        QVERIFY(child<QWidget>(sheet, "loadingRow")->isVisible());
        QVERIFY(!child<QWidget>(sheet, "reportPanel")->isVisible());
        QVERIFY(!copy->isEnabled());
        shoot(sheet, QStringLiteral("diagnostics-loading"));

        f.sim->releaseHeld();
        TRY_VERIFY(!sheet->isLoading());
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

    // A report without line breaks is shown a slice per turn of the event loop, its long line in pieces
    // that the view lays out one by one, so that the window goes on answering (bench_diagnostics
    // measures it); the sheet closes while the report is going in, and both copies give the report
    // exactly.
    void reportWithoutLineBreaks_data() {
        QTest::addColumn<QString>("report");
        QString words;
        for (int i = 0; words.size() < 8 * 1024 * 1024; ++i)
            words +=
                QStringLiteral("sensor %1: head 28 C, odometer 1523 m, ok; ").arg(i, 8, 10, QLatin1Char('0'));
        QTest::newRow("8 MB of words") << words;
        QTest::newRow("one unbroken word") << QString(300000, QLatin1Char('x'));
        QTest::newRow("accents and astral characters")
            << QString::fromUtf16(u"e\u0301\u0302\U0001F5A8").repeated(50000);
        QTest::newRow("marks alone") << QString(20000, QChar(0x0301));
        QTest::newRow("long lines among short ones")
            << (QStringLiteral("short\r\n") + QString(9000, QLatin1Char('y')) + QStringLiteral("\nend\n"))
                   .repeated(20);
    }
    void reportWithoutLineBreaks() {
        QFETCH(QString, report);
        f.printer().diagnostics = report;
        QPointer<DiagnosticsSheet> sheet = open();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        TRY_VERIFY_WITH_TIMEOUT(showsWhole(sheet, report), 20000);
        auto* view = child<ReportView>(sheet, "reportText");
        // No line of the view is longer than a piece (and the few marks kept with its last character):
        // what the view lays out at once stays small, however long the report's line.
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
            QVERIFY2(b.length() <= ReportView::longestPiece + 40, qPrintable(QString::number(b.length())));
        shoot(sheet, QStringLiteral("diagnostics-one-line-") + QString::fromLatin1(QTest::currentDataTag()));

        QTest::mouseClick(child<QPushButton>(sheet, "copyButton"), Qt::LeftButton);
        QCOMPARE(pasted, QStringList{report});
        // The view shows a CR LF as one line break, and copies it so.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(copiedFromView(view) ==
                QString(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        delete sheet;

        // Escape while the report is still going into the view.
        QPointer<DiagnosticsSheet> closing = open();
        TRY_VERIFY(!closing->isLoading());
        QVERIFY(child<ReportView>(closing, "reportText")->isFilling() || report.size() < 1024 * 1024);
        QTest::keyClick(closing, Qt::Key_Escape);
        TRY_VERIFY(!closing);
    }

    // The report has no caret: a click leaves it as it was drawn. It stays selectable with the mouse and
    // copyable with the keys; reached by the keyboard, it shows a focus ring.
    void reportHasNoCaretAndStaysSelectable() {
        f.printer().diagnostics = QStringLiteral("Printer: ready\nHead: 203 dpi\n");
        QPointer<DiagnosticsSheet> sheet = open();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        TRY_VERIFY(showsWhole(sheet, f.printer().diagnostics));
        auto* view = child<ReportView>(sheet, "reportText");
        auto* panel = child<QWidget>(sheet, "reportPanel");
        child<QPushButton>(sheet, "copyButton")->setFocus();
        const QImage plain = panel->grab().toImage();

        // Inside "Head", the first word of the second line.
        const QPoint word =
            view->cursorRect(QTextCursor(view->document()->findBlockByNumber(1))).center() + QPoint(12, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, word);
        QVERIFY(view->hasFocus());
        QCOMPARE(panel->grab().toImage(), plain);

        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, word);
        QCOMPARE(copiedFromView(view), QStringLiteral("Head"));

        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(!view->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(view->hasFocus());
        QVERIFY2(TestSupport::contrastingPixels(plain, panel->grab().toImage()) >= 40, "no focus ring");
        shoot(sheet, QStringLiteral("diagnostics-keyboard-focus"));
        delete sheet;
    }

    void failureReplacesTheReport() {
        f.fail(QStringLiteral("/__printers/*/diagnostics"), 503, "printer busy <b>now</b>");
        QPointer<DiagnosticsSheet> sheet = open();
        TRY_VERIFY(!sheet->isLoading());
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
        TRY_VERIFY(!sheet->isLoading());
        QTest::keyClick(sheet, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        TRY_VERIFY(!sheet);
    }

    // Closing the sheet hangs up on the agent at once rather than leaving the report to come for nobody.
    void closedWhileTheReportIsHeldBack() {
        f.hold(QStringLiteral("/__printers/*/diagnostics"));
        QPointer<DiagnosticsSheet> sheet = open();
        TRY_COMPARE(f.sim->heldCount(), 1);
        QSignalSpy hungUp(f.sim.get(), &AgentSim::hungUp);
        child<QPushButton>(sheet, "cancelButton")->click();
        TRY_VERIFY(!sheet);
        QVERIFY(hungUp.count() == 1 || hungUp.wait(100));
        f.sim->releaseHeld();
        f.settle();
    }
};

QTEST_MAIN(DiagnosticsSheetTest)
#include "tst_diagnosticssheet.moc"
