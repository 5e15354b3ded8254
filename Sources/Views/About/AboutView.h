#pragma once

// The About screen: what the product is, the versions of the agent and of this window, the host the
// agent runs on, and the project's links. It reads the agent's identity once and changes nothing.

#include "Records.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QLayout;

class AboutView : public QWidget {
    Q_OBJECT
public:
    explicit AboutView(QWidget* parent = nullptr);

    // Never throws; a failure leaves the placeholders in place and shows nothing.
    QCoro::Task<> load();

    static QString downloadsUrl();
    static QString protocolUrl();

private:
    QWidget* appBlock();
    QWidget* versionBlock();
    QWidget* projectBlock();
    QWidget* projectRow(const QString& title, const QString& subtitle, const QString& url);
    void render();

    std::optional<InfoResponse> info;

    QLabel* m_agentValue = nullptr;
    QLabel* m_uiValue = nullptr;
    QLabel* m_hostValue = nullptr;
};
