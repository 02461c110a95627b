#include "image_control.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

ImageControl::ImageControl(QWidget *parent) : QWidget(parent)
{
    // Every pixel is painted from the raster, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Canvas &ImageControl::canvas()
{
    if (!m_canvas) {
        m_raster = QImage(size(), QImage::Format_RGB32);
        m_raster.fill(Qt::white);
        m_canvas.emplace(m_raster, [this](const QRect &changed) { update(changed); });
    }
    return *m_canvas;
}

void ImageControl::paintEvent(QPaintEvent *event)
{
    // On a screen scaled for high density every raster pixel becomes the same whole number of
    // device pixels, copied without smoothing (2 at a scale of 2, 1 at 1.5), centred in the
    // control. A fractional scale would make raster pixels alternately one and two device pixels
    // wide, so that squares of the same side at different places could differ in size.
    const qreal ratio = devicePixelRatioF();
    const int factor = std::max(1, int(std::floor(ratio + 1e-6)));
    QPainter painter(this);
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio)); // device pixels
    const QSize device = (QSizeF(size()) * ratio).toSize();
    const QSize shown = m_raster.size() * factor;
    const QRect target(
        QPoint((device.width() - shown.width()) / 2, (device.height() - shown.height()) / 2),
        shown);

    const QRect exposed =
        QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio)
            .toAlignedRect();
    // Outside the raster (before the first drawing, or around a raster shown smaller than the
    // control) the control shows the window's face colour.
    if (!target.contains(exposed))
        painter.fillRect(exposed, palette().window());
    const QRect drawn = exposed.intersected(target);
    if (drawn.isEmpty())
        return;
    const QRect source(
        QPoint((drawn.left() - target.left()) / factor, (drawn.top() - target.top()) / factor),
        QPoint((drawn.right() - target.left()) / factor, (drawn.bottom() - target.top()) / factor));
    painter.drawImage(QRect(target.topLeft() + source.topLeft() * factor, source.size() * factor),
                      m_raster, source);
}
