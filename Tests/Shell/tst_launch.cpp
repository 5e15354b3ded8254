// The program as a whole process, offscreen, against the stand-in agent: the size it opens at on screens
// of several sizes and scales, and a start with a deep link.

#include "AgentSim.h"
#include "Wait.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestLaunch : public QObject {
    Q_OBJECT

    AgentSim sim;
    int runs = 0;

    // Starts the program with `args` on one offscreen screen of `screen` pixels at `scale`; the window is
    // pictured into `shots` once its section has settled.
    void launch(QProcess& program, const QString& shots, const QSize& screen, double scale,
                const QStringList& args = {}) {
        const QString config = shots + QStringLiteral("/screen.json");
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1, "height": %2,
                                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(screen.width())
                       .arg(screen.height())
                       .toUtf8());
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        env.insert(QStringLiteral("VELM_TEST_AGENT_BASE"), sim.baseUrl().toString());
        env.insert(QStringLiteral("VELM_TEST_INSTANCE"),
                   QStringLiteral("launch-%1-%2").arg(QCoreApplication::applicationPid()).arg(++runs));
        env.insert(QStringLiteral("VELM_TEST_SCREENSHOT_DIR"), shots);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VELM_TEST_PROGRAM), args);
        QVERIFY(program.waitForStarted());
    }

    static void stop(QProcess& program) {
        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
    }

private slots:
    void initTestCase() { QVERIFY(sim.listen(0)); }

    // The window opens within the screen's room, at device pixels, and never below its minimum.
    void firstSizeFitsTheScreen_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("expected"); // in device pixels
        QTest::newRow("1920×1080") << QSize(1920, 1080) << 1.0 << QSize(960, 680);
        QTest::newRow("1920×1080 at scale 2") << QSize(1920, 1080) << 2.0 << QSize(1920, 1080);
        QTest::newRow("800×500") << QSize(800, 500) << 1.0 << QSize(800, 500);
        QTest::newRow("640×400, under the minimum") << QSize(640, 400) << 1.0 << QSize(720, 480);
    }
    void firstSizeFitsTheScreen() {
        QFETCH(QSize, screen);
        QFETCH(double, scale);
        QFETCH(QSize, expected);
        QTemporaryDir shots;
        QProcess program;
        launch(program, shots.path(), screen, scale);
        const QString shot = shots.filePath(QStringLiteral("status.png"));
        TRY_VERIFY_WITH_TIMEOUT(!QImage(shot).isNull(), 20000);
        QCOMPARE(QImage(shot).size(), expected);
        stop(program);
    }

    // Started with a link, the program builds the linked section's screen alone: nothing of another
    // section is asked of the agent.
    void coldDeepLinkBuildsOnlyItsSection() {
        sim.clearRequests();
        QTemporaryDir shots;
        QProcess program;
        launch(program, shots.path(), QSize(1920, 1080), 1.0, {QStringLiteral("velm-browser://printers")});
        TRY_VERIFY_WITH_TIMEOUT(!QImage(shots.filePath(QStringLiteral("printers.png"))).isNull(), 20000);
        QVERIFY(sim.count(QStringLiteral("/available")) >= 1);
        QCOMPARE(sim.count(QStringLiteral("/__info")), 0);
        QCOMPARE(sim.count(QStringLiteral("/__autostart")), 0);
        QVERIFY(!QFile::exists(shots.filePath(QStringLiteral("status.png"))));
        stop(program);
    }
};

QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"
