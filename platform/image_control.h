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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_raster;
    std::optional<Canvas> m_canvas;
};
