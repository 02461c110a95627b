#include "image_control.h"

#include <QPaintEvent>
#include <QPainter>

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
    QPainter painter(this);
    const QRect area = event->rect();
    const QRect drawn = area.intersected(m_raster.rect());
    // Outside the raster (before the first drawing, or if the control grows) the control shows
    // the window's face colour.
    if (drawn != area)
        painter.fillRect(area, palette().window());
    if (!drawn.isEmpty())
        painter.drawImage(drawn.topLeft(), m_raster, drawn);
}
