#pragma once

// Keeps the window single: the first launch listens on a per-user local socket; a later launch hands
// its link (or an empty line, to bring the window forward) to it and exits.

#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;

class DeepLinkChannel : public QObject {
    Q_OBJECT
public:
    // `instanceSuffix` separates test instances from the user's own; empty in normal use.
    explicit DeepLinkChannel(const QString& instanceSuffix = QString(), QObject* parent = nullptr);

    static QString serverName(const QString& instanceSuffix);
    QString serverName() const { return serverName(m_suffix); }

    // Hands `url` (may be empty) to a running instance; false when none answers.
    bool sendToRunning(const QUrl& url, int timeoutMs = 1500) const;
    // Starts listening for later launches; false when the name cannot be taken.
    bool listen();

signals:
    void urlReceived(const QUrl& url); // empty when a later launch carried no link
    void activationRequested();

private:
    void readClient(class QLocalSocket* socket);

    QString m_suffix;
    QLocalServer* m_server = nullptr;
};
