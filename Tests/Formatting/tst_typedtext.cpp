// The two trimming rules side by side: plain spaces and tabs, or every Unicode space separator and
// tabs; neither touches line breaks or what lies inside.

#include "TypedText.h"

#include <QTest>

class TestTypedText : public QObject {
    Q_OBJECT
private slots:
    void trimming_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("spacesAndTabs");
        QTest::addColumn<QString>("unicodeSpacesAndTabs");
        // Both rules strip the outer spaces and tabs and leave the address whole.
        QTest::newRow("spaces and tabs") << " \t10.0.0.5 \t"
                                         << "10.0.0.5"
                                         << "10.0.0.5";
        QTest::newRow("only blanks") << " \t \t"
                                     << ""
                                     << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // A line break ends the trimming at either end: only the spaces outside it are removed.
        QTest::newRow("line breaks stay") << " \nx\r\n "
                                          << "\nx\r\n"
                                          << "\nx\r\n";
        QTest::newRow("inside kept") << "\ta b\tc "
                                     << "a b\tc"
                                     << "a b\tc";
        // No-break, ideographic and thin spaces are Unicode space separators, so only the second
        // rule removes them.
        QTest::newRow("no-break, ideographic and thin spaces")
            << u"\u00a0x\u3000\u2009"_qs << u"\u00a0x\u3000\u2009"_qs << "x";
        // The first rule stops at the no-break space and keeps the plain spaces inside it; the
        // second removes them all.
        QTest::newRow("mixed ends") << u" \u00a0 x \u00a0 "_qs << u"\u00a0 x \u00a0"_qs << "x";
        // Vertical tab, form feed and zero-width space are neither tabs nor space separators, so
        // both rules keep them.
        QTest::newRow("other white space stays")
            << u"\u000bx\u000c\u200b"_qs << u"\u000bx\u000c\u200b"_qs << u"\u000bx\u000c\u200b"_qs;
    }
    void trimming() {
        QFETCH(QString, typed);
        QTEST(trimmedSpacesAndTabs(typed), "spacesAndTabs");
        QTEST(trimmedUnicodeSpacesAndTabs(typed), "unicodeSpacesAndTabs");
    }
};

QTEST_GUILESS_MAIN(TestTypedText)
#include "tst_typedtext.moc"
