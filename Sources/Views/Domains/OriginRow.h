#pragma once

// One row of the approved-sites list: the source badge, the origin with its approval time, and the
// Revoke button. The row only shows; the screen decides what Revoke does.

#include "Records.h"
#include "Style.h"

#include <QLabel>
#include <QString>
#include <QWidget>

namespace Tk {
class BusyButton;
}

struct SourceBadge {
    QString text;
    Tk::Color color;
};

// Case-sensitive: only the four known sources get their own colour; anything else is gray.
SourceBadge sourceBadge(const QString& source);

// The approval time in the user's locale and time zone: abbreviated date and short time.
QString approvalTimeText(const QDateTime& when, const QLocale& locale = QLocale());

class OriginRow : public QWidget {
    Q_OBJECT
public:
    explicit OriginRow(const OriginEntry& entry, QWidget* parent = nullptr);

    const OriginEntry& entry() const { return m_entry; }
    // `revoking` is the origin whose revoke is in flight, if any.
    void setRevoking(const std::optional<QString>& revoking);

signals:
    void revokeRequested(const OriginEntry& entry);

private:
    OriginEntry m_entry;
    Tk::BusyButton* m_revoke;
};
