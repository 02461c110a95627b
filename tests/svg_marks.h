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
    QString shape;   // "circle", or "path" for a closed polygon
    int corners = 0; // of a polygon
    QColor fill;
    QPointF centre;
    QRectF bounds;
    int order = 0; // among the marks and lines, as drawn
};

// An open line: a bar, its end, a grid line.
struct SvgLine
{
    QColor stroke;
    QList<QPointF> points;
    int order = 0;
};

struct SvgText
{
    QStringList lines;
    QList<double> widths; // of each line, as the picture holds it to
    QPointF at;           // the first line's
    QString anchor;
    QString family;
    QString transform;
};

struct SvgPicture
{
    QSizeF size;
    QRectF frame; // the plot's
    QList<SvgMark> marks;
    QList<SvgLine> lines;
    QList<SvgText> texts;
    QString error; // empty when it was read

    // The axis's 0 and 255 stand this far inside the frame, so that a mark at either end is drawn
    // whole within it.
    static constexpr double inset = 10;

    // The marks of one colour inside the frame (the legend's samples are outside it).
    [[nodiscard]] QList<SvgMark> plotted(const QColor &fill) const
    {
        QList<SvgMark> found;
        for (const SvgMark &mark : marks)
            if (mark.fill == fill && frame.adjusted(-12, -12, 12, 12).contains(mark.centre))
                found << mark;
        return found;
    }
    // The height of a grey level on an axis from 0 near the frame's foot to 255 near its head.
    [[nodiscard]] double yOfGreyLevel(double value) const
    {
        return frame.bottom() - inset - value / 255 * (frame.height() - 2 * inset);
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
    const auto number = [](const QJsonObject &object, const char *name) {
        return object[QLatin1String(name)].toDouble();
    };
    for (const QJsonValue &value : read[QStringLiteral("marks")].toArray()) {
        const QJsonObject mark = value.toObject();
        picture.marks.append({mark[QStringLiteral("shape")].toString(),
                              mark[QStringLiteral("corners")].toInt(),
                              QColor(mark[QStringLiteral("fill")].toString()),
                              QPointF(number(mark, "x"), number(mark, "y")),
                              QRectF(QPointF(number(mark, "left"), number(mark, "top")),
                                     QPointF(number(mark, "right"), number(mark, "bottom"))),
                              mark[QStringLiteral("order")].toInt()});
    }
    for (const QJsonValue &value : read[QStringLiteral("lines")].toArray()) {
        const QJsonObject line = value.toObject();
        SvgLine drawn{QColor(line[QStringLiteral("stroke")].toString()),
                      {},
                      line[QStringLiteral("order")].toInt()};
        for (const QJsonValue &point : line[QStringLiteral("points")].toArray())
            drawn.points << QPointF(point[0].toDouble(), point[1].toDouble());
        picture.lines << drawn;
    }
    for (const QJsonValue &value : read[QStringLiteral("texts")].toArray()) {
        const QJsonObject text = value.toObject();
        QStringList lines;
        for (const QJsonValue &line : text[QStringLiteral("lines")].toArray())
            lines << line.toString();
        QList<double> widths;
        for (const QJsonValue &width : text[QStringLiteral("widths")].toArray())
            widths << width.toDouble();
        picture.texts.append({lines, widths, QPointF(number(text, "x"), number(text, "y")),
                              text[QStringLiteral("anchor")].toString(),
                              text[QStringLiteral("family")].toString(),
                              text[QStringLiteral("transform")].toString()});
    }
    return picture;
}
