// The installed program reads no environment: started with every variable of the test build set, it
// still asks the agent at 127.0.0.1:9100, keeps to the one window of its user and pictures nothing, and
// its file holds none of the test build's seams. The test runs in a network namespace of its own, so that
// its stand-in is the only thing on 127.0.0.1:9100 and no agent or suite running beside it is reached.

#include "AgentSim.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool writeFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return written;
}

// Moves this process into a network namespace of its own, inside a user namespace so that no privilege
// is needed, as the same user, and brings its loopback up. Must run while the process has one thread.
// Returns what failed, or an empty text.
std::string enterPrivateNetwork() {
    const std::string uid = std::to_string(getuid());
    const std::string gid = std::to_string(getgid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    if (!writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", uid + ' ' + uid + " 1") ||
        !writeFile("/proc/self/gid_map", gid + ' ' + gid + " 1"))
        return std::string("user mapping: ") + std::strerror(errno);
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = s >= 0 && ioctl(s, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = short(request.ifr_flags | IFF_UP);
    up = up && ioctl(s, SIOCSIFFLAGS, &request) == 0;
    const int error = errno;
    if (s >= 0)
        close(s);
    return up ? std::string() : std::string("loopback: ") + std::strerror(error);
}

} // namespace

class TestShipped : public QObject {
    Q_OBJECT

    QString isolationFailure;

    static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

public:
    explicit TestShipped(QString failure)
        : isolationFailure(std::move(failure)) {}

private slots:
    void initTestCase() {
        QVERIFY2(isolationFailure.isEmpty(),
                 qPrintable(QStringLiteral("no private network: ") + isolationFailure));
        // Nothing but a loopback of our own: port 9100 of the machine is never touched.
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        QCOMPARE(interfaces.size(), 1);
        QVERIFY(interfaces.first().flags().testFlag(QNetworkInterface::IsLoopBack));
        QVERIFY(interfaces.first().flags().testFlag(QNetworkInterface::IsUp));
    }

    // The test build's variables are absent from the installed program's file, and present in the test
    // build's (so that the search would find them).
    void holdsNoSeam() {
        const QByteArray shipped = fileBytes(QStringLiteral(VELM_SHIPPED_PROGRAM));
        QVERIFY(!shipped.isEmpty());
        QVERIFY(!shipped.contains("VELM_TEST"));
        QVERIFY(fileBytes(QStringLiteral(VELM_TEST_PROGRAM)).contains("VELM_TEST_AGENT_BASE"));
    }

    void readsNoEnvironment() {
        AgentSim agent; // where the program must go
        QVERIFY(agent.listen(9100));
        AgentSim elsewhere; // where the variable points
        QVERIFY(elsewhere.listen(0));
        QTemporaryDir home; // the user: the single-instance channel is this home's alone
        QTemporaryDir shots;
        QVERIFY(home.isValid() && shots.isValid());

        const auto environment = [&](const QString& instance) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("HOME"), home.path());
            env.insert(QStringLiteral("VELM_TEST_AGENT_BASE"), elsewhere.baseUrl().toString());
            env.insert(QStringLiteral("VELM_TEST_INSTANCE"), instance);
            env.insert(QStringLiteral("VELM_TEST_SCREENSHOT_DIR"), shots.path());
            env.insert(QStringLiteral("VELM_TEST_QUIT_AFTER_PAINT"), QStringLiteral("1"));
            return env;
        };
        QProcess window;
        window.setProcessEnvironment(environment(QStringLiteral("first")));
        window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        window.start(QStringLiteral(VELM_SHIPPED_PROGRAM), {});
        QVERIFY(window.waitForStarted());
        const auto statusAsked = [&] {
            return agent.count(QStringLiteral("/__info")) >= 1 &&
                   agent.count(QStringLiteral("/__autostart")) >= 1;
        };
        TRY_VERIFY_WITH_TIMEOUT(statusAsked() || window.state() == QProcess::NotRunning, 20000);
        QVERIFY2(statusAsked(), "the program ended before it asked the agent anything");

        // A later launch of the same user, whatever its instance variable says, hands its link over to
        // the one window and ends.
        QProcess second;
        second.setProcessEnvironment(environment(QStringLiteral("second")));
        second.start(QStringLiteral(VELM_SHIPPED_PROGRAM), {QStringLiteral("velm-browser://printers")});
        QVERIFY(second.waitForStarted());
        TRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 15000);
        QCOMPARE(second.exitCode(), 0);
        TRY_VERIFY_WITH_TIMEOUT(agent.count(QStringLiteral("/available")) >= 1, 15000);

        QCOMPARE(elsewhere.requests().size(), 0);
        QCOMPARE(window.state(), QProcess::Running); // it did not end after its first frame
        QVERIFY(QDir(shots.path()).isEmpty());
        window.terminate();
        TRY_COMPARE_WITH_TIMEOUT(window.state(), QProcess::NotRunning, 10000);
    }
};

int main(int argc, char** argv) {
    // Before Qt starts any thread: a process with several threads cannot enter a user namespace.
    const std::string failure = enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    TestShipped test(QString::fromStdString(failure));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shipped.moc"
