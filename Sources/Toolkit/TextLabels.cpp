/*
 * Implements the two labels declared in TextLabels.h. ElidedLabel measures its one-line text in
 * fractional pixels and elides it only when it is wider than the text rect. WrapLabel builds one
 * cached QTextLayout, rebuilt when the text, font or width changes, and sizeHint, heightForWidth,
 * painting and hit-testing all read from it. Both labels send tooltip requests through
 * wholeTextsTip, which shows the whole text only while the drawn text is cut. WrapLabel keeps its
 * selection as two offsets into the shownText() form of the text, together with the text the
 * selection was made in, so setting a new text drops the selection without any explicit reset.
 */
#include "TextLabels.h"

#include "AgentText.h"
#include "Seams.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QToolTip>

#include <cmath>

namespace Tk {

namespace {

// A label without a tooltip of its own answers a tooltip request with its whole text while what it
// draws is cut short, and with none otherwise. Whether the request was of that kind.
bool wholeTextTip(QLabel* label, QEvent* e, bool cut) {
    // A tooltip set on the label takes precedence: returning false lets QLabel::event show it.
    if (!label->toolTip().isEmpty())
        return false;
    // When the text is not cut, an empty list hides any tooltip still showing from an earlier, cut
    // state. Non-tooltip events pass through as false, because wholeTextsTip checks the event type
    // first.
    return wholeTextsTip(label, e, cut ? QStringList{label->text()} : QStringList{});
}

// A wrapping label's preferred width, in average characters, as QLabel prefers for wrapped text.
constexpr int preferredWrapChars = 60;
// Its minimum width: a few characters, enough for a word-ish piece per line.
constexpr int minimumWrapChars = 6;

// Replaces each break or tab with exactly one space, so the length is unchanged: "a\nb" becomes "a
// b".
QString oneLine(QString text) {
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return text;
}

// The plain-text format is set before the text, so the text is never read as rich text. Primary
// leaves the palette's colour in place.
template <class Label> void setUp(Label* l, const QString& text, TextStyle style, Weight weight, Color c) {
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    applyFont(l, style, weight);
    if (c != Color::Primary)
        applyColor(l, c);
}

} // namespace

// Relies on a ToolTip event being a QHelpEvent for globalPos(). Several cut texts are shown one
// per line.
bool wholeTextsTip(QWidget* w, QEvent* e, const QStringList& whole) {
    if (e->type() != QEvent::ToolTip)
        return false;
    if (whole.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(),
                           plainToolTip(whole.join(QLatin1Char('\n'))), w);
    return true;
}

// --- ElidedLabel ---

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    // A fixed vertical policy, because the label is always one font line high.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString ElidedLabel::line() const {
    // shownText() bounds the text first; the line breaks of that result become spaces.
    return oneLine(shownText(text()));
}

QRect ElidedLabel::textRect() const {
    const int m = margin();
    // margin() is QLabel's own margin, taken inside the contents rect on every side.
    return contentsRect().adjusted(m, m, -m, -m);
}

// In fractional pixels, as elidedText() measures: a width rounded down would elide a text that fits.
qreal ElidedLabel::lineWidth() const {
    return QFontMetricsF(font()).horizontalAdvance(line());
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const QMargins cm = contentsMargins();
    // Rounds the fractional width up, so a 100.3 px line asks for 101 px plus margins.
    return QSize(int(std::ceil(lineWidth())) + cm.left() + cm.right() + 2 * margin(),
                 fm.height() + cm.top() + cm.bottom() + 2 * margin());
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const QMargins cm = contentsMargins();
    // The least width is one "…", or less for a shorter text: a 3.2 px text gives 4 px.
    const int least = std::min(int(std::ceil(lineWidth())), fm.horizontalAdvance(QChar(0x2026)));
    return QSize(least + cm.left() + cm.right() + 2 * margin(), sizeHint().height());
}

QString ElidedLabel::shownLine() const {
    // A text that fits is returned unchanged and never passes through elidedText().
    return isElided() ? fontMetrics().elidedText(line(), Qt::ElideRight, textRect().width()) : line();
}

bool ElidedLabel::isElided() const {
    return lineWidth() > textRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Qt::Alignment align =
        QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::Alignment(Qt::TextSingleLine);
    style()->drawItemText(&p, textRect(), int(align), palette(), isEnabled(), shownLine(), foregroundRole());
}

bool ElidedLabel::event(QEvent* e) {
    // The cut flag is computed only for tooltip events, so other events never trigger a width
    // measurement.
    if (wholeTextTip(this, e, e->type() == QEvent::ToolTip && isElided()))
        return true;
    return QLabel::event(e);
}

// --- WrapLabel ---

WrapLabel::WrapLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width in the policy makes Qt layouts call heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QMargins WrapLabel::frameMargins() const {
    const int m = margin();
    return contentsMargins() + QMargins(m, m, m, m);
}

