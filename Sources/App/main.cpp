// The program entry: one window per user; a later launch hands its deep link to that window.

#include "AgentClient.h"
#include "DeepLinkChannel.h"
#include "FirstPaint.h"
#include "SectionShots.h"
#include "VelmoraBrowserAgentUIApp.h"

#include <QApplication>
#include <QMainWindow>

namespace {

QUrl linkFromArguments(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QUrl url(args.at(i));
        if (url.isValid() && !url.scheme().isEmpty())
            return url;
    }
    return QUrl();
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-browser"));
    QApplication::setApplicationVersion(QStringLiteral(VELM_UI_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("velmora-browser"));

    // Test-only seams, used by the automated tests and never by users:
    //   VELM_TEST_AGENT_BASE  the stand-in agent's base URL instead of the real agent's address (only
    //                         one on this computer: the requests carry the token);
    //   VELM_TEST_INSTANCE    a suffix of the local server name, so that a test's window is its own;
    //   VELM_TEST_SCREENSHOT_DIR  a folder where the window is saved as <section>.png once each section
    //                         shown has loaded;
    //   VELM_TEST_QUIT_AFTER_PAINT  the program ends once the window's first frame is painted (start-up
    //   timing).
    const QString testBase = qEnvironmentVariable("VELM_TEST_AGENT_BASE");
    if (!testBase.isEmpty())
        AgentClient::useTestBase(testBase);
    const QString screenshotDir = qEnvironmentVariable("VELM_TEST_SCREENSHOT_DIR");

    const QUrl link = linkFromArguments(QApplication::arguments());
    DeepLinkChannel channel(qEnvironmentVariable("VELM_TEST_INSTANCE"));
    if (channel.sendToRunning(link))
        return 0;

    VelmoraBrowserAgentUIApp app;
    QObject::connect(&channel, &DeepLinkChannel::urlReceived, &app, &VelmoraBrowserAgentUIApp::openUrl);
    QObject::connect(&channel, &DeepLinkChannel::activationRequested, &app,
                     &VelmoraBrowserAgentUIApp::raiseWindow);
    channel.listen();

    // The link's section is the first screen built: no other section starts loading before it.
    if (link.isValid())
        app.openUrl(link);
    QMainWindow* window = app.window();
    if (!screenshotDir.isEmpty())
        new SectionShots(app, screenshotDir); // owned by the window
    if (qEnvironmentVariableIsSet("VELM_TEST_QUIT_AFTER_PAINT"))
        quitAfterFirstPaint(window);
    window->show();
    return QApplication::exec();
}
