#pragma once

#include "controls/raster_display.h"
#include "controls/shown_raster.h"
#include "platform/canvas.h"

#include <QImage>
#include <QWidget>

#include <optional>

// Shows a raster, centred, each raster pixel the same whole number of device pixels, and owns the
// canvas that draws into it. The raster is made, at the control's size, the first time anything
// is drawn.
class ImageControl : public QWidget, public RasterDisplay
{
    Q_OBJECT

public:
    explicit ImageControl(QWidget *parent = nullptr);

    [[nodiscard]] Canvas &canvas();
    [[nodiscard]] const QImage &raster() const { return m_raster; }

    [[nodiscard]] QRect stimulusArea() const override { return geometry(); }
    void compareWithScreen(const QImage &shown, const QRect &area,
                           ReadBack &readBack) const override;

signals:
    // These raster pixels were drawn: whatever else shows the raster shows them again.
    void rasterChanged(const QRect &rasterArea);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] ShownRaster shown() const;

    QImage m_raster;
    std::optional<Canvas> m_canvas;
};
