#pragma once

// Stimuli as they must look, built pixel by pixel without the program's drawing code, and a
// comparison that names the first pixel that differs.

#include <QImage>
#include <QString>
#include <QTest>

// `squareGrey` < 0 means the surround without a square.
inline QImage expectedStimulus(int surroundGrey, int corner, int side, int squareGrey)
{
    QImage image(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const bool inSquare = squareGrey >= 0 && x >= corner && x < corner + side &&
                                  y >= corner && y < corner + side;
            const int grey = inSquare ? squareGrey : surroundGrey;
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

// The default 60-pixel square, corners (170, 170) and (230, 230).
inline QImage defaultSquare(int surroundGrey, int squareGrey)
{
    return expectedStimulus(surroundGrey, 170, 60, squareGrey);
}

inline QString firstDifference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size differs");
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("(%1, %2): grey %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(qRed(actual.pixel(x, y)))
                    .arg(qRed(expected.pixel(x, y)));
    return {};
}

#define COMPARE_IMAGE(actual, expected)                                                            \
    do {                                                                                           \
        const QString difference = firstDifference((actual), (expected));                          \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                    \
    } while (false)
