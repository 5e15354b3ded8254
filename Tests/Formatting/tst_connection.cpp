// A connection kind's colour and symbol: exact, case-sensitive, anything unknown is USB.

#include "Connection.h"

#include <QTest>

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void kinds_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("symbol");
        // The colours are held in the table as ints, and kinds casts connectionColor to int to
        // compare them.
        const int purple = int(Tk::Color::Purple), indigo = int(Tk::Color::Indigo),
                  blue = int(Tk::Color::Blue);
        QTest::newRow("network") << "network" << purple << "network";
        QTest::newRow("bluetooth") << "bluetooth" << indigo << "dot.radiowaves.left.and.right";
        QTest::newRow("usb") << "usb" << blue << "cable.connector";
        // Matching is exact, so a capital letter or a trailing space makes an unknown kind, which
        // gets USB's blue and cable symbol.
        QTest::newRow("letter case differs") << "Network" << blue << "cable.connector";
        QTest::newRow("padded") << "bluetooth " << blue << "cable.connector";
        QTest::newRow("empty") << "" << blue << "cable.connector";
    }
    void kinds() {
        QFETCH(QString, connection);
        QFETCH(int, color);
        QCOMPARE(int(connectionColor(connection)), color);
        // QTEST reads the symbol column itself, so it needs no QFETCH.
        QTEST(connectionSymbol(connection), "symbol");
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
