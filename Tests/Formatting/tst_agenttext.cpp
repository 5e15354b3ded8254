/*
 * Tests shownText, which replaces each bidirectional control character with the replacement mark
 * and cuts text longer than the limit, adding one ellipsis. The table rows give text, limit and
 * expected result, and shown compares them one by one. Right-to-left letters stay as they are.
 * Marking happens before the cut, so the mark counts as one unit.
 */
#include "AgentText.h"

#include <QTest>

class TestAgentText : public QObject {
    Q_OBJECT
private slots:
    void shown_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        const QString rlo = QString(QChar(0x202E));
        const QString mark = QString(QChar(QChar::ReplacementCharacter));
        const QString ell = QString(QChar(0x2026));
        QTest::newRow("plain stays") << "printer-1 <b>x</b>" << 2000 << "printer-1 <b>x</b>";
        QTest::newRow("empty") << "" << 2000 << "";
        QTest::newRow("override marked")
            << "https://" + rlo + "elpmaxe.live" << 2000 << "https://" + mark + "elpmaxe.live";
        QTest::newRow("every bidi control")
            << QString::fromUtf16(
                   u"a\u061Cb\u200Ec\u200Fd\u202Ae\u202Bf\u202Cg\u202Dh\u2066i\u2067j\u2068k\u2069l")
            << 2000
            << "a" + mark + "b" + mark + "c" + mark + "d" + mark + "e" + mark + "f" + mark + "g" + mark +
                   "h" + mark + "i" + mark + "j" + mark + "k" + mark + "l";
        QTest::newRow("right-to-left letters stay") << QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD") << 2000
                                                    << QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD");
        QTest::newRow("at the limit") << "abcde" << 5 << "abcde";
        QTest::newRow("over the limit") << "abcdef" << 5 << "abcde" + ell;
        // Five UTF-16 units, abcd plus half of the printer's surrogate pair, would split that
        // pair, so the cut falls back to four.
        QTest::newRow("cut before a surrogate pair")
            << QString::fromUtf16(u"abcd\U0001F5A8") << 5 << "abcd" + ell;
        // The override becomes one mark, so ab, mark and c fill the limit of 4 before the
        // ellipsis.
        QTest::newRow("marked and cut") << "ab" + rlo + "cdef" << 4 << "ab" + mark + "c" + ell;
    }
    void shown() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(shownText(text, limit), expected);
    }

    // With no limit passed, the default applies: a megabyte of x comes back as shownTextLimit
    // characters plus the ellipsis.
    void aMegabyteIsCutToTheLimit() {
        const QString huge(1 << 20, QLatin1Char('x'));
        const QString shown = shownText(huge);
        QCOMPARE(shown.size(), shownTextLimit + 1);
        QVERIFY(shown.endsWith(QChar(0x2026)));
    }
};

QTEST_APPLESS_MAIN(TestAgentText)
#include "tst_agenttext.moc"
