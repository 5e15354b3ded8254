// The interactive pieces: stepper with caption, switch, disclosure.

#include "Widgets.h"

#include "SerialPaint.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Tk {

// --- CaptionStepper ---

namespace {

// The values whose captions set the caption column's width. Over a short range, every value. Over a
// long one, the ends, -1, 0 and 1, and for each length of number in the range the numbers of that length
// made of one repeated digit (1, 2, …, 99, 111, …): a caption whose words change only with the value's
// sign is never wider than one of these, whatever the digits' widths.
QList<qint64> measuredValues(int minimum, int maximum) {
    constexpr qint64 everyValueUpTo = 1000;
    QList<qint64> values;
    if (qint64(maximum) - minimum < everyValueUpTo) {
        for (qint64 v = minimum; v <= maximum; ++v)
            values << v;
        return values;
    }
    values << minimum << maximum;
    for (qint64 v : {-1, 0, 1})
        if (v >= minimum && v <= maximum)
            values << v;
    for (qint64 sign : {-1, 1}) {
        const qint64 reach = sign < 0 ? -qint64(minimum) : qint64(maximum);
        for (qint64 repunit = 1; repunit <= reach; repunit = repunit * 10 + 1)
            for (qint64 digit = 1; digit <= 9; ++digit)
                values << sign * repunit * digit;
    }
    return values;
}

} // namespace

CaptionStepper::CaptionStepper(QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_caption = elidedLabel(QString(), TextStyle::Body);
    m_caption->setObjectName(QStringLiteral("stepperCaption"));
    m_minus = new QPushButton(QStringLiteral("\u2212"), this);
    m_plus = new QPushButton(QStringLiteral("+"), this);
    m_minus->setObjectName(QStringLiteral("stepperDecrement"));
    m_plus->setObjectName(QStringLiteral("stepperIncrement"));
    for (QPushButton* b : {m_minus, m_plus}) {
        b->setAutoDefault(false);
        b->setAutoRepeat(true);
        b->setFixedWidth(28);
    }
    setSubject(QString());
    row->addWidget(m_caption);
    row->addWidget(m_minus);
    row->addWidget(m_plus);
    row->addStretch(1);
    connect(m_minus, &QPushButton::clicked, this, [this] { setValue(m_value - 1); });
    connect(m_plus, &QPushButton::clicked, this, [this] { setValue(m_value + 1); });
    m_captionOf = [](qint64 v) { return QString::number(v); };
    fitCaptionColumn();
    update();
}

void CaptionStepper::setCaption(Caption caption) {
    m_captionOf = std::move(caption);
    fitCaptionColumn();
    update();
}

void CaptionStepper::setRange(int minimum, int maximum) {
    m_min = minimum;
    m_max = qMax(minimum, maximum);
    fitCaptionColumn();
    setValue(m_value);
    update();
}

void CaptionStepper::setValue(int value) {
    const int clamped = qBound(m_min, value, m_max);
    m_shown = clamped;
    if (clamped == m_value) {
        update();
        return;
    }
    m_value = clamped;
    update();
    emit valueChanged(m_value);
}

void CaptionStepper::showValue(qint64 value) {
    m_value = int(std::clamp<qint64>(value, m_min, m_max));
    m_shown = value;
    update();
}

void CaptionStepper::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        fitCaptionColumn();
}

void CaptionStepper::fitCaptionColumn() {
    const QFontMetricsF metrics(m_caption->font());
    qreal widest = 0;
    for (qint64 v : measuredValues(m_min, m_max))
        widest = std::max(widest, metrics.horizontalAdvance(m_captionOf(v)));
    const QMargins margins = m_caption->contentsMargins();
    const int natural = int(std::ceil(widest)) + margins.left() + margins.right() + 2 * m_caption->margin();
    m_caption->setFixedWidth(std::max(natural, m_captionFloor));
}

void CaptionStepper::setMinimumCaptionWidth(int width) {
    m_captionFloor = width;
    fitCaptionColumn();
}

void CaptionStepper::setSubject(const QString& subject) {
    setAccessibleName(subject);
    if (subject.isEmpty()) {
        m_minus->setAccessibleName(QStringLiteral("Decrement"));
        m_plus->setAccessibleName(QStringLiteral("Increment"));
    } else {
        m_minus->setAccessibleName(QStringLiteral("Decrease ") + subject);
        m_plus->setAccessibleName(QStringLiteral("Increase ") + subject);
    }
}

