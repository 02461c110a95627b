#pragma once

// The marks of a picture as an independent reader sees them: svg_marks.py, with Python's
// xml.etree, reads the SVG; and where the value axis puts a value, from the plot's frame.

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QString>

struct SvgMark
{
    QString shape; // "circle", or "path" for a closed polygon
    QColor fill;
    QPointF centre;
};

struct SvgPicture
{
    QSizeF size;
    QRectF frame; // the plot's
    QList<SvgMark> marks;
    QString error; // empty when it was read

    // The marks of one colour inside the frame (the legend's samples are outside it).
    [[nodiscard]] QList<SvgMark> plotted(const QColor &fill) const
    {
        QList<SvgMark> found;
        for (const SvgMark &mark : marks)
            if (mark.fill == fill && frame.adjusted(-12, -12, 12, 12).contains(mark.centre))
                found << mark;
        return found;
    }
    // The height of a grey level on an axis from 0 at the frame's foot to 255 at its head.
    [[nodiscard]] double yOfGreyLevel(double value) const
    {
        return frame.bottom() - value / 255 * frame.height();
    }
    // The column, from 0, that holds a point.
    [[nodiscard]] int columnAt(double x, int columns) const
    {
        return int((x - frame.left()) / (frame.width() / columns));
    }
};

inline SvgPicture readSvgMarks(const QString &path)
{
    SvgPicture picture;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(LIGHTNESS_TESTS_DIR "/svg_marks.py"), path});
    if (!python.waitForFinished(20000) || python.exitCode() != 0) {
        picture.error = QString::fromLocal8Bit(python.readAllStandardError());
        return picture;
    }
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    picture.size =
        QSizeF(read[QStringLiteral("width")].toDouble(), read[QStringLiteral("height")].toDouble());
    const QJsonObject frame = read[QStringLiteral("frame")].toObject();
    if (frame.isEmpty())
        picture.error = QStringLiteral("no single frame");
    picture.frame = QRectF(
        frame[QStringLiteral("x")].toDouble(), frame[QStringLiteral("y")].toDouble(),
        frame[QStringLiteral("width")].toDouble(), frame[QStringLiteral("height")].toDouble());
    for (const QJsonValue &value : read[QStringLiteral("marks")].toArray()) {
        const QJsonObject mark = value.toObject();
        picture.marks.append(
            {mark[QStringLiteral("shape")].toString(),
             QColor(mark[QStringLiteral("fill")].toString()),
             QPointF(mark[QStringLiteral("x")].toDouble(), mark[QStringLiteral("y")].toDouble())});
    }
    return picture;
}
