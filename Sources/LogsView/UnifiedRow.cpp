/*
 * Paints every timeline row from the entry LogsModel::entryAt finds for its index, and measures it
 * with the same constants: rowHeight gives sizeHint its height, and geometry places each element
 * so that paint, editorEvent and helpEvent all work on the rects that were drawn. Font metrics are
 * taken once in the constructor. Pill pixmaps, chevron icons and the widths of one-line messages
 * are cached in mutable members that the const paint path fills on first use. An expanded packet's
 * height comes from a character count in a monospaced font rather than from a text layout, which
 * keeps the cost low across many rows.
 */
#include "UnifiedRow.h"

#include "LogsModel.h"
#include "RowTexts.h"
#include "Style.h"
#include "Symbols.h"
#include "TextLabels.h"
#include "Widgets.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>

#include <QtMath>

#include <algorithm>

namespace {

// Paddings and gaps in pixels. rowHeight and geometry must use the same values, or a painted row
// would overrun or fall short of the height sizeHint gave it.
constexpr int zplPadX = 12, zplPadY = 10, agentPadY = 8, spacing = 8, stackSpacing = 4;
constexpr int chevronSize = 14;
// These bound the ZPL text area whose height zplBlockHeight computes. zplTextPadding matches the
// document margin ZplBlock sets on its text.
constexpr int scrollMin = 80, scrollMax = 240, zplTextPadding = 8;

// A one-line text as a rect of its width shows it.
QString elided(const QString& text, const QFont& font, const QRect& r) {
    // The limit is the rect's width plus one pixel, so a text whose advance reaches that limit
    // stays whole.
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width() + 1);
}

// Scales the colour's own alpha instead of replacing it, so an already translucent colour stays
// proportionally lighter.
QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

} // namespace

