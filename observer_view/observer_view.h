#pragma once

#include "platform/raster_display.h"
#include "platform/shown_raster.h"

#include <QWidget>

class ImageControl;
class QScreen;

// The observer's own screen: only the two stimuli, the test on the left and the comparison on the
// right, on a grey background, full screen and without a frame. Each raster pixel is the same
// whole number of device pixels as that screen's scale gives, copied without smoothing, and
// never enlarged to fill the screen: a side is in pixels on purpose. The two stand as far apart
// as in the experimenter's window, at the same scale, centred on the screen.
//
// It shows the window's two images as they are drawn, at the same moments. The observer's ↑ and
// ↓ go to the comparison field as if pressed there; no other key does anything here. The pointer
// is hidden while it rests on the view.
class ObserverView : public QWidget, public RasterDisplay
{
    Q_OBJECT

public:
    ObserverView(const ImageControl *test, const ImageControl *comparison, int backgroundGrey,
                 QWidget *keysGoTo, QWidget *parent);

    // Shows the view over the whole of this screen.
    void showOn(QScreen *screen);

    [[nodiscard]] QRect stimulusArea() const override;
    void compareWithScreen(const QImage &shown, const QRect &area,
                           ReadBack &readBack) const override;

signals:
    // Its screen went away (unplugged): the view has closed.
    void screenLost();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] ShownRaster shown(const ImageControl *image) const;
    void forward(QKeyEvent *event);

    const ImageControl *m_test;
    const ImageControl *m_comparison;
    QColor m_background;
    QWidget *m_keysGoTo;
    QScreen *m_screen = nullptr;
};
