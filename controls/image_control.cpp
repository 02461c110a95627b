#include "controls/image_control.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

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
        m_canvas.emplace(m_raster, [this](const QRect &changed) {
            update(logicalArea(shown().deviceArea(changed), devicePixelRatioF()));
            emit rasterChanged(changed);
        });
    }
    return *m_canvas;
}

ShownRaster ImageControl::shown() const
{
    // On a screen scaled for high density the raster is shown centred in the control, which is
    // laid out in logical pixels.
    const int factor = pixelFactor(devicePixelRatioF());
    const QSize device = (QSizeF(size()) * devicePixelRatioF()).toSize();
    const QSize size = m_raster.size() * factor;
    const QPoint corner((device.width() - size.width()) / 2, (device.height() - size.height()) / 2);
    return {m_raster, QRect(corner, size), factor};
}

void ImageControl::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    const ShownRaster raster = shown();
    QPainter painter(this);
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio)); // device pixels

    const QRect exposed =
        QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio)
            .toAlignedRect();
    // Outside the raster (before the first drawing, or around a raster shown smaller than the
    // control) the control shows the window's face colour.
    if (!raster.target.contains(exposed))
        painter.fillRect(exposed, palette().window());
    raster.paint(painter, exposed);
}

void ImageControl::compareWithScreen(const QImage &shown, const QRect &area,
                                     ReadBack &readBack) const
{
    if (!isVisible())
        return;
    const qreal ratio = devicePixelRatioF();
    // Device pixels, relative to `area`.
    const QPoint areaCorner = (QPointF(area.topLeft()) * ratio).toPoint();
    const ShownRaster raster = this->shown();
    raster.compareWithScreen(
        shown,
        raster.target.translated((QPointF(mapTo(window(), QPoint(0, 0))) * ratio).toPoint() -
                                 areaCorner),
        readBack);
}
