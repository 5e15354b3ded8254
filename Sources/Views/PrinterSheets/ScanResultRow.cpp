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
} // namespace

ScanResultRow::ScanResultRow(const NetworkScanPrinter& result, QWidget* parent)
    : QAbstractButton(parent)
    , m_result(result) {
    setObjectName(QStringLiteral("scanResultRow"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);

    const QColor accent = Tk::color(Tk::Color::Accent);
    QLabel* icon = Tk::symbolLabel(symbolName(result), accent, 16);
    icon->setObjectName(QStringLiteral("resultIcon"));
    layout->addWidget(icon);

    // Every text gives way to the others: one long name never widens the list or pushes the pill out.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* titleLabel = Tk::elidedLabel(shownText(title(result)), Tk::TextStyle::Callout);
    titleLabel->setObjectName(QStringLiteral("resultTitle"));
    texts->addWidget(titleLabel);
    QLabel* captionLabel = Tk::elidedLabel(shownText(caption(result)), Tk::TextStyle::Caption,
                                           Tk::Weight::Regular, Tk::Color::Secondary);
    captionLabel->setObjectName(QStringLiteral("resultCaption"));
    texts->addWidget(captionLabel);
    layout->addLayout(texts, 1);
    setAccessibleName(titleLabel->text() + QStringLiteral(", ") + captionLabel->text());

    auto* pill = new Tk::Pill(shownText(result.source.toUpper()), accent);
    pill->setObjectName(QStringLiteral("resultSource"));
    Tk::applyFont(pill, Tk::TextStyle::Caption2, Tk::Weight::Semibold);
    pill->setContentsMargins(6, 2, 6, 2);
    pill->setMaximumWidth(maxPillWidth);
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    layout->addWidget(pill);

    // The whole rectangle is the button: the pieces inside take no clicks of their own.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString ScanResultRow::title(const NetworkScanPrinter& r) {
    return r.name.isEmpty() ? r.model : r.name;
}

QString ScanResultRow::caption(const NetworkScanPrinter& r) {
    QString text = r.host + QLatin1Char(':') + QString::number(r.port);
    if (r.firmware)
        text += QStringLiteral("  ·  ") + *r.firmware;
    return text;
}

QString ScanResultRow::symbolName(const NetworkScanPrinter& r) {
    return r.source == QLatin1String("mdns") ? QStringLiteral("dot.radiowaves.right")
                                             : QStringLiteral("antenna.radiowaves.left.and.right");
}

QSize ScanResultRow::sizeHint() const {
    return layout()->sizeHint();
}

QSize ScanResultRow::minimumSizeHint() const {
    return layout()->minimumSize();
}

bool ScanResultRow::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip)
        return QAbstractButton::event(e);
    QStringList whole;
    for (Tk::ElidedLabel* l : findChildren<Tk::ElidedLabel*>())
        if (l->isElided())
            whole << l->text();
    return Tk::wholeTextsTip(this, e, whole);
}

void ScanResultRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Tk::color(Tk::Color::Gray);
    fill.setAlphaF(isDown() ? 0.14f : 0.06f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, fill);
    if (hasFocus()) {
        p.setPen(QPen(Tk::color(Tk::Color::Accent), 1.5));
        p.drawPath(path);
    }
}
