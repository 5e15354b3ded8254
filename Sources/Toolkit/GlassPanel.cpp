#include "GlassPanel.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Tk {

GlassPanel::GlassPanel(QWidget* content, RoundedRect shape, const QColor& fill, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_shape(shape)
    , m_fill(fill) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    // The panel is exactly as large as what it holds: the view's own size rules decide.
    setSizePolicy(content->sizePolicy());
}

void GlassPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_shape.cornerRadius, m_shape.cornerRadius);
    p.fillPath(path, m_fill);
}

GlassPanel* liquidGlassPanel(QWidget* content, RoundedRect shape, const QColor& fallback) {
    return new GlassPanel(content, shape, fallback);
}

} // namespace Tk
