#include "plot/picture_text.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QMap>
#include <QPainter>

namespace {

QString svgNumber(double value)
{
    return QString::number(value, 'f', 2);
}

// Where a line of `width` begins, from its anchor.
double lineStart(Qt::AlignmentFlag anchor, double width)
{
    if (anchor == Qt::AlignHCenter)
        return -width / 2;
    if (anchor == Qt::AlignRight)
        return -width;
    return 0;
}

} // namespace

void paintText(QPainter &painter, const PictureText &text)
{
    painter.save();
    painter.setFont(text.font);
    painter.setPen(text.colour);
    painter.translate(text.at);
    painter.rotate(text.angle);
    const QFontMetricsF metrics(text.font);
    double y = 0;
    for (const QString &line : text.lines) {
        painter.drawText(QPointF(lineStart(text.anchor, metrics.horizontalAdvance(line)), y), line);
        y += metrics.lineSpacing();
    }
    painter.restore();
}

QString svgFontFamilies(const QFont &font)
{
    QStringList families{QFontInfo(font).family()};
    for (const QString &family : font.families())
        if (!families.contains(family))
            families << family;
    QStringList named;
    for (const QString &family : std::as_const(families))
        named << u'\'' + family + u'\'';
    return (named << QStringLiteral("sans-serif")).join(QStringLiteral(", "));
}

QByteArray svgText(const PictureText &text)
{
    static const QMap<Qt::AlignmentFlag, QString> anchors{
        {Qt::AlignLeft, QStringLiteral("start")},
        {Qt::AlignHCenter, QStringLiteral("middle")},
        {Qt::AlignRight, QStringLiteral("end")}};
    const QFontMetricsF metrics(text.font);
    QString svg = QStringLiteral("<text text-anchor=\"%1\" font-family=\"%2\" font-size=\"%3\" "
                                 "font-weight=\"%4\" fill=\"%5\" xml:space=\"preserve\"")
                      .arg(anchors.value(text.anchor), svgFontFamilies(text.font).toHtmlEscaped())
                      .arg(text.font.pixelSize())
                      .arg(text.font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"),
                           text.colour.name());
    if (text.angle != 0)
        svg += QStringLiteral(" transform=\"rotate(%1 %2 %3)\"")
                   .arg(svgNumber(text.angle), svgNumber(text.at.x()), svgNumber(text.at.y()));
    svg += u'>';
    double y = text.at.y();
    // Each line held to Qt's width, so that another font takes the room the PNG shows.
    for (const QString &line : text.lines) {
        svg += QStringLiteral("<tspan x=\"%1\" y=\"%2\" textLength=\"%3\" "
                              "lengthAdjust=\"spacingAndGlyphs\">%4</tspan>")
                   .arg(svgNumber(text.at.x()), svgNumber(y),
                        svgNumber(metrics.horizontalAdvance(line)), line.toHtmlEscaped());
        y += metrics.lineSpacing();
    }
    return (svg + QStringLiteral("</text>\n")).toUtf8();
}
