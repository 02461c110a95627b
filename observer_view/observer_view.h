#pragma once

#include "controls/raster_display.h"
#include "controls/shown_raster.h"
#include "experiment/comparison_position.h"

#include <QHash>
#include <QWidget>

class ImageControl;
class QScreen;
class SpinEdit;

// The observer's own screen: only the two stimuli, the test on the left and the comparison on the
// right, on a grey background, full screen and without a frame. Each raster pixel is the same
// whole number of device pixels as that screen's scale gives, copied without smoothing, and
// never enlarged to fill the screen: a side is in pixels on purpose. The two stand as far apart
// as in the experimenter's window, at the same scale, centred on the screen.
//
// It shows the window's two images as they are drawn, at the same moments. The observer's ↑ and
// ↓ go to the comparison field as if pressed there; no other key does anything here. The pointer
// is hidden while it rests on the view.
//
// Where the observer paces the session, it may show its background alone (between trials) or a
// text on it (before the first trial and after the last) instead of the stimuli; PageUp and
// PageDown step the comparison by ten while the stimuli are shown, and a fresh press of Enter or
// Space (never a key's repeat) is passed on as enterPressed().
class ObserverView : public QWidget, public RasterDisplay
{
    Q_OBJECT

public:
    ObserverView(const ImageControl *test, const ImageControl *comparison, int backgroundGrey,
                 SpinEdit *comparisonField, QWidget *parent);

    // Shows the view over the whole of this screen.
    void showOn(QScreen *screen);

    // The comparison on this side, the test stimulus on the other.
    void setComparisonPosition(ComparisonPosition position);
    // What the view shows: the stimuli, its background alone, or a text on the background.
    void showStimuli();
    void showBackground();
    void showText(const QString &text);
    [[nodiscard]] bool showsStimuli() const { return m_showing == Showing::Stimuli; }
    // The observer's keys as a paced session takes them.
    void setPaced(bool paced) { m_paced = paced; }

    [[nodiscard]] QRect stimulusArea() const override;
    void compareWithScreen(const QImage &shown, const QRect &area,
                           ReadBack &readBack) const override;

signals:
    // Its screen went away (unplugged): the view has closed.
    void screenLost();
    // A fresh press of Enter or Space, in a paced session.
    void enterPressed();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    enum class Showing { Stimuli, Background, Text };

    [[nodiscard]] ShownRaster shown(const ImageControl *image) const;
    [[nodiscard]] bool takes(int key) const;
    void forward(QKeyEvent *event);
    void setShowing(Showing showing);
    void paintText(QPainter &painter) const;

    const ImageControl *m_test;
    const ImageControl *m_comparison;
    QColor m_background;
    SpinEdit *m_comparisonField;
    QScreen *m_screen = nullptr;
    ComparisonPosition m_position = ComparisonPosition::Right;
    Showing m_showing = Showing::Stimuli;
    QString m_text;
    bool m_paced = false;
    QHash<int, quint64> m_lastRelease; // when each key was last let go, as the server tells it
};
