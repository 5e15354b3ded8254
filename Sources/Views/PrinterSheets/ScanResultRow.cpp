/*
 * Shows one network scan result as a button covering the whole row: an icon, an eliding title and
 * caption, and a pill naming the source. bind fills the pieces from a result and records whether
 * the row is the last, which decides whether the bottom gap is kept. surfaceRect, hitButton and
 * paintEvent all use the same reduced rectangle, so the gap neither draws nor takes clicks. The
 * children ignore the mouse, so presses and tooltips reach the row itself.
 */
#include "ScanResultRow.h"

#include "AgentText.h"
#include "Style.h"
#include "Symbols.h"
#include "Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// Far wider than any source the agent names ("MDNS", "PORT-SCAN"); a longer one is elided.
constexpr int maxPillWidth = 140;
// Room between one row and the next.
constexpr int rowGap = 4;
// Corner radius of the row's surface; the focus ring inside it uses this minus its inset.
constexpr qreal radius = 6;
} // namespace

ScanResultRow::ScanResultRow(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("scanResultRow"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    // The bottom margin includes rowGap, so the content stays centred on the painted surface,
    // which leaves the gap out.
    layout->setContentsMargins(10, 6, 10, 6 + rowGap);
    layout->setSpacing(8);

    m_icon = Tk::symbolLabel(QString(), Tk::color(Tk::Color::Accent), 16);
    m_icon->setObjectName(QStringLiteral("resultIcon"));
    layout->addWidget(m_icon);

    // Every text gives way to the others: one long name never widens the list or pushes the pill out.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = Tk::elidedLabel(QString(), Tk::TextStyle::Callout);
    m_title->setObjectName(QStringLiteral("resultTitle"));
    texts->addWidget(m_title);
    m_caption = Tk::elidedLabel(QString(), Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Secondary);
    m_caption->setObjectName(QStringLiteral("resultCaption"));
    texts->addWidget(m_caption);
    // Stretch 1 gives the texts all spare width, while the pill's Maximum policy keeps it no wider
    // than its text, up to 140.
    layout->addLayout(texts, 1);

    m_pill = new Tk::Pill(QString(), Tk::color(Tk::Color::Accent));
    m_pill->setObjectName(QStringLiteral("resultSource"));
    Tk::applyFont(m_pill, Tk::TextStyle::Caption2, Tk::Weight::Semibold);
    m_pill->setContentsMargins(6, 2, 6, 2);
    m_pill->setMaximumWidth(maxPillWidth);
    m_pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    layout->addWidget(m_pill);

    // The whole rectangle is the button: the pieces inside take no clicks of their own.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ScanResultRow::bind(const NetworkScanPrinter& result, bool last) {
    m_result = result;
    Tk::setSymbol(m_icon, symbolName(result), Tk::color(Tk::Color::Accent), 16);
    m_title->setText(shownText(title(result)));
    m_caption->setText(shownText(caption(result)));
    m_pill->setText(shownText(result.source.toUpper()));
    // Built from the label texts after shownText, so it matches what is drawn.
    setAccessibleName(m_title->text() + QStringLiteral(", ") + m_caption->text());
    // Margins change only when the last flag flips, so rebinding a row at the same place leaves
    // its layout alone.
    if (m_last != last) {
        m_last = last;
        layout()->setContentsMargins(10, 6, 10, 6 + (last ? 0 : rowGap));
    }
    update();
}

QString ScanResultRow::title(const NetworkScanPrinter& r) {
    // A result with an empty name falls back to its model.
    return r.name.isEmpty() ? r.model : r.name;
}

QString ScanResultRow::caption(const NetworkScanPrinter& r) {
    // For example, a host, port 9100 and firmware give host:9100, then the firmware after a dot;
    // without firmware the caption ends at the port.
    QString text = r.host + QLatin1Char(':') + QString::number(r.port);
    if (r.firmware)
        text += QStringLiteral("  ·  ") + *r.firmware;
    return text;
}

QString ScanResultRow::symbolName(const NetworkScanPrinter& r) {
    // Compared as "mdns" while the pill shows the source upper-cased; any other source gets the
    // second symbol.
    return r.source == QLatin1String("mdns") ? QStringLiteral("dot.radiowaves.right")
                                             : QStringLiteral("antenna.radiowaves.left.and.right");
}

QSize ScanResultRow::sizeHint() const {
    // Taken from the layout alone, so the margins, and with them the row gap, are part of the
    // hint.
    return layout()->sizeHint();
}

QSize ScanResultRow::minimumSizeHint() const {
    return layout()->minimumSize();
}

bool ScanResultRow::event(QEvent* e) {
    if (m_focusCue.update(e))
        update();
    // Every event first updates the focus cue; only tooltip events are answered here.
    if (e->type() != QEvent::ToolTip)
        return QAbstractButton::event(e);
    // The tooltip lists the full text of each label that is currently cut short, which depends on
    // the row's width.
    QStringList whole;
    for (Tk::ElidedLabel* l : findChildren<Tk::ElidedLabel*>())
        if (l->isElided())
            whole << l->text();
    return Tk::wholeTextsTip(this, e, whole);
}

QRect ScanResultRow::surfaceRect() const {
    // A row other than the last leaves out its bottom rowGap pixels: a row 40 high has a surface
    // 36 high.
    return rect().adjusted(0, 0, 0, m_last ? 0 : -rowGap);
}

bool ScanResultRow::hitButton(const QPoint& pos) const {
    return surfaceRect().contains(pos);
}

void ScanResultRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Tk::color(Tk::Color::Gray);
    // Pressing darkens the surface from 6% to 14% gray.
    fill.setAlphaF(isDown() ? 0.14f : 0.06f);
    QPainterPath path;
    path.addRoundedRect(QRectF(surfaceRect()), radius, radius);
    p.fillPath(path, fill);
    // Inside the surface: the list gives the row its whole width, so a ring outside would be cut off.
    if (hasFocus() && m_focusCue.shown()) {
        const qreal in = Tk::focusRingReach;
        Tk::paintFocusRing(p, QRectF(surfaceRect()).adjusted(in, in, -in, -in), radius - in, palette());
    }
}
