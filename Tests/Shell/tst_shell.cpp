#include "AgentClient.h"
#include "AgentSim.h"
#include "ContentView.h"
#include "DeepLinkChannel.h"
#include "StatusView.h"
#include "TestAgentBase.h"
#include "VelmoraBrowserAgentUIApp.h"
#include "Wait.h"

#include <QFileOpenEvent>
#include <QListWidget>
#include <QLocalSocket>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Notes every widget other than the main window shown as a window of its own.
class WindowWatch : public QObject {
public:
    explicit WindowWatch(QWidget* main)
        : m_main(main) {}
    QStringList strays;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(o); w && w != m_main && w->isWindow())
                strays << w->objectName() + QLatin1Char('(') +
                              QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')');
        return false;
    }

private:
    QWidget* m_main;
};

class TestShell : public QObject {
    Q_OBJECT

    AgentSim sim;

private slots:
    void initTestCase() {
        QVERIFY(sim.listen(0));
        AgentClient::setBaseForTesting(sim.baseUrl());
    }
    void cleanup() { AgentClient::setBaseForTesting(sim.baseUrl()); }

    void tabFromUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // raw value, empty = no section
        QTest::newRow("settings") << "velm-browser://settings"
                                  << "status";
        QTest::newRow("origins") << "velm-browser://origins"
                                 << "domains";
        QTest::newRow("printers") << "velm-browser://printers"
                                  << "printers";
        QTest::newRow("tests") << "velm-browser://tests"
                               << "testPrints";
        QTest::newRow("logs") << "velm-browser://logs"
                              << "logs";
        QTest::newRow("about") << "velm-browser://about"
                               << "about";
        QTest::newRow("path query fragment ignored") << "velm-browser://printers/a/b?x=1#frag"
                                                     << "printers";
        QTest::newRow("user and port ignored") << "velm-browser://me@logs:81/"
                                               << "logs";
        QTest::newRow("raw value status") << "velm-browser://status"
                                          << "";
        QTest::newRow("raw value domains") << "velm-browser://domains"
                                           << "";
        QTest::newRow("raw value testPrints") << "velm-browser://testPrints"
                                              << "";
        QTest::newRow("other scheme") << "https://logs"
                                      << "";
        QTest::newRow("similar scheme") << "velm-browsers://logs"
                                        << "";
        QTest::newRow("no host") << "velm-browser:logs"
                                 << "";
        QTest::newRow("empty host") << "velm-browser:///logs"
                                    << "";
        QTest::newRow("no scheme") << "logs"
                                   << "";
        QTest::newRow("host with suffix") << "velm-browser://logs.example"
                                          << "";
    }
    void tabFromUrl() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        const std::optional<Tab> tab = Tab::from(QUrl(url));
        QCOMPARE(tab ? tab->rawValue() : QString(), expected);
    }

    void tabCases() {
        QStringList raw, titles, symbols;
        for (Tab t : Tab::allCases()) {
            raw << t.rawValue();
            titles << t.title();
            symbols << t.systemImage();
            QCOMPARE(Tab::fromRawValue(t.rawValue()), std::optional<Tab>(t));
        }
        QCOMPARE(raw, QStringList({"status", "domains", "printers", "testPrints", "logs", "about"}));
        QCOMPARE(titles, QStringList({"Status", "Domains", "Printers", "Test prints", "Logs", "About"}));
        QCOMPARE(symbols, QStringList({"gauge.medium", "globe", "printer", "doc.text", "text.alignleft",
                                       "info.circle"}));
        QVERIFY(!Tab::fromRawValue(QStringLiteral("Status")));
        QVERIFY(!Tab::fromRawValue(QStringLiteral("settings")));
    }

    void startsOnStatus() {
        VelmoraBrowserAgentUIApp app;
        QMainWindow* w = app.window();
        QCOMPARE(app.window(), w); // one window
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("Velmora Browser"));
        QCOMPARE(w->minimumSize(), QSize(720, 480));
        w->resize(100, 100);
        QVERIFY(w->width() >= 720 && w->height() >= 480);
        QCOMPARE(app.selection(), Tab(Tab::status));
        QListWidget* sidebar = w->findChild<QListWidget*>(QStringLiteral("sidebar"));
        QCOMPARE(sidebar->count(), 6);
        QCOMPARE(sidebar->currentRow(), 0);
        QCOMPARE(sidebar->item(3)->text(), QStringLiteral("Test prints"));
        QVERIFY(sidebar->width() >= 180);
        QVERIFY(qobject_cast<StatusView*>(app.contentView()->currentScreen()));
    }

    void deepLinksSelectSections() {
        VelmoraBrowserAgentUIApp app;
        app.window()->show();
        QListWidget* sidebar = app.contentView()->sidebar();
        app.openUrl(QUrl(QStringLiteral("velm-browser://origins")));
        QCOMPARE(app.selection(), Tab(Tab::domains));
        QCOMPARE(sidebar->currentRow(), 1);
        QPointer<QWidget> screen = app.contentView()->currentScreen();
        QCOMPARE(screen->objectName(), QStringLiteral("domainsView"));

        // Links that name no section, and the section already shown, change nothing.
        for (const char* url :
             {"velm-browser://domains", "mailto://logs", "velm-browser:", "velm-browser://origins"})
            app.openUrl(QUrl(QString::fromLatin1(url)));
        QCOMPARE(app.selection(), Tab(Tab::domains));
        QCOMPARE(app.contentView()->currentScreen(), screen.data());

        // Back to Status: the old screen is gone and a fresh Status screen starts.
        app.openUrl(QUrl(QStringLiteral("velm-browser://settings")));
        QVERIFY(screen.isNull());
        QVERIFY(qobject_cast<StatusView*>(app.contentView()->currentScreen()));
        QCOMPARE(sidebar->currentRow(), 0);

        // The platform's file-open event carries a link too.
        QFileOpenEvent open(QUrl(QStringLiteral("velm-browser://logs")));
        QCoreApplication::sendEvent(QCoreApplication::instance(), &open);
        QCOMPARE(app.selection(), Tab(Tab::logs));
    }

    void sidebarAlwaysKeepsASection() {
        VelmoraBrowserAgentUIApp app;
        app.window()->show();
        QListWidget* sidebar = app.contentView()->sidebar();
        const QRect printersRow = sidebar->visualItemRect(sidebar->item(2));
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, printersRow.center());
        QCOMPARE(app.selection(), Tab(Tab::printers));
        QCOMPARE(app.contentView()->currentScreen()->objectName(), QStringLiteral("printersView"));
        QPointer<QWidget> screen = app.contentView()->currentScreen();

        // Ctrl+click on the selected row deselects it in a list; the section stays.
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, Qt::ControlModifier, printersRow.center());
        sidebar->clearSelection();
        QCOMPARE(app.selection(), Tab(Tab::printers));
        QCOMPARE(sidebar->selectedItems().size(), 1);
        QCOMPARE(sidebar->selectedItems().first()->text(), QStringLiteral("Printers"));
        QCOMPARE(app.contentView()->currentScreen(), screen.data());
    }

    // A screen builds its parts inside itself: no widget of it is ever shown as a window of its own,
    // which would flash on the desktop and take the activation from the window.
    void sectionsShowNoWindowOfTheirOwn() {
        VelmoraBrowserAgentUIApp app;
        app.window()->show();
        WindowWatch watch(app.window());
        qApp->installEventFilter(&watch);
        for (const Tab& tab : Tab::allCases()) {
            app.setSelection(tab);
            QTest::qWait(0);
        }
        qApp->removeEventFilter(&watch);
        QVERIFY2(watch.strays.isEmpty(), qPrintable(watch.strays.join(QStringLiteral(", "))));
    }

    // The test build's seam for a stand-in agent takes only addresses on this computer.
    void testBaseOnlyOnThisComputer_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:9100" << true;
        QTest::newRow("elsewhere in 127/8") << "http://127.8.9.10:4321" << true;
        QTest::newRow("::1") << "http://[::1]:9100" << true;
        QTest::newRow("localhost") << "http://localhost:9100" << true;
        QTest::newRow("LOCALHOST") << "http://LOCALHOST:8080/" << true;
        QTest::newRow("a name elsewhere") << "http://agent.example.com:9100" << false;
        QTest::newRow("a name that starts like loopback") << "http://127.0.0.1.example.com" << false;
        QTest::newRow("localhost as a subdomain") << "http://localhost.example.com" << false;
        QTest::newRow("the local network") << "http://192.168.1.20:9100" << false;
        QTest::newRow("any address") << "http://0.0.0.0:9100" << false;
        QTest::newRow("another IPv6 address") << "http://[2001:db8::1]:9100" << false;
        QTest::newRow("user info") << "http://user:secret@127.0.0.1:9100" << false;
        QTest::newRow("a path") << "http://127.0.0.1:9100/proxy" << false;
        QTest::newRow("another scheme") << "ftp://127.0.0.1" << false;
        QTest::newRow("not a URL") << "127.0.0.1:9100" << false;
    }
    void testBaseOnlyOnThisComputer() {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        const QUrl before = AgentClient::shared().base();
        if (!taken)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^VELM_TEST_AGENT_BASE ignored"));
        QCOMPARE(useTestAgentBase(text), taken);
        if (taken)
            QCOMPARE(AgentClient::shared().base().host(), QUrl(text).host());
        else
            QCOMPARE(AgentClient::shared().base(), before);
    }

    // Ctrl+W closes the window; Ctrl+Q ends the program's event loop.
    void windowKeys() {
        VelmoraBrowserAgentUIApp app;
        QMainWindow* w = app.window();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!w->isVisible());

        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTimer guard; // a key that does nothing fails the test instead of hanging it
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        QTimer::singleShot(0, w, [w] { QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(guard.isActive());
    }

    // A second launch hands its link to the running window and exits without a window of its own.
    void secondLaunchHandsOverItsLink() {
        const QString instance = QStringLiteral("shell-test-%1").arg(QCoreApplication::applicationPid());
        VelmoraBrowserAgentUIApp app;
        DeepLinkChannel channel(instance);
        QVERIFY(channel.listen());
        connect(&channel, &DeepLinkChannel::urlReceived, &app, &VelmoraBrowserAgentUIApp::openUrl);
        app.window()->show();

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELM_TEST_INSTANCE"), instance);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(VELM_TEST_PROGRAM), {QStringLiteral("velm-browser://tests")});
        QVERIFY(second.waitForStarted());
        TRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 15000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        TRY_COMPARE(app.selection(), Tab(Tab::testPrints));
    }

    // Garbage on the channel is neither a crash nor a section change.
    void channelIgnoresJunk() {
        const QString instance = QStringLiteral("junk-test-%1").arg(QCoreApplication::applicationPid());
        DeepLinkChannel channel(instance);
        QVERIFY(channel.listen());
        QList<QUrl> received;
        connect(&channel, &DeepLinkChannel::urlReceived, this, [&](const QUrl& u) { received << u; });
        QSignalSpy activated(&channel, &DeepLinkChannel::activationRequested);
        QLocalSocket empty; // a launch without a link only brings the window forward
        empty.connectToServer(channel.serverName());
        QVERIFY(empty.waitForConnected());
        empty.write("\n");
        TRY_COMPARE(activated.count(), 1);
        QLocalSocket raw;
        raw.connectToServer(channel.serverName());
        QVERIFY(raw.waitForConnected());
        raw.write(QByteArray(200 * 1024, 'x'));
        raw.flush();
        TRY_COMPARE(raw.state(), QLocalSocket::UnconnectedState);
        QVERIFY(received.isEmpty());
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
