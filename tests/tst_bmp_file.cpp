// The bitmap file's bytes: every header field, the order and padding of the pixel rows, and that
// another decoder reads back the same pixels.

#include "stimulus_file/bmp_file.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>
#include <QtEndian>

namespace {

// Neighbouring pixels differ by 7 across and 13 down, so a shifted or mirrored row changes the
// picture. Red, green and blue are equal, so swapped channels would not show here;
// rowsBottomFirstInBlueGreenRed looks for those.
QImage greyRaster(int width, int height)
{
    QImage raster(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Wraps at 256: x = 36, y = 1 gives 252 + 13 = 265, stored as 9.
            const int grey = (x * 7 + y * 13) % 256;
            raster.setPixel(x, y, qRgb(grey, grey, grey));
        }
    return raster;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per row of
// that table.
class TestBmpFile : public QObject
{
    Q_OBJECT

private slots:
    void headerFields_data();
    void headerFields();
    void rowsBottomFirstInBlueGreenRed();
    void oddWidthRowsArePadded();
    void anotherDecoderReadsTheSamePixels_data();
    void anotherDecoderReadsTheSamePixels();
};

void TestBmpFile::headerFields_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("value");

    // Read as a little-endian number, the file's first byte is the low one, so 'B' stays
    // unshifted.
    QTest::newRow("signature") << 0 << 2 << qint64('B' | ('M' << 8));
    // 54 bytes of headers, then 400 rows of 400 × 3 = 1200 bytes, a multiple of 4 that needs no
    // padding.
    QTest::newRow("file size") << 2 << 4 << qint64(480054);
    QTest::newRow("reserved 1") << 6 << 2 << qint64(0);
    QTest::newRow("reserved 2") << 8 << 2 << qint64(0);
    QTest::newRow("pixel data offset") << 10 << 4 << qint64(54);
    QTest::newRow("information header size") << 14 << 4 << qint64(40);
    QTest::newRow("width") << 18 << 4 << qint64(400);
    // In this format a positive height means that the rows run from the bottom up.
    QTest::newRow("height, positive") << 22 << 4 << qint64(400);
    QTest::newRow("planes") << 26 << 2 << qint64(1);
    QTest::newRow("bits per pixel") << 28 << 2 << qint64(24);
    QTest::newRow("compression none") << 30 << 4 << qint64(0);
    QTest::newRow("pixel data size") << 34 << 4 << qint64(480000);
    QTest::newRow("horizontal resolution") << 38 << 4 << qint64(0);
    QTest::newRow("vertical resolution") << 42 << 4 << qint64(0);
    QTest::newRow("colours used") << 46 << 4 << qint64(0);
    QTest::newRow("important colours") << 50 << 4 << qint64(0);
}

void TestBmpFile::headerFields()
{
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(qint64, value);
    const QByteArray bytes = bmpFileBytes(greyRaster(400, 400));
    QCOMPARE(bytes.size(), 480054);
    // Four-byte fields are read as signed, so a negative height would show as negative and not as
    // a huge positive number.
    const qint64 field = size == 2 ? qint64(qFromLittleEndian<quint16>(bytes.constData() + offset))
                                   : qint64(qFromLittleEndian<qint32>(bytes.constData() + offset));
    QCOMPARE(field, value);
}

void TestBmpFile::rowsBottomFirstInBlueGreenRed()
{
    QImage raster(4, 2, QImage::Format_RGB32); // 12 bytes a row: no padding
    const QRgb top[] = {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12)};
    const QRgb bottom[] = {qRgb(21, 22, 23), qRgb(24, 25, 26), qRgb(27, 28, 29), qRgb(30, 31, 32)};
    for (int x = 0; x < 4; ++x) {
        raster.setPixel(x, 0, top[x]);
        raster.setPixel(x, 1, bottom[x]);
    }

    const QByteArray pixels = bmpFileBytes(raster).mid(54);

    // The bottom row comes first, and its first pixel, qRgb(21, 22, 23), is stored as 23, 22, 21:
    // 17 16 15 in hexadecimal.
    const QByteArray expected("\x17\x16\x15\x1a\x19\x18\x1d\x1c\x1b\x20\x1f\x1e"
                              "\x03\x02\x01\x06\x05\x04\x09\x08\x07\x0c\x0b\x0a",
                              24);
    QCOMPARE(pixels, expected);
}

void TestBmpFile::oddWidthRowsArePadded()
{
    QImage raster(3, 2, QImage::Format_RGB32); // 9 bytes of pixels, padded to 12
    raster.fill(qRgb(50, 50, 50));
    raster.setPixel(2, 1, qRgb(140, 140, 140)); // bottom-right

    const QByteArray bytes = bmpFileBytes(raster);

    QCOMPARE(bytes.size(), 54 + 2 * 12);
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 2), quint32(78));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 34), quint32(24));
    // The length is given because the literal holds zero bytes, at which a constructor left to
    // find the end would stop.
    const QByteArray bottomRow("\x32\x32\x32\x32\x32\x32\x8c\x8c\x8c\0\0\0", 12);
    const QByteArray topRow("\x32\x32\x32\x32\x32\x32\x32\x32\x32\0\0\0", 12);
    QCOMPARE(bytes.mid(54, 12), bottomRow);
    QCOMPARE(bytes.mid(66, 12), topRow);
}

void TestBmpFile::anotherDecoderReadsTheSamePixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("stimulus") << QSize(400, 400);
    // 37 × 3 = 111 bytes a row, padded to 112; the single pixel below has 3 bytes, padded to 4.
    QTest::newRow("odd width") << QSize(37, 5);
    QTest::newRow("one pixel") << QSize(1, 1);
}

void TestBmpFile::anotherDecoderReadsTheSamePixels()
{
    QFETCH(QSize, size);
    const QImage raster = greyRaster(size.width(), size.height());
    QByteArray bytes = bmpFileBytes(raster);
    // The buffer reads `bytes` itself and not a copy, so the array has to outlive it.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "bmp");
    const QImage decoded = reader.read();
    QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
    // Images of different formats compare as unequal, so the decoded one is brought to the
    // raster's format first.
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), raster);
}

QTEST_GUILESS_MAIN(TestBmpFile)
#include "tst_bmp_file.moc"