UnifiedRow::UnifiedRow(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_monoCaption(Tk::font(Tk::TextStyle::Caption, Tk::Weight::Regular, true))
    , m_monoCallout(Tk::font(Tk::TextStyle::Callout, Tk::Weight::Regular, true))
    , m_caption(Tk::font(Tk::TextStyle::Caption))
    , m_caption2(Tk::font(Tk::TextStyle::Caption2)) {
    // Every row's height comes from these; measuring once keeps a layout of 1,500 rows cheap.
    const QFontMetrics mono(m_monoCaption), callout(m_monoCallout), caption(m_caption);
    // The pill font is measured here but not kept, because pill() draws the pills with its own
    // widget.
    const QFontMetrics pillFont(Tk::font(Tk::TextStyle::Caption2, Tk::Weight::Semibold));
    m_metrics.monoCaptionHeight = mono.height();
    m_metrics.monoCaptionAscent = mono.ascent();
    m_metrics.calloutHeight = callout.height();
    m_metrics.calloutAscent = callout.ascent();
    m_metrics.captionHeight = caption.height();
    // The +4 matches the 2-pixel top and bottom margins that pill() gives its widget and the
    // height it resizes it to.
    m_metrics.pillHeight = pillFont.height() + 4;
    m_metrics.pillAscent = pillFont.ascent();
    // The time column is as wide as an eight-character HH:MM:SS sample in the monospaced caption
    // font.
    m_metrics.timeWidth = mono.horizontalAdvance(QStringLiteral("00:00:00"));
    // Widths are read from real pill pixmaps at a device ratio of 1. Because pill() tags each
    // pixmap with its ratio, these logical widths hold at any ratio paint later asks for.
    m_metrics.agentPillWidth = pill(QStringLiteral("AGENT"), Tk::Color::Green, 1.0).width();
    m_metrics.zplPillWidth = pill(QStringLiteral("ZPL"), Tk::Color::Blue, 1.0).width();
    m_metrics.errorPillWidth = pill(QStringLiteral("Error"), Tk::Color::Red, 1.0).width();
    // A ZPL header line is as tall as its tallest element: the text, a pill or the chevron.
    m_metrics.zplLineHeight = std::max({m_metrics.monoCaptionHeight, m_metrics.pillHeight, chevronSize});
}

int UnifiedRow::blockHeaderHeight() {
    // Measured once, from a probe button set up like ZplBlock's Copy ZPL button. ZplBlock fixes
    // its button to this height, so the header the painter reserves and the widget's header agree.
    // The first call builds a widget, so it must come after the application object exists.
    static const int height = [] {
        QToolButton probe;
        probe.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        probe.setAutoRaise(true);
        probe.setText(QStringLiteral("Copy ZPL"));
        probe.setFont(Tk::font(Tk::TextStyle::Caption));
        return probe.sizeHint().height();
    }();
    return height;
}

const QPixmap& UnifiedRow::pill(const QString& text, Tk::Color color, qreal dpr) const {
    // The key joins text, device pixel ratio and the colour's ARGB name. A change of screen scale
    // or of theme colour therefore draws a new pixmap rather than reusing one with the wrong look.
    const QString key = text + u'|' + QString::number(dpr) + u'|' + Tk::color(color).name(QColor::HexArgb);
    auto it = m_pills.find(key);
    if (it == m_pills.end()) {
        // The toolkit's pill, drawn once into a pixmap and reused by every row.
        Tk::Pill widget(text, Tk::color(color));
        widget.setFont(Tk::font(Tk::TextStyle::Caption2, Tk::Weight::Semibold));
        widget.setContentsMargins(6, 2, 6, 2);
        widget.setFillOpacity(0.18);
        widget.resize(widget.sizeHint().width(), QFontMetrics(widget.font()).height() + 4);
        // The pixmap has dpr times the widget's pixels and is tagged with dpr, so it draws at the
        // widget's logical size with device-pixel sharpness.
        QPixmap pm(widget.size() * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        // Only DrawChildren is passed, without DrawWindowBackground, so the transparent fill stays
        // visible around the rounded pill.
        widget.render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
        it = m_pills.insert(key, pm);
    }
    return *it;
}

const QIcon& UnifiedRow::chevron(bool up, const QColor& tint) const {
    // Both icons share one cached tint. A request with a new tint drops both, records the tint and
    // rebuilds only the icon asked for; the other one is rebuilt with the new tint on its next
    // use.
    QIcon& icon = up ? m_chevronUp : m_chevronDown;
    if (icon.isNull() || m_chevronTint != tint) {
        if (m_chevronTint != tint) {
            m_chevronUp = QIcon();
            m_chevronDown = QIcon();
            m_chevronTint = tint;
        }
        icon = Tk::symbol(up ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), tint);
    }
    return icon;
}

void UnifiedRow::rowBackground(QPainter* p, const QRect& rect, const QColor& color,
                               QStyle::State state) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    // The fill is faint: 4% of the colour's alpha, or 12% on a selected row.
    p->setBrush(withAlpha(color, state & QStyle::State_Selected ? 0.12 : 0.04));
    p->drawRoundedRect(QRectF(rect), 8, 8);
    // The current row of a list the keyboard reached is ringed, selected or not; a click shows none.
    if (state & QStyle::State_HasFocus && state & QStyle::State_KeyboardFocusChange) {
        p->setPen(QPen(Tk::color(Tk::Color::Accent), 2));
        p->setBrush(Qt::NoBrush);
        // Inset by one pixel with a radius one smaller, so the 2-pixel ring lies inside the fill's
        // rounded edge.
        p->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 7, 7);
        p->setPen(Qt::NoPen);
    }
    // Clipping to the row's rounded rect trims the 3-pixel left stripe drawn below to the row's
    // 8-pixel corners.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect), 8, 8);
    p->setClipPath(clip);
    p->setBrush(withAlpha(color, 0.6));
    p->drawRoundedRect(QRectF(rect.left(), rect.top(), 3, rect.height()), 1.5, 1.5);
    p->restore();
}