const QTextLayout& WrapLabel::layoutFor(int textWidth) const {
    // A zero or negative width, for example before the first layout pass, is treated as 1 px, so
    // some layout is always built.
    textWidth = std::max(textWidth, 1);
    // Reuses the cache only when the width, the text and the font all match the last call.
    if (m_layoutWidth == textWidth && m_layoutText == text() && m_layoutFont == font())
        return m_layout;
    m_layoutText = text();
    m_layoutFont = font();
    m_layoutWidth = textWidth;
    // QTextLayout breaks lines only at U+2028; a line feed would be drawn as a space.
    QString laidOut = shownText(m_layoutText);
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout.clearLayout();
    m_layout.setText(laidOut);
    m_layout.setFont(m_layoutFont);
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()));
    // Breaks inside a word only when that word alone is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    const QFontMetricsF fm(m_layoutFont);
    qreal y = 0;
    m_layout.beginLayout();
    // Each line takes the full width and is stacked below the one before; y ends as the total
    // height.
    for (QTextLine l = m_layout.createLine(); l.isValid(); l = m_layout.createLine()) {
        l.setLineWidth(textWidth);
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    m_layout.endLayout();
    // The layout is clamped only when a positive limit is set and more lines than that were
    // needed.
    m_layoutClamped = m_maxLines > 0 && m_layout.lineCount() > m_maxLines;
    if (m_layoutClamped)
        y = clampLayout(laidOut, textWidth);
    // At least one font line high, so an empty text still reserves a row.
    m_layoutHeight = std::max(int(std::ceil(y)), int(std::ceil(fm.height())));
    return m_layout;
}

