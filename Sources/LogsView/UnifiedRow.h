#pragma once

// The painted row of the Logs timeline: a ZPL packet row (blue) or an agent line row (green). One
// delegate paints every row, so a timeline of 1,500 entries replaced every 3 s costs no widgets.
// What must be selectable or clickable inside a row — an expanded packet's ZPL with its Copy ZPL
// button, the message of the selected agent row — is a widget the TimelineView lays over the rect
// this delegate computes for it. The delegate reads a row through the model's roles (the entry,
// whether it is expanded), draws its texts as RowTexts gives them, and reports a click on the chevron
// as a signal; it changes nothing itself.

#include "UnifiedLogEntry.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "NamedColor.h"

class UnifiedRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Space between two rows (the list's spacing), taken from the bottom of each row.
    static constexpr int rowGap = 4;
    // Lines of an agent message a row shows.
    static constexpr int maxMessageLines = 3;

    struct Geometry {
        QRect background;
        // ZPL row
        QRect time, pill, src, uid, bytes, errorPill, chevron, origin, block, errorText;
        // agent row
        QRect message;
    };

    explicit UnifiedRow(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // A tooltip holds, whole, the texts the row shows cut short.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The row whose message a widget lies over (the selectable message of the current agent row): its
    // message is left unpainted. An invalid index for none.
    void setCoveredMessage(const QModelIndex& index) { m_coveredMessage = index; }

    // Where each element of a row lies in `rect` (the row's visual rect).
    Geometry geometry(const UnifiedLogEntry& entry, bool expanded, const QRect& rect) const;
    int rowHeight(const UnifiedLogEntry& entry, bool expanded, int width) const;

    // Fonts shared with the overlays, so that the painted and the selectable text look the same.
    const QFont& monoCaption() const { return m_monoCaption; }
    const QFont& monoCallout() const { return m_monoCallout; }
    const QFont& caption() const { return m_caption; }
    const QFont& caption2() const { return m_caption2; }
    // Height of the expanded block's line with "Truncated to 16 KB" and "Copy ZPL".
    static int blockHeaderHeight();

signals:
    // The chevron of a ZPL row was clicked: the row asks to be shown expanded or collapsed.
    void expandRequested(const QModelIndex& index, bool expanded);

private:
    void zplRow(QPainter* p, const QStyleOptionViewItem& option, const UnifiedLogEntry& entry,
                bool expanded) const;
    void agentRow(QPainter* p, const QStyleOptionViewItem& option, const UnifiedLogEntry& entry) const;
    const QPixmap& pill(const QString& text, Tk::Color color, qreal dpr) const;
    const QIcon& chevron(bool up, const QColor& tint) const;
    void rowBackground(QPainter* p, const QRect& rect, const QColor& color, QStyle::State state) const;

    // Lines the message takes at this width, counted up to one more than a row shows.
    int messageLines(const QString& message, int width) const;
    int messageWidth(const QRect& rect) const;
    int errorHeight(const QString& error, int width) const;
    int zplBlockHeight(const QString& zpl, int width) const;
    void drawMessage(QPainter* p, const QRect& r, const QString& message) const;

    QFont m_monoCaption, m_monoCallout, m_caption, m_caption2;
    struct Metrics {
        int monoCaptionHeight = 0, monoCaptionAscent = 0, calloutHeight = 0, calloutAscent = 0,
            captionHeight = 0;
        int pillHeight = 0, pillAscent = 0, timeWidth = 0, agentPillWidth = 0, zplPillWidth = 0,
            errorPillWidth = 0;
        int zplLineHeight = 0;
    } m_metrics;
    mutable QHash<QString, QPixmap> m_pills;
    mutable QIcon m_chevronUp, m_chevronDown;
    mutable QColor m_chevronTint;
    mutable QHash<QString, int> m_advances; // natural width of one-line messages
    QPersistentModelIndex m_coveredMessage;
};