void alignCaptionColumns(const QList<CaptionStepper*>& steppers) {
    for (CaptionStepper* s : steppers)
        s->setMinimumCaptionWidth(0);
    int widest = 0;
    for (CaptionStepper* s : steppers)
        widest = std::max(widest, s->captionLabel()->minimumWidth());
    for (CaptionStepper* s : steppers)
        s->setMinimumCaptionWidth(widest);
}

void CaptionStepper::update() {
    m_caption->setText(m_captionOf(m_shown));
    m_minus->setEnabled(m_value > m_min);
    m_plus->setEnabled(m_value < m_max);
}

// --- Switch ---

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

namespace {
constexpr QSizeF trackSize(38, 22);
} // namespace

// Room around the track for the focus ring.
QSize Switch::sizeHint() const {
    return (trackSize + QSizeF(2 * focusRingReach, 2 * focusRingReach)).toSize();
}

bool Switch::event(QEvent* e) {
    if (m_focusCue.update(e))
        update();
    return QAbstractButton::event(e);
}

// Each translucent layer (track, knob with its outline) goes through a picture of its own, so that it
// lies over the one below as it would drawn directly.
void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF track = QRectF(
        QPointF((width() - trackSize.width()) / 2.0, (height() - trackSize.height()) / 2.0), trackSize);
    const qreal radius = trackSize.height() / 2;
    QColor on = palette().color(QPalette::Highlight);
    QColor off = palette().color(QPalette::WindowText);
    off.setAlphaF(0.22);
    QColor fill = isChecked() ? on : off;
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.45);
    paintThroughPicture(p, rect(), [&](QPainter& q) {
        q.setPen(Qt::NoPen);
        q.setBrush(fill);
        q.drawRoundedRect(track, radius, radius);
    });
    const qreal d = trackSize.height() - 4;
    const qreal x = isChecked() ? track.right() - d - 2 : track.left() + 2;
    const QColor knob = isEnabled() ? QColor(Qt::white) : QColor(240, 240, 240);
    paintThroughPicture(p, rect(), [&](QPainter& q) {
        q.setBrush(knob);
        q.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
        q.drawEllipse(QRectF(x, track.top() + 2, d, d));
    });
    if (hasFocus() && m_focusCue.shown())
        paintFocusRing(p, track, radius, palette());
}

// --- DisclosureGroup ---

namespace {

// A tool button that is checked is drawn as a pressed panel, and one with the focus framed whenever the
// window has once been walked by Tab: the disclosure shows its state by its chevron alone, and the focus
// only while its focus cue does, so that a click leaves no frame around it.
class DisclosureToggle : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    bool event(QEvent* e) override {
        if (m_focusCue.update(e))
            update();
        return QToolButton::event(e);
    }
    void initStyleOption(QStyleOptionToolButton* option) const override {
        QToolButton::initStyleOption(option);
        option->state &= ~QStyle::State_On;
        if (m_focusCue.shown())
            option->state |= QStyle::State_KeyboardFocusChange;
        else
            option->state &= ~QStyle::State_HasFocus;
    }

private:
    FocusCue m_focusCue;
};

} // namespace

DisclosureGroup::DisclosureGroup(const QString& title, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* toggle = new DisclosureToggle(this);
    toggle->setObjectName(QStringLiteral("disclosureToggle"));
    toggle->setText(title);
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setIconSize(QSize(12, 12));
    toggle->setIcon(symbol(QStringLiteral("chevron.right")));
    m_toggle = toggle;
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("disclosureBody"));
    m_content = new QVBoxLayout(m_body);
    m_content->setContentsMargins(18, 0, 0, 0);
    m_body->hide();
    outer->addWidget(toggle, 0, Qt::AlignLeft);
    outer->addWidget(m_body);
    connect(toggle, &QToolButton::toggled, this, [this](bool on) { setExpanded(on); });
}

void DisclosureGroup::setExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    {
        const QSignalBlocker block(m_toggle);
        m_toggle->setChecked(expanded);
    }
    m_toggle->setIcon(symbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right")));
    m_body->setVisible(expanded);
    emit expandedChanged(expanded);
}

} // namespace Tk
