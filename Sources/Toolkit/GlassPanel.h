#pragma once

// A rounded panel drawn behind a view: the shape filled with a colour, the view on top, centred.
// Nothing else (no blur, no border, no shadow).

#include <QColor>
#include <QWidget>

namespace Tk {

// A rounded rectangle of the given corner radius: the shape of a panel.
struct RoundedRect {
    qreal cornerRadius = 12;
};

class GlassPanel : public QWidget {
    Q_OBJECT
public:
    GlassPanel(QWidget* content, RoundedRect shape, const QColor& fill, QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }
    RoundedRect shape() const { return m_shape; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* m_content;
    RoundedRect m_shape;
    QColor m_fill;
};

// Puts `content` on a panel of `shape` filled with `fallback`; returns the panel, which takes the
// content's place in a layout (add the panel, not the content).
GlassPanel* liquidGlassPanel(QWidget* content, RoundedRect shape, const QColor& fallback);

} // namespace Tk
