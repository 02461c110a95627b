#pragma once

#include "luminance/luminance_table.h"

#include <QList>
#include <QWidget>

class QPainter;

// A screen's measured luminance against the grey level: the points joined by straight lines, as
// the table interpolates between them, on axes from 0 to 255 and from 0 cd/m² to the highest
// reading. Drawn into any rectangle of any painter, for the dialog and for pictures.
void paintLuminanceCurve(QPainter &painter, const QRect &area, const QList<LuminancePoint> &points);

// The curve in a window.
class LuminanceCurve : public QWidget
{
    Q_OBJECT

public:
    explicit LuminanceCurve(QWidget *parent = nullptr);

    void setPoints(const QList<LuminancePoint> &points);
    [[nodiscard]] QSize sizeHint() const override { return {420, 280}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<LuminancePoint> m_points;
};
