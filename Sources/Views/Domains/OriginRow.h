#pragma once

// One row of the approved-sites list: the source badge, the origin with its approval time, and the
// Revoke button. The list makes the row once and binds it to one entry after another; the row shows
// the values it is given and reports a Revoke click, and the screen decides what Revoke does.

#include "Records.h"
#include "Style.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
namespace Tk {
class BusyButton;
class ElidedLabel;
class Pill;
} // namespace Tk

struct SourceBadge {
    QString text;
    Tk::Color color;
};

// Case-sensitive: only the four known sources get their own colour; anything else is gray.
SourceBadge sourceBadge(const QString& source);

// The approval time in the user's locale and time zone: abbreviated date and short time.
QString approvalTimeText(const QDateTime& when, const QLocale& locale = QLocale());

// The width of the badge column for a list of entries: 60 at least, wide enough for the longest
// source's badge up to a bound; a badge wider than its column is elided at its end.
int badgeColumnWidth(const QList<OriginEntry>& origins);

class OriginRow : public QWidget {
    Q_OBJECT
public:
    // What a row shows besides its entry.
    struct Context {
        std::optional<QString> revoking; // the origin whose revoke is in flight, if any
        int badgeColumn = 60;
        bool first = false; // the first row has no divider above it
    };

    explicit OriginRow(QWidget* parent = nullptr);
    void bind(const OriginEntry& entry, const Context& context);
    const OriginEntry& entry() const { return m_entry; }

signals:
    void revokeRequested(const OriginEntry& entry);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    OriginEntry m_entry;
    bool m_first = false;
    QWidget* m_badgeColumn;
    Tk::Pill* m_badge;
    Tk::ElidedLabel* m_origin;
    QLabel* m_added;
    Tk::BusyButton* m_revoke;
};
