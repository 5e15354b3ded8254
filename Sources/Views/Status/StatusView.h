#pragma once

// The Status screen: whether the agent answers, its version and listeners, the start-at-login switch,
// and the computer's identity as the agent reports it.

#include "Records.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QVBoxLayout;
namespace Tk {
class DisclosureGroup;
class FailureBox;
class ProgressRow;
class SelectableLine;
class Spinner;
class StateStack;
class Switch;
} // namespace Tk

class StatusView : public QWidget {
    Q_OBJECT
public:
    explicit StatusView(QWidget* parent = nullptr);

    // Reads identity and start-at-login state in parallel; applies identity first. Never throws.
    QCoro::Task<> load();
    // Sends the wanted start-at-login position. Never throws.
    QCoro::Task<> toggleAutostart(bool enabled);

    // The state, readable by tests.
    const std::optional<InfoResponse>& info() const { return m_info; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    const QString& autostart() const { return m_autostart; }
    bool autostartToggling() const { return m_autostartToggling; }
    bool moreDetails() const { return m_moreDetails; }

private:
    QWidget* autostartSection();
    QWidget* agentSection();
    QWidget* connectionSection();
    QWidget* identityRows();
    Tk::SelectableLine* row(QGridLayout* grid, const QString& label, const QString& value, bool mono,
                            const QString& objectName);
    Tk::FailureBox* errorBox();
    void render();

    std::optional<InfoResponse> m_info;
    std::optional<QString> m_loadError;
    QString m_autostart;
    bool m_autostartToggling = false;
    bool m_moreDetails = false;

    QLabel* m_autostartCaption = nullptr;
    Tk::Switch* m_switch = nullptr;
    Tk::Spinner* m_spinner = nullptr;
    Tk::SelectableLine* m_version = nullptr;
    QLabel* m_connectionText = nullptr;
    QLabel* m_connectionIcon = nullptr;
    Tk::DisclosureGroup* m_details = nullptr;
    QWidget* m_identity = nullptr;
    Tk::SelectableLine* m_hostname = nullptr;
    Tk::SelectableLine* m_os = nullptr;
    Tk::SelectableLine* m_chip = nullptr;
    Tk::SelectableLine* m_machineId = nullptr;
    Tk::StateStack* m_states = nullptr;
    Tk::FailureBox* m_errorGroup = nullptr;
    Tk::ProgressRow* m_connecting = nullptr;
};
