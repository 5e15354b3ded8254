#include "AgentClient.h"
#include "AgentSim.h"
#include "StatusView.h"
#include "Widgets.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// A port where nothing listens: the agent is down.
QUrl closedPortBase() {
    AgentSim probe;
    probe.listen(0);
    return probe.baseUrl();
}

SimFault hold() {
    SimFault f;
    f.kind = SimFault::Kind::Hold;
    return f;
}

SimFault failure(int status = 500) {
    SimFault f;
    f.kind = SimFault::Kind::Status;
    f.status = status;
    return f;
}

} // namespace

class TestStatusView : public QObject {
    Q_OBJECT

    std::unique_ptr<AgentSim> sim;
    std::unique_ptr<StatusView> view;

    QString text(const char* name) const { return view->findChild<QLabel*>(QLatin1String(name))->text(); }
    QWidget* widget(const char* name) const { return view->findChild<QWidget*>(QLatin1String(name)); }
    Tk::Switch* toggle() const { return view->findChild<Tk::Switch*>(QStringLiteral("autostartSwitch")); }
    QString iconSymbol() const { return widget("connectionIcon")->property("symbol").toString(); }

    void open() {
        view = std::make_unique<StatusView>();
        view->resize(760, 700);
        view->show();
    }
    // Waits until both of the screen's requests have landed.
    void settle() { QTRY_COMPARE(AgentClient::shared().requestsInFlight(), 0); }

private slots:
    void init() {
        sim = std::make_unique<AgentSim>();
        QVERIFY(sim->listen(0));
        AgentClient::setBaseForTesting(sim->baseUrl());
    }
    void cleanup() {
        view.reset();
        settle();
        sim.reset();
    }

