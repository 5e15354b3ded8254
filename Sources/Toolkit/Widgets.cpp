// Boxes, pills and progress: the passive pieces of the shared look.

#include "Widgets.h"

#include "AgentText.h"
#include "Symbols.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace Tk {

namespace {

// Paints a group box's rounded fill before the frame paints itself, so the box needs no style sheet
// (a style sheet would restyle every child widget too).
class BoxBackground : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            QPainter p(w);
            p.setRenderHint(QPainter::Antialiasing);
            QColor fill = w->palette().color(QPalette::WindowText);
            fill.setAlphaF(0.05);
            QColor stroke = w->palette().color(QPalette::WindowText);
            stroke.setAlphaF(0.10);
            p.setPen(QPen(stroke, 1));
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        return false;
    }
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

GroupBox* failureBox(const QString& title, const QString& message, QWidget* parent) {
    auto* box = new GroupBox(title, parent);
    auto* text = wrapLabel(shownText(message), TextStyle::Callout, Weight::Regular, Color::Secondary);
    text->setObjectName(QStringLiteral("errorText"));
    makeSelectable(text);
    box->content()->addWidget(text);
    return box;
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
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal w = qMax(1.5, side / 8.0);
    const QRectF r((width() - side) / 2 + w, (height() - side) / 2 + w, side - 2 * w, side - 2 * w);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.15);
    p.setPen(QPen(track, w));
    p.drawEllipse(r);
    QColor arc = palette().color(QPalette::WindowText);
    arc.setAlphaF(0.6);
    p.setPen(QPen(arc, w, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(r, -m_angle * 16, 100 * 16);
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

// --- BusyButton ---

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , m_text(text) {
    setAutoDefault(false);
    m_spinner = new Spinner(this, 14);
    m_spinner->hide();
}

void BusyButton::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy) {
        // Keep the button's width so that the row does not jump while the spinner shows.
        setMinimumWidth(sizeHint().width());
        m_text = text();
        setText(QString());
        const QIcon keptIcon = icon();
        setProperty("tkKeptIcon", keptIcon);
        setIcon(QIcon());
        m_spinner->move((width() - m_spinner->sizeHint().width()) / 2,
                        (height() - m_spinner->sizeHint().height()) / 2);
        m_spinner->resize(m_spinner->sizeHint());
        m_spinner->show();
    } else {
        m_spinner->hide();
        setText(m_text);
        setIcon(property("tkKeptIcon").value<QIcon>());
        setMinimumWidth(0);
    }
}

} // namespace Tk
