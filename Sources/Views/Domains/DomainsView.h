#pragma once

// The "Approved sites" screen: the web origins the agent lets print, added by hand and revoked after
// a confirmation. Replies to add and revoke carry the agent's whole new list, which replaces ours.

#include "Records.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class OriginRow;

namespace Tk {
class BusyButton;
class ConfirmationDialog;
class FailureBox;
class GroupBox;
class LazyList;
class ProgressRow;
class ScreenHeader;
class StateStack;
} // namespace Tk

class DomainsView : public QWidget {
    Q_OBJECT
public:
    explicit DomainsView(QWidget* parent = nullptr);

    // None of them throws; each keeps its failure in the screen's state.
    QCoro::Task<> load();
    QCoro::Task<> addOrigin();
    QCoro::Task<> revoke(QString origin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildAddBar();
    void buildMainArea(Tk::StateStack* states);
    void askToRevoke(const OriginEntry& entry);
    void render();

    // Screen state.
    QList<OriginEntry> origins;
    std::optional<QString> loadError;
    bool loading = false;
    std::optional<QString> revoking;
    std::optional<OriginEntry> pendingRevoke;
    QString newOrigin;
    bool adding = false;
    std::optional<QString> addError;
    bool addFieldFocused = false;

    // Widgets.
    Tk::ScreenHeader* m_header;
    QLineEdit* m_field;
    Tk::BusyButton* m_addButton;
    QLabel* m_addError;
    Tk::StateStack* m_states;
    Tk::ProgressRow* m_loadingRow;
    Tk::FailureBox* m_errorBox;
    Tk::GroupBox* m_emptyBox;
    Tk::GroupBox* m_list;
    Tk::LazyList* m_rows;
    // What the list's rows are bound to: the list as last handed to it, and the revoke in flight.
    QList<OriginEntry> m_shownOrigins;
    std::optional<QString> m_shownRevoking;
    int m_badgeColumn = 0;
    QPointer<Tk::ConfirmationDialog> m_dialog;
};
