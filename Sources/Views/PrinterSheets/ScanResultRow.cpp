#include "ScanResultRow.h"

#include "Style.h"
#include "Symbols.h"
#include "Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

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

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* titleLabel = Tk::label(title(result), Tk::TextStyle::Callout);
    titleLabel->setObjectName(QStringLiteral("resultTitle"));
    texts->addWidget(titleLabel);
    QLabel* captionLabel =
        Tk::label(caption(result), Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Secondary);
    captionLabel->setObjectName(QStringLiteral("resultCaption"));
    texts->addWidget(captionLabel);
    layout->addLayout(texts);
    layout->addStretch(1);

    auto* pill = new Tk::Pill(result.source.toUpper(), accent);
    pill->setObjectName(QStringLiteral("resultSource"));
    Tk::applyFont(pill, Tk::TextStyle::Caption2, Tk::Weight::Semibold);
    pill->setContentsMargins(6, 2, 6, 2);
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
