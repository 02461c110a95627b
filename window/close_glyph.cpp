#include "window/close_glyph.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

QIcon closeGlyph()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(2, 0, 12, 4, QColor(0, 128, 0));     // the exit sign
    painter.fillRect(4, 1, 8, 2, QColor(255, 255, 255));  // its lettering
    painter.fillRect(3, 5, 10, 11, QColor(64, 64, 64));   // the doorway
    painter.fillRect(4, 6, 8, 10, QColor(255, 255, 255)); // light beyond it
    painter.fillRect(4, 6, 3, 10, QColor(160, 96, 32));   // the door, swung open
    painter.fillRect(6, 11, 1, 1, QColor(255, 224, 0));   // its handle
    painter.end();
    // Qt derives the greyed twin for a disabled button from it.
    return QIcon(QPixmap::fromImage(image));
}
