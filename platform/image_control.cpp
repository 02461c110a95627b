#include "platform/image_control.h"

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
        m_canvas.emplace(m_raster, [this](const QRect &changed) { update(controlArea(changed)); });
    }
    return *m_canvas;
}

int ImageControl::pixelFactor() const
{
    // On a screen scaled for high density every raster pixel becomes the same whole number of
    // device pixels, copied without smoothing (2 at a scale of 2, 1 at 1.5), centred in the
    // control. A fractional scale would make raster pixels alternately one and two device pixels
    // wide, so that squares of the same side at different places could differ in size.
    return std::max(1, int(std::floor(devicePixelRatioF() + 1e-6)));
}

QRect ImageControl::shownArea() const
{
    const QSize device = (QSizeF(size()) * devicePixelRatioF()).toSize();
    const QSize shown = m_raster.size() * pixelFactor();
    return QRect(
        QPoint((device.width() - shown.width()) / 2, (device.height() - shown.height()) / 2),
        shown);
}

QRect ImageControl::controlArea(const QRect &rasterArea) const
{
    const qreal ratio = devicePixelRatioF();
    const int factor = pixelFactor();
    const QRect device(shownArea().topLeft() + rasterArea.topLeft() * factor,
                       rasterArea.size() * factor);
    return QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio).toAlignedRect();
}

void ImageControl::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    const int factor = pixelFactor();
    const QRect target = shownArea();
    QPainter painter(this);
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio)); // device pixels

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

void ImageControl::compareWithScreen(const QImage &shown, const QRect &area,
                                     ReadBack &readBack) const
{
    if (m_raster.isNull() || !isVisible())
        return;
    const qreal ratio = devicePixelRatioF();
    const int factor = pixelFactor();
    // Device pixels, relative to `area`.
    const QPoint areaCorner = (QPointF(area.topLeft()) * ratio).toPoint();
    const QRect target = shownArea().translated(
        (QPointF(mapTo(window(), QPoint(0, 0))) * ratio).toPoint() - areaCorner);
    const QRect compared = target.intersected(shown.rect());
    for (int y = compared.top(); y <= compared.bottom(); ++y) {
        const auto *onScreen = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *drawn =
            reinterpret_cast<const QRgb *>(m_raster.constScanLine((y - target.top()) / factor));
        for (int x = compared.left(); x <= compared.right(); ++x)
            readBack.add(drawn[(x - target.left()) / factor], onScreen[x]);
    }
}
