#include "AgentText.h"
#include "Seams.h"
#include "TextLabels.h"
#include "Wait.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Tk;

class TestTextLabels : public QObject {
    Q_OBJECT
private slots:
    void elidedLabelNeverWidensItsRow() {
        QWidget row;
        auto* h = new QHBoxLayout(&row);
        const QString name = QString(300, QLatin1Char('n'));
        auto* l = elidedLabel(name);
        auto* button = new QPushButton(QStringLiteral("Calibrate"));
        h->addWidget(l, 1);
        h->addWidget(button);
        row.resize(240, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(row.minimumSizeHint().width() < 240);
        QVERIFY(button->geometry().right() < row.width());
        QVERIFY(l->isElided());
        QCOMPARE(l->text(), name); // the whole text stays the label's
        QVERIFY(l->shownLine().endsWith(QChar(0x2026)));
        QVERIFY(l->fontMetrics().horizontalAdvance(l->shownLine()) <= l->contentsRect().width());

        row.resize(4000, 40);
        TRY_VERIFY(!l->isElided());
        QCOMPARE(l->shownLine(), name);
    }

    // Laid out beside a stretch, a label gets exactly its size hint, and shows its text whole.
    void elidedLabelGivenItsSizeHintShowsItWhole_data() {
        QTest::addColumn<QString>("text");
        for (const char* text :
             {"Generated Printer 10001", "Desk Label Printer", "Packing Station", "W", "iiiiiii"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }
    void elidedLabelGivenItsSizeHintShowsItWhole() {
        QFETCH(QString, text);
        QWidget row;
        auto* h = new QHBoxLayout(&row);
        auto* l = elidedLabel(text, TextStyle::Body, Weight::Medium);
        h->addWidget(l);
        h->addStretch(1);
        row.resize(600, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(l->width(), l->sizeHint().width());
        QVERIFY(!l->isElided());
        QCOMPARE(l->shownLine(), text);
    }

    void elidedLabelKeepsOneLine() {
        ElidedLabel l(QStringLiteral("first\nsecond"));
        QCOMPARE(l.sizeHint().height(), l.fontMetrics().height());
        QCOMPARE(l.sizeHint().width(), l.fontMetrics().horizontalAdvance(QStringLiteral("first second")));
    }

    void wrapLabelTakesTheHeightItNeeds_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << QStringLiteral("HTTP 500: ").repeated(60);
        QTest::newRow("one unbroken word") << QStringLiteral("HTTP 500: ") + QString(1000, QLatin1Char('x'));
        QTest::newRow("line feeds") << QStringLiteral("one\ntwo\nthree");
    }
    void wrapLabelTakesTheHeightItNeeds() {
        QFETCH(QString, text);
        QWidget box;
        auto* v = new QVBoxLayout(&box);
        auto* l = wrapLabel(text, TextStyle::Callout);
        v->addWidget(l);
        v->addStretch();
        box.resize(300, 800);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The box never has to be wider than a few characters, and the label gets all its lines.
        QVERIFY(box.minimumSizeHint().width() < 150);
        TRY_VERIFY(l->width() <= 300);
        QVERIFY2(l->height() >= l->heightForWidth(l->width()),
                 qPrintable(QStringLiteral("%1x%2 needs %3")
                                .arg(l->width())
                                .arg(l->height())
                                .arg(l->heightForWidth(l->width()))));
        QVERIFY(l->heightForWidth(l->width()) > l->fontMetrics().height());
        QCOMPARE(l->text(), text);
    }

    // A label of at most two lines takes their full height, ends the second in "…" when the text goes on,
    // and keeps the whole text; a text that fits is shown as it is.
    void wrapLabelKeepsToItsLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("clamped");
        QTest::newRow("unbroken error")
            << QStringLiteral("HTTP 500: ") + QString(3000, QLatin1Char('E')) << true;
        QTest::newRow("many lines") << QStringLiteral("one\ntwo\nthree") << true;
        QTest::newRow("fits") << QStringLiteral("Calibrating") << false;
    }
    void wrapLabelKeepsToItsLines() {
        QFETCH(QString, text);
        QFETCH(bool, clamped);
        WrapLabel l(text);
        l.setMaximumLineCount(2);
        l.resize(200, l.heightForWidth(200));
        QCOMPARE(l.isClamped(), clamped);
        const int line = l.fontMetrics().height();
        QVERIFY(l.heightForWidth(200) >= (clamped ? 2 : 1) * line);
        QVERIFY(l.heightForWidth(200) < (clamped ? 3 : 2) * line);
        QCOMPARE(l.text(), text);

        // The whole text as the tooltip, only when it is cut.
        l.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l));
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, l.rect().center(), l.mapToGlobal(l.rect().center()));
        QCoreApplication::sendEvent(&l, &help);
        if (clamped)
            TRY_COMPARE(QToolTip::text(), text);
        else
            QVERIFY(QToolTip::text().isEmpty());
        QToolTip::hideText();
    }

    // Beside other items a label may ask for its whole line, and still wrap when given less.
    void wrapLabelMayPreferOneLine() {
        WrapLabel l(QStringLiteral("203 dpi · Max print width: 4.00″ / 102 mm · Label length: 6.00″ / 152 mm")
                        .repeated(2));
        const int paragraph = l.sizeHint().width();
        l.setPrefersOneLine(true);
        QVERIFY(l.sizeHint().width() > paragraph);
        QCOMPARE(l.sizeHint().height(), l.heightForWidth(l.sizeHint().width()));
        QVERIFY(l.heightForWidth(paragraph) > l.sizeHint().height());
    }

    void wrapLabelHeightFollowsItsWidth() {
        WrapLabel l(QString(1000, QLatin1Char('x')));
        QVERIFY(l.heightForWidth(100) > 3 * l.heightForWidth(400));
        QCOMPARE(l.heightForWidth(100000), l.fontMetrics().height());
    }

    // An error line keeps what a selectable label offers: drag to select, double-click for a word, copy.
    void wrapLabelSelectsAndCopies() {
        QString copied;
        Seams::setPasteboardText = [&](const QString& t) { copied = t; };
        const QString text = QStringLiteral("HTTP 500: printer refused ") + QString(300, QLatin1Char('x'));
        auto* l = wrapLabel(text);
        makeSelectable(l);
        l->resize(200, l->heightForWidth(200));
        l->show();
        QVERIFY(QTest::qWaitForWindowExposed(l));

        const int mid = l->fontMetrics().height() / 2;
        QTest::mousePress(l, Qt::LeftButton, {}, QPoint(1, mid));
        QTest::mouseMove(l, QPoint(l->fontMetrics().horizontalAdvance(QStringLiteral("HTTP 500")), mid));
        QTest::mouseRelease(l, Qt::LeftButton, {},
                            QPoint(l->fontMetrics().horizontalAdvance(QStringLiteral("HTTP 500")), mid));
        QCOMPARE(l->selectedText(), QStringLiteral("HTTP 500"));
        QTest::keySequence(l, QKeySequence::Copy);
        QCOMPARE(copied, QStringLiteral("HTTP 500"));

        // The last line holds only the unbroken word's end.
        QTest::mouseDClick(l, Qt::LeftButton, {}, QPoint(5, l->height() - mid));
        QCOMPARE(l->selectedText(), QString(300, QLatin1Char('x')));

        QTest::keySequence(l, QKeySequence::SelectAll);
        QCOMPARE(l->selectedText(), text);
        l->setText(QStringLiteral("another failure"));
        QCOMPARE(l->selectedText(), QString()); // a new text starts unselected
        delete l;
        Seams::reset();
    }

    // A text that reached a label unbounded is laid out bounded and bidi-safe all the same.
    void labelsLayOutOnlyBoundedText() {
        const QString huge = QChar(0x202E) + QString(1000000, QLatin1Char('x'));
        ElidedLabel elided(huge);
        ElidedLabel bounded(shownText(huge));
        QCOMPARE(elided.sizeHint(), bounded.sizeHint());
        elided.resize(200, 20);
        QVERIFY(!elided.shownLine().contains(QChar(0x202E)));
        QVERIFY(elided.shownLine().size() < 100);

        WrapLabel wrapped(huge);
        WrapLabel boundedWrap(shownText(huge));
        QCOMPARE(wrapped.heightForWidth(300), boundedWrap.heightForWidth(300));
        QCOMPARE(wrapped.text(), huge); // the label's text stays what it was given
    }
};

QTEST_MAIN(TestTextLabels)
#include "tst_textlabels.moc"