// Lays out the first lines that are allowed, the last of them ending in "…" where the text goes on.
qreal WrapLabel::clampLayout(const QString& laidOut, int textWidth) const {
    // Everything from the start of the last allowed line on is flattened to one line and elided to
    // the width. Because "…" is appended first, a tail that fits still ends in "…". With 2 lines
    // and line starts 0, 12 and 25, characters 12 onward become that last line.
    const int lastStart = m_layout.lineAt(m_maxLines - 1).textStart();
    QString rest = laidOut.mid(lastStart);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    const QString last =
        QFontMetrics(m_layoutFont).elidedText(rest + QChar(0x2026), Qt::ElideRight, textWidth);
    const QTextOption option = m_layout.textOption();
    m_layout.clearLayout();
    m_layout.setText(laidOut.left(lastStart) + last);
    // The option is read before clearLayout() and restored afterwards, keeping the alignment and
    // wrap mode.
    m_layout.setTextOption(option);
    qreal y = 0;
    m_layout.beginLayout();
    // Creates at most m_maxLines lines; the elided tail already fits the width of one line.
    for (int n = 0; n < m_maxLines; ++n) {
        QTextLine l = m_layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(textWidth);
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    m_layout.endLayout();
    return y;
}

void WrapLabel::setMaximumLineCount(int lines) {
    m_maxLines = std::max(lines, 0);
    // Widths are never below 1, so -1 forces the next layoutFor() call to rebuild.
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

bool WrapLabel::isClamped() const {
    const QMargins m = frameMargins();
    // Lays out at the real text width, which may replace a layout cached for a size-hint query.
    layoutFor(width() - m.left() - m.right());
    return m_layoutClamped;
}

void WrapLabel::setPrefersOneLine(bool prefers) {
    m_prefersOneLine = prefers;
    updateGeometry();
}

bool WrapLabel::event(QEvent* e) {
    if (wholeTextTip(this, e, e->type() == QEvent::ToolTip && isClamped()))
        return true;
    return QLabel::event(e);
}

int WrapLabel::textHeight(int textWidth) const {
    layoutFor(textWidth);
    return m_layoutHeight;
}

int WrapLabel::naturalWidth() const {
    const QFontMetrics fm = fontMetrics();
    int widest = 0;
    for (const QString& paragraph : shownText(text()).split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(paragraph));
    // Integer advances of each line-feed-separated paragraph; the widest one wins.
    return widest + 1; // rounding of fractional advances must not wrap the last word
}

int WrapLabel::heightForWidth(int width) const {
    const QMargins m = frameMargins();
    return textHeight(width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize WrapLabel::sizeHint() const {
    const QMargins m = frameMargins();
    const int w = m_prefersOneLine
                      ? naturalWidth()
                      : std::min(naturalWidth(), fontMetrics().averageCharWidth() * preferredWrapChars);
    return QSize(w + m.left() + m.right(), textHeight(w) + m.top() + m.bottom());
}

QSize WrapLabel::minimumSizeHint() const {
    const QMargins m = frameMargins();
    const int w = std::min(naturalWidth(), fontMetrics().averageCharWidth() * minimumWrapChars);
    // The height is one line only; layouts get the real height from heightForWidth().
    return QSize(w + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom());
}

void WrapLabel::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::LayoutDirectionChange)
        m_layoutWidth = -1;
    QLabel::changeEvent(e);
}

QRect WrapLabel::textRect() const {
    return contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
}

void WrapLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = textRect();
    const QTextLayout& layout = layoutFor(r.width());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    p.setPen(palette().color(group, foregroundRole()));
    int top = r.top();
    // Offsets use the laid-out height; when the text is taller than the rect, max(0) keeps it
    // top-aligned.
    if (alignment() & Qt::AlignVCenter)
        top += std::max(0, (r.height() - m_layoutHeight) / 2);
    else if (alignment() & Qt::AlignBottom)
        top += std::max(0, r.height() - m_layoutHeight);
    QList<QTextLayout::FormatRange> selection;
    if (const QString selected = selectedText(); !selected.isEmpty()) {
        QTextLayout::FormatRange range;
        // The range is in layout positions, the same shownText() offsets that selectedText()
        // reads.
        range.start = std::min(m_anchor, m_position);
        range.length = int(selected.size());
        range.format.setBackground(palette().brush(group, QPalette::Highlight));
        range.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        selection << range;
    }
    layout.draw(&p, QPointF(r.left(), top), selection);
}

// --- WrapLabel: selection ---

bool WrapLabel::selectable() const {
    return textInteractionFlags() & Qt::TextSelectableByMouse;
}

QString WrapLabel::selectedText() const {
    // A selection made in an earlier text reads as empty without being cleared.
    if (m_anchor == m_position || m_selectedIn != text())
        return QString();
    const int from = std::min(m_anchor, m_position), to = std::max(m_anchor, m_position);
    return shownText(text()).mid(from, to - from); // positions are those of the text laid out
}

void WrapLabel::select(int anchor, int position) {
    m_selectedIn = text();
    m_anchor = anchor;
    m_position = position;
    update();
}

void WrapLabel::selectAll() {
    select(0, int(shownText(text()).size()));
}

int WrapLabel::positionAt(const QPoint& point) const {
    const QRect r = textRect();
    const QTextLayout& layout = layoutFor(r.width());
    const QPointF local = point - r.topLeft();
    if (layout.lineCount() == 0)
        return 0;
    // A point below every line maps to the last line, and a point above the first line maps to the
    // first.
    QTextLine line = layout.lineAt(layout.lineCount() - 1);
    for (int i = 0; i < layout.lineCount(); ++i) {
        if (local.y() < layout.lineAt(i).rect().bottom()) {
            line = layout.lineAt(i);
            break;
        }
    }
    return line.xToCursor(local.x());
}

void WrapLabel::copySelection() const {
    if (const QString selected = selectedText(); !selected.isEmpty())
        Seams::setPasteboardText(selected);
}

void WrapLabel::mousePressEvent(QMouseEvent* e) {
    if (!selectable() || e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // A press sets anchor and position to the same offset: an empty selection that a drag then
    // extends.
    const int at = positionAt(e->position().toPoint());
    select(at, at);
    m_dragging = true;
    setFocus(Qt::MouseFocusReason);
    e->accept();
}

void WrapLabel::mouseMoveEvent(QMouseEvent* e) {
    if (!m_dragging)
        return QWidget::mouseMoveEvent(e);
    // Keeps the anchor and moves only the position, so dragging back past the anchor reverses the
    // selection.
    select(m_anchor, positionAt(e->position().toPoint()));
    e->accept();
}

void WrapLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(e);
    m_dragging = false;
    e->accept();
}

void WrapLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!selectable() || e->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(e);
    // The word under the pointer, as a text field selects it.
    const QString t = text();
    const int at = positionAt(e->position().toPoint());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, t);
    words.setPosition(at);
    // If the click falls on a boundary that is not the end, the word starts there; otherwise the
    // search goes back to the previous boundary. In "hello world", a click at 2 gives 0 to 5,
    // "hello".
    const int start = words.isAtBoundary() && at < t.size() ? at : int(words.toPreviousBoundary());
    words.setPosition(at);
    const int end = int(words.toNextBoundary());
    // A failed search returns -1, or gives no span; in that case the selection is left as it was.
    if (start >= 0 && end > start)
        select(start, end);
    e->accept();
}

void WrapLabel::keyPressEvent(QKeyEvent* e) {
    if (selectable() && e->matches(QKeySequence::Copy)) {
        copySelection();
        e->accept();
        return;
    }
    if (selectable() && e->matches(QKeySequence::SelectAll)) {
        selectAll();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void WrapLabel::contextMenuEvent(QContextMenuEvent* e) {
    if (!selectable())
        return QWidget::contextMenuEvent(e);
    QMenu menu(this);
    // Copy is enabled only when something is selected; Select All is always available.
    QAction* copy = menu.addAction(QStringLiteral("Copy"), this, [this] { copySelection(); });
    copy->setEnabled(!selectedText().isEmpty());
    menu.addAction(QStringLiteral("Select All"), this, [this] { selectAll(); });
    menu.exec(e->globalPos());
}

ElidedLabel* elidedLabel(const QString& text, TextStyle style, Weight weight, Color c, QWidget* parent) {
    // Constructed empty so that setUp() sets the plain-text format before the text arrives.
    auto* l = new ElidedLabel(QString(), parent);
    setUp(l, text, style, weight, c);
    return l;
}

WrapLabel* wrapLabel(const QString& text, TextStyle style, Weight weight, Color c, QWidget* parent) {
    auto* l = new WrapLabel(QString(), parent);
    setUp(l, text, style, weight, c);
    return l;
}

} // namespace Tk