    void connectingThenConnected() {
        sim->setFault(QStringLiteral("/__info"), hold());
        open();
        QCOMPARE(text("connectionText"), QStringLiteral("Connecting…"));
        QCOMPARE(iconSymbol(), QStringLiteral("ellipsis.circle"));
        QVERIFY(widget("connectingRow")->isVisible());
        QVERIFY(!widget("moreDetails")->isVisible());
        QCOMPARE(text("versionValue"), QStringLiteral("—"));
        QTRY_COMPARE(sim->heldCount(), 1);
        sim->releaseHeld();

        QTRY_COMPARE(text("connectionText"), QStringLiteral("Connected"));
        QCOMPARE(iconSymbol(), QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(text("versionValue"), QStringLiteral("1.4.2"));
        QCOMPARE(text("httpListenerValue"), QStringLiteral("http://127.0.0.1:9100"));
        QCOMPARE(text("httpsListenerValue"), QStringLiteral("https://127.0.0.1:9101"));
        QVERIFY(widget("moreDetails")->isVisible());
        QVERIFY(!view->moreDetails());
        QVERIFY(!widget("connectingRow")->isVisible());
        QVERIFY(!widget("errorBox")->isVisible());
        QTRY_VERIFY(toggle()->isChecked());
        QVERIFY(toggle()->isEnabled());
    }

    void agentDown() {
        AgentClient::setBaseForTesting(closedPortBase());
        open();
        QTRY_COMPARE(text("connectionText"), QStringLiteral("Unreachable"));
        settle();
        QCOMPARE(iconSymbol(), QStringLiteral("xmark.octagon.fill"));
        QCOMPARE(text("versionValue"), QStringLiteral("—"));
        QVERIFY(widget("errorBox")->isVisible());
        QCOMPARE(text("errorText"), *view->loadError());
        QVERIFY(!text("errorText").isEmpty());
        QVERIFY(text("errorHint").startsWith(QStringLiteral("Check that the Velmora Browser icon")));
        QVERIFY(!widget("moreDetails")->isVisible());
        QVERIFY(!widget("connectingRow")->isVisible());
        QVERIFY(!toggle()->isChecked());
        QVERIFY(!toggle()->isEnabled());
        QCOMPARE(text("autostartCaption"),
                 QStringLiteral("Managed via LaunchAgent in ~/Library/LaunchAgents"));
    }

    void autostartStates_data() {
        QTest::addColumn<QString>("state"); // null: the read fails
        QTest::addColumn<bool>("infoFails");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("caption");
        const QString managed = QStringLiteral("Managed via LaunchAgent in ~/Library/LaunchAgents");
        QTest::newRow("enabled") << "enabled" << false << true << true << managed;
        QTest::newRow("unsupported") << "unsupported" << false << false << false
                                     << "Not available in this environment";
        QTest::newRow("not yet reported") << QString() << false << false << false << managed;
        QTest::newRow("other text") << "disabled" << false << false << true << managed;
        QTest::newRow("case differs") << "Enabled" << false << false << true << managed;
        QTest::newRow("identity fails, state read") << "enabled" << true << true << true << managed;
    }
    void autostartStates() {
        QFETCH(QString, state);
        QFETCH(bool, infoFails);
        QFETCH(bool, on);
        QFETCH(bool, enabled);
        QFETCH(QString, caption);
        if (state.isNull())
            sim->setFault(QStringLiteral("/__autostart"), failure());
        else
            sim->autostartState = state;
        if (infoFails)
            sim->setFault(QStringLiteral("/__info"), failure());
        open();
        settle();
        QCOMPARE(view->autostart(), state.isNull() ? QString() : state);
        QCOMPARE(toggle()->isChecked(), on);
        QCOMPARE(toggle()->isEnabled(), enabled);
        QCOMPARE(text("autostartCaption"), caption);
        QCOMPARE(text("connectionText"),
                 infoFails ? QStringLiteral("Unreachable") : QStringLiteral("Connected"));
        QCOMPARE(widget("errorBox")->isVisible(), infoFails);
    }

    void toggleSucceeds() {
        sim->autostartState = QStringLiteral("disabled");
        open();
        settle();
        QVERIFY(!toggle()->isChecked());
        sim->setFault(QStringLiteral("/__autostart"), hold());
        toggle()->click();
        QVERIFY(view->autostartToggling());
        QVERIFY(widget("autostartSpinner")->isVisible());
        QVERIFY(!toggle()->isVisible());
        QTRY_COMPARE(sim->heldCount(), 1);
        const SimRequest sent = sim->requests(QStringLiteral("/__autostart")).last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(QJsonDocument::fromJson(sent.body).object().value("enabled"), QJsonValue(true));
        sim->releaseHeld();
        QTRY_VERIFY(!view->autostartToggling());
        QVERIFY(toggle()->isVisible());
        QVERIFY(!widget("autostartSpinner")->isVisible());
        QVERIFY(toggle()->isChecked());
        QCOMPARE(view->autostart(), QStringLiteral("enabled"));
    }

    void toggleFailsSilently() {
        open();
        settle();
        QVERIFY(toggle()->isChecked());
        sim->setFault(QStringLiteral("/__autostart"), failure());
        toggle()->click();
        QVERIFY(view->autostartToggling());
        QTRY_VERIFY(!view->autostartToggling());
        QVERIFY(toggle()->isChecked()); // back where the agent last said
        QVERIFY(toggle()->isVisible());
        QCOMPARE(view->autostart(), QStringLiteral("enabled"));
        QVERIFY(!widget("errorBox")->isVisible());
        QCOMPARE(text("connectionText"), QStringLiteral("Connected"));
    }

    void identityRows_data() {
        QTest::addColumn<QString>("osPretty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pretty name") << "Sim Linux 1.0"
                                     << "Sim Linux 1.0";
        QTest::newRow("pretty name empty") << ""
                                           << "linux arm64";
    }
    void identityRows() {
        QFETCH(QString, osPretty);
        QFETCH(QString, expected);
        sim->info.insert(QStringLiteral("osPretty"), osPretty);
        sim->info.insert(QStringLiteral("arch"), QStringLiteral("arm64"));
        sim->info.insert(QStringLiteral("hostname"), QStringLiteral("<b>desk</b>"));
        open();
        settle();
        widget("disclosureToggle")->setProperty("checked", true);
        QVERIFY(view->moreDetails());
        QVERIFY(widget("identityRows")->isVisible());
        QCOMPARE(text("osValue"), expected);
        QCOMPARE(text("chipValue"), QStringLiteral("arm64"));
        QCOMPARE(text("hostnameValue"), QStringLiteral("<b>desk</b>"));
        QCOMPARE(view->findChild<QLabel*>(QStringLiteral("hostnameValue"))->textFormat(), Qt::PlainText);
        QCOMPARE(text("machineIdValue"), sim->info.value("machineId").toString());
    }

    // Failure after success and success after failure, through the refresh shortcut; the disclosure
    // comes back as the user left it.
    void reloads() {
        open();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        settle();
        widget("disclosureToggle")->setProperty("checked", true);
        QVERIFY(view->moreDetails());

        sim->setFault(QStringLiteral("/__info"), failure());
        QTest::keyClick(view.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(text("connectionText"), QStringLiteral("Unreachable"));
        settle();
        QCOMPARE(text("versionValue"), QStringLiteral("—"));
        QVERIFY(!widget("moreDetails")->isVisible());
        QVERIFY(widget("errorBox")->isVisible());
        QVERIFY(!widget("connectingRow")->isVisible());
        QVERIFY(toggle()->isChecked()); // the start-at-login read still worked

        sim->clearFaults();
        QTest::keyClick(view.get(), Qt::Key_F5);
        QTRY_COMPARE(text("connectionText"), QStringLiteral("Connected"));
        QVERIFY(!widget("errorBox")->isVisible());
        QVERIFY(widget("moreDetails")->isVisible());
        QVERIFY(view->moreDetails());
        QVERIFY(widget("identityRows")->isVisible());
        QCOMPARE(sim->count(QStringLiteral("/__info")), 3);
    }

    // Leaving the section while both replies are held back: the replies land on nothing.
    void destroyedWhileRequestsAreHeld() {
        sim->setFault(QStringLiteral("/__info"), hold());
        sim->setFault(QStringLiteral("/__autostart"), hold());
        open();
        QTRY_COMPARE(sim->heldCount(), 2);
        view.reset();
        sim->releaseHeld();
        settle();

        // And once more with the second reply still held after the first landed.
        sim->clearFaults();
        sim->setFault(QStringLiteral("/__autostart"), hold());
        open();
        QTRY_COMPARE(text("connectionText"), QStringLiteral("Connected"));
        view.reset();
        sim->releaseHeld();
        settle();
    }
};

QTEST_MAIN(TestStatusView)
#include "tst_statusview.moc"
