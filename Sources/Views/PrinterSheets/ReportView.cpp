#include "ReportView.h"

#include "AgentText.h"

#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace {

// The state of a block of the view that carries on the report line of the block before it.
constexpr int continuesLine = 1;

// About a quarter of a megabyte of text per turn of the event loop.
constexpr qsizetype sliceChars = 128 * 1024;

// A long line is cut after a space when one lies this close to the end of a piece, so that a word is
// not split across two lines of the view.
constexpr qsizetype wordReach = 256;

// The most marks kept with the character they follow when a long line is cut.
constexpr qsizetype maxMarks = 32;

// What the view starts a new block at (as QTextCursor::insertText does).
bool breaksLine(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

} // namespace

ReportView::ReportView() {
    setObjectName(QStringLiteral("reportText"));
    setReadOnly(true);
    // Selected with the mouse, copied with the copy key or the context menu. Without keyboard selection
    // there is no caret, and the arrow and page keys scroll.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUndoRedoEnabled(false);
    Tk::applyFont(this, Tk::TextStyle::Callout, Tk::Weight::Regular, /*mono*/ true);
    document()->setDocumentMargin(14);
    // The panel behind shows through.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(minHeight);
    m_feed.setInterval(0);
    connect(&m_feed, &QTimer::timeout, this, &ReportView::feed);
}

void ReportView::setReport(const QString& text) {
    clear();
    m_pending = text;
    m_fed = 0;
    m_lineLength = 0;
    feed();
    if (m_fed < m_pending.size())
        m_feed.start();
}

void ReportView::feed() {
    qsizetype piece = std::min(sliceChars, m_pending.size() - m_fed);
    if (m_fed + piece < m_pending.size()) {
        const QChar last = m_pending.at(m_fed + piece - 1);
        if (last.isHighSurrogate() || last == QLatin1Char('\r'))
            --piece; // a character's two halves go in together, and so do CR and LF
    }
    // Shown whole, but with its direction marks visible; the copy button copies the report as received.
    const QString slice = shownText(m_pending.mid(m_fed, piece), piece);

    // The slice as the view takes it: each line break one '\n', and one more wherever a line grows past
    // the longest piece; `added` tells the breaks apart, in order.
    QString text;
    text.reserve(slice.size() + slice.size() / longestPiece + 1);
    QList<bool> added;
    qsizetype afterSpace = -1; // in `text`: just after the last space of the view's current line
    for (qsizetype i = 0; i < slice.size(); ++i) {
        const QChar c = slice.at(i);
        if (breaksLine(c)) {
            if (c == QLatin1Char('\r') && i + 1 < slice.size() && slice.at(i + 1) == QLatin1Char('\n'))
                ++i;
            text += QLatin1Char('\n');
            added << false;
            m_lineLength = 0;
            afterSpace = -1;
            continue;
        }
        // Never between a character's two halves, nor before the marks that belong to a character (a
        // few of them: a line of marks alone is still cut).
        const bool secondHalf = c.isLowSurrogate() && !text.isEmpty() && text.back().isHighSurrogate();
        const bool mark = c.isMark() && m_lineLength < longestPiece + maxMarks;
        if (m_lineLength >= longestPiece && !secondHalf && !mark) {
            const bool nearSpace = afterSpace >= 0 && text.size() - afterSpace < wordReach;
            const qsizetype at = nearSpace ? afterSpace : text.size();
            text.insert(at, QLatin1Char('\n'));
            added << true;
            m_lineLength = text.size() - at - 1;
            afterSpace = -1;
        }
        text += c;
        ++m_lineLength;
        if (c == QLatin1Char(' '))
            afterSpace = text.size();
    }

    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    QTextBlock block = document()->lastBlock();
    end.insertText(text);
    for (bool isAdded : added) {
        block = block.next();
        if (isAdded)
            block.setUserState(continuesLine);
    }

    m_fed += piece;
    if (m_fed >= m_pending.size()) {
        m_feed.stop();
        m_pending.clear();
    }
    fitHeight();
}

// The height of the first lines only: enough to know whether the text fills the box.
void ReportView::fitHeight() {
    auto* layout = document()->documentLayout();
    qreal wanted = 2 * document()->documentMargin();
    for (QTextBlock b = document()->begin(); b.isValid() && wanted <= maxHeight; b = b.next())
        wanted += layout->blockBoundingRect(b).height();
    const int height = std::clamp(int(std::ceil(wanted)) + 2 * frameWidth(), minHeight, maxHeight);
    if (height != this->height())
        setFixedHeight(height);
}

void ReportView::resizeEvent(QResizeEvent* e) {
    QPlainTextEdit::resizeEvent(e);
    fitHeight();
}

// The selected text with the pieces of a long line joined again.
QMimeData* ReportView::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QString text;
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        if (b.position() > start && b.userState() != continuesLine)
            text += QLatin1Char('\n');
        const int from = std::max(start - b.position(), 0);
        const int to = std::min(end - b.position(), b.length() - 1);
        text += QStringView(b.text()).mid(from, std::max(to - from, 0));
    }
    auto* mime = new QMimeData;
    mime->setText(text);
    return mime;
}

bool ReportView::event(QEvent* e) {
    if (m_focusCue.update(e))
        viewport()->update();
    return QPlainTextEdit::event(e);
}

bool ReportView::viewportEvent(QEvent* e) {
    if (m_focusCue.update(e))
        viewport()->update();
    return QPlainTextEdit::viewportEvent(e);
}

// The focus ring lies just inside the panel's edge.
void ReportView::paintEvent(QPaintEvent* e) {
    QPlainTextEdit::paintEvent(e);
    if (!hasFocus() || !m_focusCue.shown())
        return;
    QPainter p(viewport());
    constexpr qreal panelRadius = 12;
    Tk::paintFocusRing(
        p,
        QRectF(viewport()->rect())
            .adjusted(Tk::focusRingReach, Tk::focusRingReach, -Tk::focusRingReach, -Tk::focusRingReach),
        panelRadius - Tk::focusRingReach, palette());
}

// Scrolling moves what is drawn: the ring, which stays put, is drawn again.
void ReportView::scrollContentsBy(int dx, int dy) {
    QPlainTextEdit::scrollContentsBy(dx, dy);
    if (hasFocus() && m_focusCue.shown())
        viewport()->update();
}
