#include "stimulus_file/bmp_file.h"

#include "platform/failure.h"
#include "platform/translation.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace {

constexpr int fileHeaderSize = 14;
constexpr int infoHeaderSize = 40;
constexpr int bytesPerPixel = 3;

[[nodiscard]] qint64 rowSize(int width)
{
    return (qint64(width) * bytesPerPixel + 3) / 4 * 4;
}

template <typename T> void put(QByteArray &bytes, qint64 offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

} // namespace

QByteArray bmpFileBytes(const QImage &raster)
{
    const QImage rgb = raster.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    const qint64 pixelDataOffset = fileHeaderSize + infoHeaderSize;
    const qint64 pixelDataSize = rowSize(width) * height;

    QByteArray bytes(pixelDataOffset + pixelDataSize, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put<quint32>(bytes, 2, quint32(pixelDataOffset + pixelDataSize));
    put<quint32>(bytes, 10, quint32(pixelDataOffset));
    put<quint32>(bytes, 14, infoHeaderSize);
    put<qint32>(bytes, 18, width);
    put<qint32>(bytes, 22, height); // positive: bottom row first
    put<quint16>(bytes, 26, 1);     // planes
    put<quint16>(bytes, 28, 24);    // bits per pixel
    put<quint32>(bytes, 34, quint32(pixelDataSize));
    // Compression, resolution and colour counts stay 0; so do the reserved fields and padding.

    char *out = bytes.data() + pixelDataOffset;
    for (int y = height - 1; y >= 0; --y, out += rowSize(width)) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            out[x * 3 + 0] = char(qBlue(row[x]));
            out[x * 3 + 1] = char(qGreen(row[x]));
            out[x * 3 + 2] = char(qRed(row[x]));
        }
    }
    return bytes;
}

void saveBmpFile(const QImage &raster, const QString &path)
{
    const QString cannotCreate = translated("BmpFile", "ファイル %1 を作成できません").arg(path);
    const QString cannotWrite = translated("BmpFile", "ストリームへの書き込みエラー");
    // Only a regular file is ever replaced. Anything else the path names (a device, a FIFO, a
    // socket, directly or through a link) is refused without being opened: opening a FIFO would
    // block, and a device must not be swapped for a file. QSaveFile would also take an empty name
    // for a file in the current folder.
    const QFileInfo existing(path);
    if (path.isEmpty() || (existing.exists() && !existing.isFile()))
        throw Failure(cannotCreate);

    const QByteArray bytes = bmpFileBytes(raster);
    QSaveFile file(path);
    // The new file is completed beside the old one and only then renamed over it. Where the
    // folder refuses a new file but the file itself may be written, it is rewritten in place:
    // the user may save there, though a failure part-way then leaves it half written.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(cannotCreate);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw Failure(cannotWrite);
    }
    // commit() flushes the new file to disk before it renames it; when the rename (or the link
    // that gives the new file its name) is refused, the file could not be created there.
    if (!file.commit() || file.error() != QFileDevice::NoError)
        throw Failure(file.error() == QFileDevice::RenameError ? cannotCreate : cannotWrite);
}
