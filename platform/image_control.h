#pragma once

#include "canvas.h"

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

    // Reads the control back from the screen: false when any pixel there differs from the
    // raster (a display of fewer than 8 bits a channel, a colour change, scaling); true, too,
    // when the platform cannot read its screen back and so cannot tell.
    [[nodiscard]] bool isShownExactly() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Device pixels per raster pixel, and where the raster stands in device pixels.
    [[nodiscard]] int pixelFactor() const;
    [[nodiscard]] QRect shownArea() const;

    QImage m_raster;
    std::optional<Canvas> m_canvas;
};
