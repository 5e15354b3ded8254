/*
 * Takes a base URL for the agent client only if it is a plain http or https address on a loopback
 * host, with no user, path, query or fragment. Anything else is refused with a warning.
 */
#include "TestAgentBase.h"

#include "AgentClient.h"

#include <QHostAddress>
#include <QUrl>

bool useTestAgentBase(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString host = url.host();
    const bool loopback =
        host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
    const bool plain =
        url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
        url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/")) &&
        !url.hasQuery() && !url.hasFragment();
    if (!plain || !loopback) {
        // The address is left out on purpose: whatever it holds is not printed back.
        qWarning("VELM_TEST_AGENT_BASE ignored: the stand-in agent must be an http address on this "
                 "computer (127.0.0.0/8, ::1 or localhost)");
        return false;
    }
    QUrl base = url;
    // A base written with a trailing slash has it cleared here, because buildUrl appends each
    // request's path to the base's path.
    base.setPath(QString());
    AgentClient::setBaseForTesting(base);
    return true;
}
