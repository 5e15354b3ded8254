/*
 * Draws translucent shapes into an offscreen transparent image and then lays that image onto the
 * real painter, so the shapes reach the target as one image draw. deviceScale finds the target's
 * pixel ratio, sourcePicture builds the image at that ratio in Source mode, and
 * paintThroughPicture joins the two for a given area.
 */
#include "SerialPaint.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace Tk {

QImage sourcePicture(QSize size, qreal dpr, const std::function<void(QPainter&)>& draw) {
    QImage picture((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    draw(p);
    return picture;
}

qreal deviceScale(const QPainter& p) {
    const QPaintEngine* engine = p.paintEngine();
    const QPaintDevice* device = engine && engine->paintDevice() ? engine->paintDevice() : p.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

void paintThroughPicture(QPainter& p, const QRect& area, const std::function<void(QPainter&)>& draw) {
    p.drawImage(area.topLeft(), sourcePicture(area.size(), deviceScale(p), [&](QPainter& q) {
                    // Shifting by the area's origin lets `draw` keep the outer painter's
                    // coordinates: a point at area.topLeft() lands at the picture's (0,0).
                    q.translate(-area.topLeft());
                    draw(q);
                }));
}

} // namespace Tk
