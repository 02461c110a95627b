#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A raster as a Windows bitmap file: the 40-byte information header, 24 bits per pixel, no
// compression, rows bottom first in blue-green-red order, each padded to a multiple of 4 bytes.
[[nodiscard]] QByteArray bmpFileBytes(const QImage &raster);

// Writes the raster as a bitmap file at `path`. The file is completed in a new file beside it and
// only then moved over `path`, so a failed save leaves any earlier file as it was and nothing
// half written; only where the folder refuses new files is a writable file rewritten in place.
// A path naming anything but a regular file is refused. Throws a Failure with the message the
// user sees.
void saveBmpFile(const QImage &raster, const QString &path);