int UnifiedRow::messageWidth(const QRect& rect) const {
    // This must equal the width geometry gives g.message on an agent row: the padding on both
    // sides, the time, the pill and two gaps are taken away. It never drops below 40, so a very
    // narrow view still lays text out.
    return qMax(40,
                rect.width() - 2 * zplPadX - m_metrics.timeWidth - m_metrics.agentPillWidth - 2 * spacing);
}

int UnifiedRow::messageLines(const QString& message, int width) const {
    // One line more than a row shows tells whether the message is cut.
    if (!message.contains(u'\n')) {
        // A message without a newline whose natural width fits is one line, and no layout is built
        // for it. Widths are cached by text, and the whole cache is cleared once it grows past
        // 8192 entries.
        auto it = m_advances.constFind(message);
        if (it == m_advances.constEnd()) {
            if (m_advances.size() > 8192)
                m_advances.clear();
            it = m_advances.insert(message, QFontMetrics(m_monoCallout).horizontalAdvance(message));
        }
        if (*it <= width)
            return 1;
    }
    // Otherwise the message is laid out with the same wrapping drawMessage uses, stopping after
    // maxMessageLines + 1 lines. A result of 4 therefore means the message is cut.
    QTextLayout layout(message, m_monoCallout);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (lines <= maxMessageLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    // The result is always at least one line, whatever the layout produced.
    return qMax(1, lines);
}

int UnifiedRow::errorHeight(const QString& error, int width) const {
    // Wraps anywhere in the caption font within an effectively unbounded height, with the same
    // wrap flag paint uses for the error text.
    return QFontMetrics(m_caption)
        .boundingRect(QRect(0, 0, width, 100000), Qt::TextWrapAnywhere, error)
        .height();
}

int UnifiedRow::zplBlockHeight(const QString& zpl, int width) const {
    // The ZPL wraps anywhere in a monospaced font, so its line count follows from the characters.
    const QFontMetrics fm(m_monoCaption);
    // Example: a width of 400 with an 'M' advance of 7 gives (400 − 16 − 4) / 7 = 54 characters
    // per line. A 120-character line then takes (120 + 53) / 54 = 3 lines.
    const int perLine = qMax(1, (width - 2 * zplTextPadding - 4) / qMax(1, fm.horizontalAdvance(u'M')));
    // The text area's lines are its font's height rounded up.
    const int lineHeight = qCeil(QFontMetricsF(m_monoCaption).height());
    qint64 lines = 0;
    // Empty lines are kept by tokenize, and each counts as one line. The count is a qint64 and
    // stops once it passes scrollMax, so a huge packet neither overflows nor is scanned to its
    // end.
    for (QStringView line : QStringView(zpl).tokenize(u'\n')) {
        lines += qMax<qint64>(1, (line.size() + perLine - 1) / perLine);
        if (lines * lineHeight > scrollMax)
            break;
    }
    // One line of slack: the text area scrolls by whole lines and shows a scroll bar for any overflow.
    const int textHeight = int(qMin<qint64>((lines + 1) * lineHeight, scrollMax)) + 2 * zplTextPadding;
    // Example: 3 lines of height 14 give 4 × 14 + 16 = 72, which is raised to scrollMin 80. Any
    // text is capped at 240, and the header and stackSpacing are added on top.
    return blockHeaderHeight() + stackSpacing + qBound(scrollMin, textHeight, scrollMax);
}

int UnifiedRow::rowHeight(const UnifiedLogEntry& entry, bool expanded, int width) const {
    if (!entry.isZpl()) {
        // An agent row shows at most three message lines, or the pill's height if that is taller.
        // Example: a callout height of 16 and a five-line message give 3 × 16 + 2 × 8 + 4 = 68.
        const int lines = qMin(maxMessageLines,
                               messageLines(RowTexts(entry).message(), messageWidth(QRect(0, 0, width, 0))));
        const int content = qMax(lines * m_metrics.calloutHeight, m_metrics.pillHeight);
        return agentPadY * 2 + content + rowGap;
    }
    const ZplLogEntry& z = entry.zplRecord();
    const int inner = width - 2 * zplPadX;
    // A ZPL row stacks the header line, then the origin, the expanded block and the error text,
    // each with stackSpacing before it. This is the same order and the same conditions geometry
    // uses to place them.
    int height = zplPadY * 2 + m_metrics.zplLineHeight;
    if (z.origin && !z.origin->isEmpty())
        height += stackSpacing + m_metrics.captionHeight;
    if (expanded)
        height += stackSpacing + zplBlockHeight(RowTexts(entry).zpl(), inner);
    if (z.error && !z.error->isEmpty())
        height += stackSpacing + errorHeight(RowTexts(entry).error(), inner);
    return height + rowGap;
}

QSize UnifiedRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(index);
    if (!entry)
        return {};
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The viewport's width is used when the delegate paints for a view, so heights follow the
    // visible width. An index without an entry gets an empty size.
    const int width = view ? view->viewport()->width() : option.rect.width();
    return {width, rowHeight(*entry, index.data(LogsModel::ExpandedRole).toBool(), width)};
}

