// The program's test build, offscreen, against the stand-in agent: every section by deep link, each one
// saved as a picture, and the program still running at the end.

#include "AgentSim.h"
#include "Tab.h"
#include "Wait.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestSmoke : public QObject {
    Q_OBJECT

    QProcessEnvironment environment(const AgentSim& sim, const QString& shots) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELM_TEST_AGENT_BASE"), sim.baseUrl().toString());
        env.insert(QStringLiteral("VELM_TEST_INSTANCE"),
                   QStringLiteral("smoke-%1").arg(QCoreApplication::applicationPid()));
        env.insert(QStringLiteral("VELM_TEST_SCREENSHOT_DIR"), shots);
        return env;
    }

private slots:
    void everySectionByDeepLink() {
        AgentSim sim;
        QVERIFY(sim.listen(0));
        QTemporaryDir shots;
        QVERIFY(shots.isValid());

        QProcess window;
        window.setProcessEnvironment(environment(sim, shots.path()));
        window.setProcessChannelMode(QProcess::ForwardedChannels);
        window.start(QStringLiteral(VELM_TEST_PROGRAM), {});
        QVERIFY(window.waitForStarted());
        const QString statusShot = shots.filePath(QStringLiteral("status.png"));
        TRY_VERIFY_WITH_TIMEOUT(QFile::exists(statusShot), 20000);
        TRY_VERIFY(sim.count(QStringLiteral("/__info")) >= 1);
        QFile::remove(statusShot);

        const QList<std::pair<QString, Tab>> links = {
            {"origins", Tab::domains}, {"printers", Tab::printers}, {"tests", Tab::testPrints},
            {"logs", Tab::logs},       {"about", Tab::about},       {"settings", Tab::status},
        };
        for (const auto& [host, tab] : links) {
            QProcess second;
            second.setProcessEnvironment(environment(sim, shots.path()));
            second.start(QStringLiteral(VELM_TEST_PROGRAM), {QStringLiteral("velm-browser://") + host});
            QVERIFY(second.waitForStarted());
            TRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 15000);
            QCOMPARE(second.exitCode(), 0);
            const QString shot = shots.filePath(tab.rawValue() + QStringLiteral(".png"));
            TRY_VERIFY2_WITH_TIMEOUT(QFile::exists(shot), qPrintable(shot), 20000);
            TRY_VERIFY(!QImage(shot).isNull());
            QVERIFY(QImage(shot).width() >= 720);
            QCOMPARE(window.state(), QProcess::Running);
        }
        window.terminate();
        TRY_COMPARE_WITH_TIMEOUT(window.state(), QProcess::NotRunning, 10000);
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_smoke.moc"
