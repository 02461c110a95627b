#pragma once

#include "platform/canvas.h"
#include "platform/read_back.h"

#include <QImage>
#include <QWidget>

#include <optional>

// Shows a raster unscaled from its top-left corner and owns the canvas that draws into it.
// The raster is made, at the control's size, the first time anything is drawn.
class ImageControl : public QWidget
{
    Q_OBJECT

public:
    explicit ImageControl(QWidget *parent = nullptr);

    [[nodiscard]] Canvas &canvas();
    [[nodiscard]] const QImage &raster() const { return m_raster; }

    // Adds to `readBack` what the screen shows of the raster, over the part of this control that
    // lies in `area` (window coordinates), read back from the screen into `shown` (device
    // pixels, covering `area` or the part of it that is on the screen).
    void compareWithScreen(const QImage &shown, const QRect &area, ReadBack &readBack) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Device pixels per raster pixel, and where the raster stands in device pixels.
    [[nodiscard]] int pixelFactor() const;
    [[nodiscard]] QRect shownArea() const;
    // The control's own (logical) pixels that show these raster pixels.
    [[nodiscard]] QRect controlArea(const QRect &rasterArea) const;

    QImage m_raster;
    std::optional<Canvas> m_canvas;
};