UnifiedRow::Geometry UnifiedRow::geometry(const UnifiedLogEntry& entry, bool expanded,
                                          const QRect& rect) const {
    Geometry g;
    // The background leaves rowGap free at the bottom. right is one pixel past the last usable
    // column.
    g.background = rect.adjusted(0, 0, 0, -rowGap);
    const int left = g.background.left() + zplPadX, right = g.background.right() - zplPadX + 1;
    const QFontMetrics mono(m_monoCaption), cap(m_caption), cap2(m_caption2);
    if (!entry.isZpl()) {
        const int top = g.background.top() + agentPadY;
        const int baseline = top + m_metrics.calloutAscent;
        g.time = QRect(left, baseline - m_metrics.monoCaptionAscent, m_metrics.timeWidth,
                       m_metrics.monoCaptionHeight);
        // The pill widget has a 2-pixel top margin, so placing its top at baseline − 2 −
        // pillAscent puts its text on the message's first baseline, as the time's text is.
        const int pillTop = baseline - 2 - m_metrics.pillAscent;
        g.pill = QRect(g.time.right() + 1 + spacing, pillTop, m_metrics.agentPillWidth, m_metrics.pillHeight);
        g.message = QRect(g.pill.right() + 1 + spacing, top, 0, 0);
        g.message.setRight(right - 1);
        g.message.setBottom(g.background.bottom() - agentPadY);
        return g;
    }
    const ZplLogEntry& z = entry.zplRecord();
    const RowTexts texts(entry);
    int y = g.background.top() + zplPadY;
    const int lineH = m_metrics.zplLineHeight;
    // Centres an element of height h on the header line at the current y. y is captured by
    // reference.
    auto centred = [&](int x, int w, int h) { return QRect(x, y + (lineH - h) / 2, w, h); };
    // An unreadable `ts` is shown as received, within a bounded width.
    g.time = centred(left, qMin(200, mono.horizontalAdvance(texts.time())), mono.height());
    g.pill = centred(g.time.right() + 1 + spacing, m_metrics.zplPillWidth, m_metrics.pillHeight);
    g.src = centred(g.pill.right() + 1 + spacing, qMin(200, cap2.horizontalAdvance(texts.source())),
                    cap2.height());
    // The header fills from both ends: time, pill and source from the left; chevron, error pill
    // and byte count from the right. The uid takes the space between them, down to zero width.
    g.chevron = centred(right - chevronSize, chevronSize, chevronSize);
    int trailing = g.chevron.left() - spacing;
    // The error pill appears whenever an error value is present, even an empty one. The error text
    // below needs a non-empty value.
    if (z.error) {
        const int w = m_metrics.errorPillWidth;
        g.errorPill = centred(trailing - w, w, m_metrics.pillHeight);
        trailing = g.errorPill.left() - spacing;
    }
    const int bytesWidth = cap.horizontalAdvance(texts.bytes());
    g.bytes = centred(trailing - bytesWidth, bytesWidth, cap.height());
    const int uidLeft = g.src.right() + 1 + spacing;
    g.uid = centred(uidLeft, qMax(0, g.bytes.left() - spacing - uidLeft), mono.height());
    y += lineH;
    const int inner = right - left;
    if (z.origin && !z.origin->isEmpty()) {
        g.origin = QRect(left, y + stackSpacing, inner, cap.height());
        y = g.origin.bottom() + 1;
    }
    if (expanded) {
        // TimelineView lays a ZplBlock over this rect. inner here equals width − 2 × zplPadX in
        // rowHeight, so the block fits the height sizeHint reserved.
        g.block = QRect(left, y + stackSpacing, inner, zplBlockHeight(texts.zpl(), inner));
        y = g.block.bottom() + 1;
    }
    if (z.error && !z.error->isEmpty())
        g.errorText = QRect(left, y + stackSpacing, inner, errorHeight(texts.error(), inner));
    return g;
}

void UnifiedRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(index);
    if (!entry)
        return;
    p->save();
    if (entry->isZpl())
        zplRow(p, option, *entry, index.data(LogsModel::ExpandedRole).toBool());
    else if (m_coveredMessage != index)
        agentRow(p, option, *entry);
    else // the selectable message lies over the row: paint the rest of it
        agentRow(p, option, UnifiedLogEntry::agent(entry->msecs(), QString(), QString()));
    p->restore();
}

void UnifiedRow::zplRow(QPainter* p, const QStyleOptionViewItem& option, const UnifiedLogEntry& entry,
                        bool expanded) const {
    const ZplLogEntry& z = entry.zplRecord();
    const RowTexts texts(entry);
    const Geometry g = geometry(entry, expanded, option.rect);
    // Pills are fetched at the painter's device ratio so they stay sharp on high-density screens.
    const qreal dpr = p->device()->devicePixelRatioF();
    rowBackground(p, g.background, Tk::color(Tk::Color::Blue), option.state);
    const QColor secondary = Tk::color(Tk::Color::Secondary), primary = Tk::color(Tk::Color::Primary);
    auto text = [&](const QRect& r, const QFont& f, const QColor& c, const QString& s) {
        p->setFont(f);
        p->setPen(c);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, elided(s, f, r));
    };
    text(g.time, m_monoCaption, secondary, texts.time());
    p->drawPixmap(g.pill.topLeft(), pill(QStringLiteral("ZPL"), Tk::Color::Blue, dpr));
    text(g.src, m_caption2, secondary, texts.source());
    text(g.uid, m_monoCaption, primary, texts.uid());
    text(g.bytes, m_caption, secondary, texts.bytes());
    if (z.error)
        p->drawPixmap(g.errorPill.topLeft(), pill(QStringLiteral("Error"), Tk::Color::Red, dpr));
    // Inset by one pixel on each side, the icon paints at 12 pixels inside its 14-pixel box.
    chevron(expanded, secondary).paint(p, g.chevron.adjusted(1, 1, -1, -1));
    if (g.origin.isValid())
        text(g.origin, m_caption, secondary, texts.origin());
    if (g.errorText.isValid()) {
        p->setFont(m_caption);
        p->setPen(Tk::color(Tk::Color::Red));
        p->drawText(g.errorText, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, texts.error());
    }
    if (g.block.isValid()) {
        // Only the backdrop of the text area is painted here. The header and the ZPL text are the
        // ZplBlock widget laid over this rect.
        const QRect scroll = g.block.adjusted(0, blockHeaderHeight() + stackSpacing, 0, 0);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0, 0, 0, 15));
        p->drawRoundedRect(QRectF(scroll), 6, 6);
    }
}

