#pragma once

// Qt's raster engine hands a translucent fill of more than about 95 pixel rows (fewer for a curved
// outline, whose rows break into several runs) to a pool of helper threads. Starting that pool costs a
// window's first frame more than all of its fills, and leaves the threads idling. A fill drawn in Source
// mode, or a picture laid onto the widget, is never shared out: the toolkit's translucent shapes are
// drawn into a picture in Source mode and the picture laid down, so that painting stays on one thread.

#include <QImage>

#include <functional>

class QPainter;

namespace Tk {

// A transparent picture of `size` logical pixels at `dpr`, antialiased, in which `draw` paints in
// Source mode: a later shape replaces what lies under it, so give an overlap the colour the two make.
QImage sourcePicture(QSize size, qreal dpr, const std::function<void(QPainter&)>& draw);

// The device pixels per logical pixel of what the painter paints on (a widget's backing store, or the
// image that QWidget::render or grab() paints it into).
qreal deviceScale(const QPainter& p);

// Paints `draw`, in the painter's own coordinates, through such a picture covering `area`.
void paintThroughPicture(QPainter& p, const QRect& area, const std::function<void(QPainter&)>& draw);

} // namespace Tk
