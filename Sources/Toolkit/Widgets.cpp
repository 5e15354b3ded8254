// Boxes, pills and progress: the passive pieces of the shared look.

#include "Widgets.h"

#include "AgentText.h"
#include "SelectableLine.h"
#include "SerialPaint.h"
#include "Symbols.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace Tk {

namespace {

// A translucent fill of many rows would start Qt's raster helper threads (see SerialPaint.h), and an
// antialiased outline the width of a box is slow to draw: a box is drawn as its four rounded corners,
// taken from a small picture of a box two corners wide and high, and straight fills between them, the
// tall ones in bands of fewer rows.
constexpr qreal boxRadius = 8;
constexpr int boxCorner = int(boxRadius) + 1;
constexpr int boxBandDeviceRows = 64;

// The fill and the 1-pixel outline of a group box, following the palette; where both meet, the outline
// lies over half the fill, as a stroked and filled rounded rectangle draws it.
struct BoxColors {
    QColor fill, edge;
    explicit BoxColors(const QPalette& palette) {
        fill = edge = palette.color(QPalette::WindowText);
        fill.setAlphaF(0.05);
        edge.setAlphaF(1 - (1 - 0.10) * (1 - 0.05 / 2));
    }
};

QImage boxPicture(QSize size, const BoxColors& colors, qreal dpr) {
    return sourcePicture(size, dpr, [&](QPainter& p) {
        const QRectF outline = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(colors.fill);
        p.drawRoundedRect(outline, boxRadius, boxRadius);
        p.setPen(QPen(colors.edge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(outline, boxRadius, boxRadius);
    });
}

// Paints a group box's rounded fill before the frame paints itself, so the box needs no style sheet
// (a style sheet would restyle every child widget too).
class BoxBackground : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            QPainter p(w);
            paint(p, w->rect(), BoxColors(w->palette()), deviceScale(p));
        }
        return false;
    }

private:
    void paint(QPainter& p, const QRect& r, const BoxColors& colors, qreal dpr) {
        if (r.width() <= 2 * boxCorner || r.height() <= 2 * boxCorner) {
            p.drawImage(r.topLeft(), boxPicture(r.size(), colors, dpr)); // too small for straight parts
            return;
        }
        const QImage& corners = cornerPicture(colors, dpr);
        const auto corner = [&](int x, int y, int fromX, int fromY) {
            p.drawImage(QRect(x, y, boxCorner, boxCorner), corners,
                        QRectF(fromX * dpr, fromY * dpr, boxCorner * dpr, boxCorner * dpr));
        };
        const int right = r.right() - boxCorner + 1;
        const int bottom = r.bottom() - boxCorner + 1;
        corner(r.left(), r.top(), 0, 0);
        corner(right, r.top(), boxCorner, 0);
        corner(r.left(), bottom, 0, boxCorner);
        corner(right, bottom, boxCorner, boxCorner);
        // Between the corners: the outline's row over the fill, at the top and at the bottom.
        const int between = right - (r.left() + boxCorner);
        p.fillRect(QRect(r.left() + boxCorner, r.top(), between, 1), colors.edge);
        p.fillRect(QRect(r.left() + boxCorner, r.top() + 1, between, boxCorner - 1), colors.fill);
        p.fillRect(QRect(r.left() + boxCorner, bottom, between, boxCorner - 1), colors.fill);
        p.fillRect(QRect(r.left() + boxCorner, r.bottom(), between, 1), colors.edge);
        // The straight middle: the outline's columns at both sides.
        const int band = std::max(1, int(boxBandDeviceRows / dpr));
        for (int y = r.top() + boxCorner; y < bottom; y += band) {
            const int rows = std::min(band, bottom - y);
            p.fillRect(QRect(r.left() + 1, y, r.width() - 2, rows), colors.fill);
            p.fillRect(QRect(r.left(), y, 1, rows), colors.edge);
            p.fillRect(QRect(r.right(), y, 1, rows), colors.edge);
        }
    }

    // A box two corners wide and high: its quarters are the corners of any box.
    const QImage& cornerPicture(const BoxColors& colors, qreal dpr) {
        if (m_cornersDpr != dpr || m_cornersFill != colors.fill || m_cornersEdge != colors.edge) {
            m_cornersDpr = dpr;
            m_cornersFill = colors.fill;
            m_cornersEdge = colors.edge;
            m_corners = boxPicture(QSize(2 * boxCorner, 2 * boxCorner), colors, dpr);
        }
        return m_corners;
    }

    QImage m_corners;
    qreal m_cornersDpr = 0;
    QColor m_cornersFill, m_cornersEdge;
};

} // namespace

GroupBox::GroupBox(const QString& title, QWidget* parent)
    : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(this);
    m_content = new QVBoxLayout(inner);
    m_content->setContentsMargins(12, 10, 12, 10);
    m_content->setSpacing(8);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    if (title.isEmpty()) {
        installEventFilter(new BoxBackground(this));
        outer->addWidget(inner);
        return;
    }
    // The title sits above the filled area, as on the desktop platforms' titled group boxes.
    m_title = label(title, TextStyle::Headline);
    m_title->setObjectName(QStringLiteral("groupBoxTitle"));
    m_title->setContentsMargins(2, 0, 0, 0);
    auto* fillArea = new QFrame(this);
    fillArea->installEventFilter(new BoxBackground(fillArea));
    auto* fillLayout = new QVBoxLayout(fillArea);
    fillLayout->setContentsMargins(0, 0, 0, 0);
    fillLayout->addWidget(inner);
    outer->addWidget(m_title);
    outer->addWidget(fillArea);
}

