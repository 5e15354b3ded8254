/*
 * Builds the application object, then tries to hand any deep link from the arguments to an
 * instance already running and exits if one answers. Otherwise it builds the window, routes later
 * launches' links and activation requests to it, listens for them, opens the link first, and runs
 * the event loop.
 */
#include "Program.h"

#include "DeepLinkChannel.h"
#include "VelmoraBrowserAgentUIApp.h"

#include <QApplication>
#include <QMainWindow>

namespace {

// Returns the first argument after the program name that parses as a URL with a scheme.
QUrl linkFromArguments(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QUrl url(args.at(i));
        if (url.isValid() && !url.scheme().isEmpty())
            return url;
    }
    // An empty URL still reaches a running instance, which then only raises its window.
    return QUrl();
}

} // namespace

int runProgram(int argc, char** argv, const ProgramSeams& seams) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-browser"));
    QApplication::setApplicationVersion(QStringLiteral(VELM_UI_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("velmora-browser"));
    if (seams.started)
        seams.started();

    const QUrl link = linkFromArguments(QApplication::arguments());
    DeepLinkChannel channel(seams.instance);
    if (channel.sendToRunning(link))
        return 0;

    VelmoraBrowserAgentUIApp app;
    // Connected before listen(), so that no message from a later launch arrives without a handler.
    QObject::connect(&channel, &DeepLinkChannel::urlReceived, &app, &VelmoraBrowserAgentUIApp::openUrl);
    QObject::connect(&channel, &DeepLinkChannel::activationRequested, &app,
                     &VelmoraBrowserAgentUIApp::raiseWindow);
    channel.listen();

    // The link's section is the first screen built: no other section starts loading before it.
    if (link.isValid())
        app.openUrl(link);
    QMainWindow* window = app.window();
    if (seams.windowBuilt)
        seams.windowBuilt(app);
    window->show();
    return QApplication::exec();
}