void UnifiedRow::drawMessage(QPainter* p, const QRect& r, const QString& message) const {
    QTextLayout layout(message, m_monoCallout);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    qreal y = 0;
    bool more = false;
    // At most maxMessageLines lines get a width. One more line is created only to learn whether
    // text remains.
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (lines.size() == maxMessageLines) {
            more = true;
            break;
        }
        line.setLineWidth(r.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines.append(line);
    }
    layout.endLayout();
    p->setFont(m_monoCallout);
    p->setPen(Tk::color(Tk::Color::Primary));
    for (int i = 0; i < lines.size(); ++i) {
        if (more && i == lines.size() - 1) {
            // The third line ends in an ellipsis when the message goes on.
            QString rest = message.mid(lines[i].textStart());
            rest.replace(u'\n', u' ');
            const QString elided = QFontMetrics(m_monoCallout).elidedText(rest, Qt::ElideRight, r.width());
            // Drawn at the laid-out line's baseline (r.top plus the line's y plus its ascent), so
            // it lines up with the lines above it.
            p->drawText(QPointF(r.left(), r.top() + lines[i].y() + lines[i].ascent()), elided);
        } else {
            lines[i].draw(p, r.topLeft());
        }
    }
}

void UnifiedRow::agentRow(QPainter* p, const QStyleOptionViewItem& option,
                          const UnifiedLogEntry& entry) const {
    const Geometry g = geometry(entry, false, option.rect);
    rowBackground(p, g.background, Tk::color(Tk::Color::Green), option.state);
    p->setFont(m_monoCaption);
    p->setPen(Tk::color(Tk::Color::Secondary));
    // The time is formatted from the entry's msecs, not taken from RowTexts.
    p->drawText(g.time, Qt::AlignLeft | Qt::AlignVCenter, EntryTime::timeOnly(entry.msecs()));
    p->drawPixmap(g.pill.topLeft(),
                  pill(QStringLiteral("AGENT"), Tk::Color::Green, p->device()->devicePixelRatioF()));
    if (!entry.agentLine().message.isEmpty())
        drawMessage(p, g.message, RowTexts(entry).message());
}

bool UnifiedRow::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress &&
        event->type() != QEvent::MouseButtonDblClick)
        return false;
    const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(index);
    if (!entry || !entry->isZpl())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool expanded = index.data(LogsModel::ExpandedRole).toBool();
    const Geometry g = geometry(*entry, expanded, option.rect);
    // Press, release and double-click of the left button within the chevron enlarged by 4 pixels
    // on each side (14 becomes 22) are all consumed. Only the release emits, and it asks for the
    // opposite of the current state.
    if (mouse->button() != Qt::LeftButton ||
        !g.chevron.adjusted(-4, -4, 4, 4).contains(mouse->position().toPoint()))
        return false;
    if (event->type() == QEvent::MouseButtonRelease)
        emit expandRequested(index, !expanded);
    return true; // the chevron is a button: no selection change on it
}

bool UnifiedRow::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                           const QModelIndex& index) {
    const std::optional<UnifiedLogEntry> entry = LogsModel::entryAt(index);
    if (event->type() != QEvent::ToolTip || !entry || !view)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The row offers whole each text it shows cut short.
    const RowTexts texts(*entry);
    QStringList whole;
    if (entry->isZpl()) {
        // Each header text is checked against the rect geometry gives it. A rect that is not laid
        // out, such as the origin's when there is no origin, is invalid and skipped.
        const Geometry g = geometry(*entry, index.data(LogsModel::ExpandedRole).toBool(), option.rect);
        const auto addIfCut = [&](const QString& text, const QFont& font, const QRect& r) {
            if (r.isValid() && elided(text, font, r) != text)
                whole << text;
        };
        addIfCut(texts.time(), m_monoCaption, g.time);
        addIfCut(texts.source(), m_caption2, g.src);
        addIfCut(texts.uid(), m_monoCaption, g.uid);
        addIfCut(texts.origin(), m_caption, g.origin);
    } else if (messageLines(texts.message(), messageWidth(option.rect)) > maxMessageLines) {
        whole << texts.message();
    }
    return Tk::wholeTextsTip(view->viewport(), event, whole);
}