FailureBox::FailureBox(const QString& title, const QString& message, QWidget* parent)
    : GroupBox(title, parent)
    , m_message(wrapLabel(shownText(message), TextStyle::Callout, Weight::Regular, Color::Secondary)) {
    m_message->setObjectName(QStringLiteral("errorText"));
    makeSelectableOnDemand(m_message);
    content()->addWidget(m_message);
}

void FailureBox::setMessage(const QString& message) {
    m_message->setText(shownText(message));
}

GroupBox* emptyBox(const QString& headline, const QString& message, QWidget* parent) {
    auto* box = new GroupBox(QString(), parent);
    auto* head = label(headline, TextStyle::Headline);
    head->setObjectName(QStringLiteral("emptyHeadline"));
    head->setWordWrap(true);
    auto* text = label(message, TextStyle::Callout, Weight::Regular, Color::Secondary);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setWordWrap(true);
    box->content()->addWidget(head);
    box->content()->addWidget(text);
    return box;
}

// --- Pill ---

Pill::Pill(const QString& text, const QColor& tint, QWidget* parent)
    : ElidedLabel(text, parent) {
    setFont(Tk::font(TextStyle::Caption, Weight::Semibold));
    setAlignment(Qt::AlignCenter);
    setContentsMargins(8, 2, 8, 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTint(tint);
}

void Pill::setTint(const QColor& tint) {
    m_tint = tint;
    applyColor(this, tint);
    update();
}

void Pill::setTagShape(qreal cornerRadius, int horizontalPadding, int verticalPadding) {
    m_cornerRadius = cornerRadius;
    m_fillOpacity = 0.2;
    setFont(Tk::font(TextStyle::Caption2, Weight::Bold));
    setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    update();
}

void Pill::setFillOpacity(qreal opacity) {
    m_fillOpacity = opacity;
    update();
}

void Pill::paintEvent(QPaintEvent* e) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_tint;
        fill.setAlphaF(m_fillOpacity);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = m_cornerRadius < 0 ? r.height() / 2 : m_cornerRadius;
        p.drawRoundedRect(r, radius, radius);
    }
    ElidedLabel::paintEvent(e);
}

// --- Divider ---

Divider::Divider(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(1);
}

void Divider::paintEvent(QPaintEvent*) {
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.12);
    QPainter(this).fillRect(rect(), line);
}

// --- Spinner ---

Spinner::Spinner(QWidget* parent, int size)
    : QWidget(parent)
    , m_size(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize Spinner::sizeHint() const {
    return QSize(m_size, m_size);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintThroughPicture(painter, rect(), [this](QPainter& p) {
        const qreal side = qMin(width(), height());
        const qreal w = qMax(1.5, side / 8.0);
        const QRectF r((width() - side) / 2 + w, (height() - side) / 2 + w, side - 2 * w, side - 2 * w);
        QColor track = palette().color(QPalette::WindowText);
        track.setAlphaF(0.15);
        p.setPen(QPen(track, w));
        p.drawEllipse(r);
        // Drawn over the track in Source mode: the arc's colour is the two together.
        QColor arc = palette().color(QPalette::WindowText);
        arc.setAlphaF(1 - (1 - 0.6) * (1 - 0.15));
        p.setPen(QPen(arc, w, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(r, -m_angle * 16, 100 * 16);
    });
}

void Spinner::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!m_timer)
        m_timer = startTimer(50);
}

void Spinner::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void Spinner::timerEvent(QTimerEvent* e) {
    if (e->timerId() != m_timer)
        return QWidget::timerEvent(e);
    m_angle = (m_angle + 30) % 360;
    update();
}

// --- ProgressRow ---

ProgressRow::ProgressRow(const QString& text, TextStyle style, Color color, int spinnerSize, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new Spinner(this, spinnerSize));
    if (!text.isEmpty()) {
        m_label = Tk::label(text, style, Weight::Regular, color, this);
        row->addWidget(m_label);
    }
    row->addStretch(1);
}

// --- BusyButton ---

namespace {
// Room left on each side of the busy label inside the button.
constexpr int busyPadding = 10;
} // namespace

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
    setAutoDefault(false);
}

BusyButton::BusyButton(const QIcon& icon, const QString& text, QWidget* parent)
    : BusyButton(text, parent) {
    setIcon(icon);
}

void BusyButton::setBusyText(const QString& text, int spinnerSize) {
    delete m_indicator;
    m_indicator = new ProgressRow(text, TextStyle::Body, Color::Primary, spinnerSize, this);
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->setVisible(m_busy);
    if (!layout()) {
        auto* centre = new QHBoxLayout(this);
        centre->setContentsMargins(0, 0, 0, 0);
    }
    layout()->addWidget(m_indicator);
    layout()->setAlignment(m_indicator, Qt::AlignCenter);
}

void BusyButton::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy) {
        if (!m_indicator)
            setBusyText(QString(), 14);
        const int idleWidth = sizeHint().width();
        m_text = text();
        m_icon = icon();
        m_name = accessibleName();
        // Emptied, the button would say nothing to a screen reader.
        if (m_name.isEmpty())
            setAccessibleName(m_indicator->label() ? m_indicator->label()->text() : m_text);
        setText(QString());
        setIcon(QIcon());
        setMinimumWidth(std::max(idleWidth, m_indicator->sizeHint().width() + 2 * busyPadding));
        m_indicator->show();
    } else {
        m_indicator->hide();
        setText(m_text);
        setIcon(m_icon);
        setAccessibleName(m_name);
        setMinimumWidth(0);
    }
}

} // namespace Tk
