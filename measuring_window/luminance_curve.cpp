#include "measuring_window/luminance_curve.h"

#include "platform/translation.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// A round step for the luminance axis, so that its labels are short: 1, 2 or 5 times a power of
// ten, giving at most five steps up to `highest`.
double luminanceStep(double highest)
{
    const double rough = highest / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double multiple : {1.0, 2.0, 5.0}) {
        if (multiple * power >= rough)
            return multiple * power;
    }
    return 10 * power;
}

// Fixed to 0.1 cd/m² and so on, without the float's noise (0.30000000000000004).
QString label(double value, double step)
{
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step)));
    return QString::number(value, 'f', decimals);
}

} // namespace

void paintLuminanceCurve(QPainter &painter, const QRect &area, const QList<LuminancePoint> &points)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height();

    double highest = 0;
    for (const LuminancePoint &point : points)
        highest = std::max(highest, point.luminance);
    const double step = highest > 0 ? luminanceStep(highest) : 1;
    const double top = std::ceil(highest / step - 1e-9) * step;
    const double axisTop = top > 0 ? top : step;

    // A margin all round; room for the labels within it.
    const QRect inner = area.adjusted(line, line / 2, -line, -line / 2);
    const int left = inner.left() + metrics.horizontalAdvance(label(axisTop, step)) + line / 2;
    const QRect plot(QPoint(left, inner.top() + 2 * line),
                     QPoint(inner.right() - line, inner.bottom() - 3 * line));
    const auto at = [&](double grey, double luminance) {
        return QPointF(plot.left() + plot.width() * grey / 255,
                       plot.bottom() - plot.height() * luminance / axisTop);
    };

    // The axes, their steps and their names.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    for (const int grey : {0, 64, 128, 192, 255}) {
        const QPointF tick = at(grey, 0);
        painter.drawLine(tick, tick + QPointF(0, line / 3.0));
        const QString text = QString::number(grey);
        painter.drawText(QRectF(tick.x() - 2 * line, tick.y() + line / 2.0, 4 * line, line),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
    for (double luminance = 0; luminance <= axisTop + step / 2; luminance += step) {
        const QPointF tick = at(0, luminance);
        painter.setPen(QPen(QColor(220, 220, 220), 1));
        painter.drawLine(tick, QPointF(plot.right(), tick.y()));
        painter.setPen(QPen(Qt::black, 1));
        painter.drawText(
            QRectF(inner.left(), tick.y() - line / 2.0, left - inner.left() - line / 3.0, line),
            Qt::AlignRight | Qt::AlignVCenter, label(luminance, step));
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + 1.6 * line, plot.width(), line),
                     Qt::AlignHCenter, translated("LuminanceCurve", "階調"));
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), line), Qt::AlignLeft,
                     translated("LuminanceCurve", "輝度 (cd/m²)"));

    // The readings, joined as the table interpolates between them.
    QPainterPath curve;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF point = at(points[i].grey, points[i].luminance);
        if (i == 0)
            curve.moveTo(point);
        else
            curve.lineTo(point);
    }
    const QColor ink(0, 80, 160);
    painter.setPen(QPen(ink, 2));
    painter.drawPath(curve);
    painter.setBrush(ink);
    for (const LuminancePoint &point : points)
        painter.drawEllipse(at(point.grey, point.luminance), 3.5, 3.5);
    painter.restore();
}

LuminanceCurve::LuminanceCurve(QWidget *parent) : QWidget(parent) {}

void LuminanceCurve::setPoints(const QList<LuminancePoint> &points)
{
    m_points = points;
    update();
}

void LuminanceCurve::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintLuminanceCurve(painter, rect(), m_points);
}
