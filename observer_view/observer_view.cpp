#include "observer_view/observer_view.h"

#include "platform/image_control.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTransform>

namespace {

// As far apart as the two images in the experimenter's window, in stimulus pixels.
constexpr int gap = 24;
// The stimulus size before the first drawing makes its raster.
constexpr QSize stimulusSize(400, 400);

} // namespace

ObserverView::ObserverView(const ImageControl *test, const ImageControl *comparison,
                           int backgroundGrey, QWidget *keysGoTo, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_test(test), m_comparison(comparison),
      m_background(backgroundGrey, backgroundGrey, backgroundGrey), m_keysGoTo(keysGoTo)
{
    setWindowTitle(QStringLiteral("観察者の画面"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The keyboard stays where it was: it comes here when the observer's screen is clicked.
    setAttribute(Qt::WA_ShowWithoutActivating);
    for (const ImageControl *image : {test, comparison}) {
        connect(image, &ImageControl::rasterChanged, this, [this, image](const QRect &area) {
            update(logicalArea(shown(image).deviceArea(area), devicePixelRatioF()));
        });
    }
    connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen *screen) {
        if (screen == m_screen) {
            m_screen = nullptr;
            close();
            emit screenLost();
        }
    });
}

void ObserverView::showOn(QScreen *screen)
{
    m_screen = screen;
    setScreen(screen);
    setGeometry(screen->geometry());
    // Not showFullScreen(), which would take the keyboard from the experimenter's window.
    setWindowState(Qt::WindowFullScreen);
    show();
}

ShownRaster ObserverView::shown(const ImageControl *image) const
{
    const int factor = pixelFactor(devicePixelRatioF());
    const QSize test = m_test->raster().isNull() ? stimulusSize : m_test->raster().size();
    const QSize comparison =
        m_comparison->raster().isNull() ? stimulusSize : m_comparison->raster().size();
    const QSize both(test.width() + gap + comparison.width(),
                     std::max(test.height(), comparison.height()));
    const QSize device = (QSizeF(size()) * devicePixelRatioF()).toSize();
    const QPoint corner((device.width() - both.width() * factor) / 2,
                        (device.height() - both.height() * factor) / 2);
    const QPoint offset = image == m_test ? QPoint() : QPoint((test.width() + gap) * factor, 0);
    const QSize size = (image == m_test ? test : comparison) * factor;
    return {image->raster(), QRect(corner + offset, size), factor};
}

void ObserverView::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio)); // device pixels
    const QRect exposed =
        QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio)
            .toAlignedRect();
    const ShownRaster test = shown(m_test), comparison = shown(m_comparison);
    // The background where no stimulus stands, then the stimuli.
    const QRegion background = QRegion(exposed) - test.target - comparison.target;
    for (const QRect &part : background)
        painter.fillRect(part, m_background);
    test.paint(painter, exposed);
    comparison.paint(painter, exposed);
}

QRect ObserverView::stimulusArea() const
{
    return logicalArea(shown(m_test).target | shown(m_comparison).target, devicePixelRatioF());
}

void ObserverView::compareWithScreen(const QImage &shownOnScreen, const QRect &area,
                                     ReadBack &readBack) const
{
    if (!isVisible())
        return;
    const QPoint areaCorner = (QPointF(area.topLeft()) * devicePixelRatioF()).toPoint();
    for (const ImageControl *image : {m_test, m_comparison}) {
        const ShownRaster raster = shown(image);
        raster.compareWithScreen(shownOnScreen, raster.target.translated(-areaCorner), readBack);
    }
}

void ObserverView::forward(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        return; // no other key of the observer's does anything
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                   event->isAutoRepeat(), quint16(event->count()));
    QApplication::sendEvent(m_keysGoTo, &copy);
}

void ObserverView::keyPressEvent(QKeyEvent *event)
{
    forward(event);
}

void ObserverView::keyReleaseEvent(QKeyEvent *event)
{
    forward(event);
}
