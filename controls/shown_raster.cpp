#include "controls/shown_raster.h"

#include <algorithm>
#include <cmath>

void ShownRaster::paint(QPainter &painter, const QRect &exposed) const
{
    const QRect drawn = exposed.intersected(QRect(target.topLeft(), raster.size() * factor));
    if (drawn.isEmpty() || raster.isNull())
        return;
    const QRect source(
        QPoint((drawn.left() - target.left()) / factor, (drawn.top() - target.top()) / factor),
        QPoint((drawn.right() - target.left()) / factor, (drawn.bottom() - target.top()) / factor));
    painter.drawImage(deviceArea(source), raster, source);
}

void ShownRaster::compareWithScreen(const QImage &shown, const QRect &targetInShown,
                                    ReadBack &readBack) const
{
    if (raster.isNull())
        return;
    const QRect inRaster(targetInShown.topLeft(), raster.size() * factor);
    const QRect compared = inRaster.intersected(shown.rect());
    for (int y = compared.top(); y <= compared.bottom(); ++y) {
        const auto *onScreen = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *drawn =
            reinterpret_cast<const QRgb *>(raster.constScanLine((y - inRaster.top()) / factor));
        for (int x = compared.left(); x <= compared.right(); ++x)
            readBack.add(drawn[(x - inRaster.left()) / factor], onScreen[x]);
    }
}

int pixelFactor(qreal devicePixelRatio)
{
    return std::max(1, int(std::floor(devicePixelRatio + 1e-6)));
}

QRect logicalArea(const QRect &deviceArea, qreal devicePixelRatio)
{
    return QRectF(QPointF(deviceArea.topLeft()) / devicePixelRatio,
                  QSizeF(deviceArea.size()) / devicePixelRatio)
        .toAlignedRect();
}
