#include "window/screen_check.h"

#include "controls/error_box.h"
#include "controls/frame_watch.h"
#include "controls/raster_display.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

ScreenCheck::ScreenCheck(QWidget *window, QList<const RasterDisplay *> displays,
                         QWidget *paintedLast, QObject *parent)
    : QObject(parent), m_window(window), m_displays(std::move(displays)),
      m_frame(new FrameWatch(paintedLast, this))
{
    m_keysRest.setSingleShot(true);
    m_keysRest.setInterval(500);
    connect(m_frame, &FrameWatch::shown, this, [this] {
        emit trialShown();
        if (!m_transformed)
            m_keysRest.start();
    });
    connect(&m_keysRest, &QTimer::timeout, this, [this] { reportFailures([this] { check(); }); });
}

void ScreenCheck::afterTrial()
{
    m_frame->expect();
}

void ScreenCheck::observerActed()
{
    if (m_keysRest.isActive())
        m_keysRest.start();
}

QRect ScreenCheck::stimuliArea() const
{
    QRect area;
    for (const RasterDisplay *display : m_displays)
        area |= display->stimulusArea();
    return area;
}

ReadBack::Verdict ScreenCheck::readBackStimuli() const
{
    QScreen *screen = m_window->screen();
    // Only what lies on the screen can be read back: elsewhere the read-back holds anything.
    const QRect screenArea(m_window->mapFromGlobal(screen->geometry().topLeft()),
                           screen->geometry().size());
    const QRect area = stimuliArea() & screenArea;
    ReadBack readBack;
    // Read back in bands: a few small transfers instead of one large copy held at once.
    constexpr int band = 100;
    for (int top = area.top(); top <= area.bottom(); top += band) {
        const QRect strip(area.left(), top, area.width(), std::min(band, area.bottom() + 1 - top));
        const QImage shown =
            screen
                ->grabWindow(m_window->winId(), strip.x(), strip.y(), strip.width(), strip.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        if (shown.isNull())
            return ReadBack::Verdict::Inconclusive; // this platform cannot read its screen back
        for (const RasterDisplay *display : m_displays)
            display->compareWithScreen(shown, strip, readBack);
    }
    return readBack.verdict();
}

void ScreenCheck::check()
{
    const ReadBack::Verdict verdict = readBackStimuli();
    m_transformed = verdict == ReadBack::Verdict::Transformed;
    emit checked(verdict);
}
