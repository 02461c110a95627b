#include "observer_view/observer_view.h"

#include "controls/image_control.h"
#include "controls/spin_edit.h"
#include "platform/translation.h"

#include <QApplication>
#include <QFontMetrics>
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

// The keys the view handles: the comparison's steps always, and in a paced session the observer's
// answer and the large steps.
bool isStep(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down;
}

bool isAnswer(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

bool isLargeStep(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

} // namespace

ObserverView::ObserverView(const ImageControl *test, const ImageControl *comparison,
                           int backgroundGrey, SpinEdit *comparisonField, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_test(test), m_comparison(comparison),
      m_background(backgroundGrey, backgroundGrey, backgroundGrey),
      m_comparisonField(comparisonField)
{
    setWindowTitle(translated("ObserverView", "観察者の画面"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The keyboard stays where it was: it comes here when the observer's screen is clicked.
    setAttribute(Qt::WA_ShowWithoutActivating);
    for (const ImageControl *image : {test, comparison}) {
        connect(image, &ImageControl::rasterChanged, this, [this, image](const QRect &area) {
            if (m_showing == Showing::Stimuli)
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

void ObserverView::setComparisonPosition(ComparisonPosition position)
{
    if (position != m_position) {
        m_position = position;
        // Both stimuli together cover the same area on either side; the background alone, or a
        // text, shows nothing of them.
        if (m_showing == Showing::Stimuli)
            update(stimulusArea());
    }
}

void ObserverView::showStimuli()
{
    setShowing(Showing::Stimuli);
}

void ObserverView::showBackground()
{
    setShowing(Showing::Background);
}

void ObserverView::showText(const QString &text)
{
    m_text = text;
    setShowing(Showing::Text);
}

void ObserverView::setShowing(Showing showing)
{
    // Between the stimuli and the background alone only the stimuli's area changes. Repainting
    // no more than that takes the stimuli away at the observer's Enter, and brings the next ones,
    // in a fraction of a whole screen's time: a whole screen of 3840 × 2160 is 33 MB for the
    // display server, and held the stimuli there for 20 ms.
    const bool text = showing == Showing::Text || m_showing == Showing::Text;
    m_showing = showing;
    if (text)
        update();
    else
        update(stimulusArea());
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
    const bool standsRight = (image == m_comparison) == (m_position == ComparisonPosition::Right);
    const int leftWidth =
        m_position == ComparisonPosition::Right ? test.width() : comparison.width();
    const QPoint offset = standsRight ? QPoint((leftWidth + gap) * factor, 0) : QPoint();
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
    if (m_showing != Showing::Stimuli) {
        painter.fillRect(exposed, m_background);
        if (m_showing == Showing::Text)
            paintText(painter);
        return;
    }
    const ShownRaster test = shown(m_test), comparison = shown(m_comparison);
    // The background where no stimulus stands, then the stimuli.
    const QRegion background = QRegion(exposed) - test.target - comparison.target;
    for (const QRect &part : background)
        painter.fillRect(part, m_background);
    test.paint(painter, exposed);
    comparison.paint(painter, exposed);
}

void ObserverView::paintText(QPainter &painter) const
{
    // Centred, in the window's typeface, light on a dark background and dark on a light one.
    painter.resetTransform();
    QFont font(QStringList{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPixelSize(28);
    painter.setPen(m_background.red() < 128 ? Qt::white : Qt::black);
    const QRect area = rect().adjusted(width() / 5, 0, -width() / 5, 0);
    constexpr int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // Smaller where a small screen (or a large scale) would cut the text off at its edges.
    while (font.pixelSize() > 8 &&
           QFontMetrics(font, painter.device()).boundingRect(area, flags, m_text).height() >
               area.height())
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.drawText(area, flags, m_text);
}

QRect ObserverView::stimulusArea() const
{
    return logicalArea(shown(m_test).target | shown(m_comparison).target, devicePixelRatioF());
}

void ObserverView::compareWithScreen(const QImage &shownOnScreen, const QRect &area,
                                     ReadBack &readBack) const
{
    if (!isVisible() || m_showing != Showing::Stimuli)
        return;
    const QPoint areaCorner = (QPointF(area.topLeft()) * devicePixelRatioF()).toPoint();
    for (const ImageControl *image : {m_test, m_comparison}) {
        const ShownRaster raster = shown(image);
        raster.compareWithScreen(shownOnScreen, raster.target.translated(-areaCorner), readBack);
    }
}

bool ObserverView::takes(int key) const
{
    return isStep(key) || (m_paced && (isAnswer(key) || isLargeStep(key)));
}

bool ObserverView::event(QEvent *event)
{
    // A key the view takes is never a shortcut: saying so at once spares each of the observer's
    // steps Qt's search through the program's shortcuts (some 15 microseconds, more for a trial's
    // first key, when that code has gone cold).
    if (event->type() == QEvent::ShortcutOverride &&
        takes(static_cast<QKeyEvent *>(event)->key())) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ObserverView::forward(QKeyEvent *event)
{
    if (!isStep(event->key()))
        return; // no other key of the observer's does anything
    if (m_paced && m_showing != Showing::Stimuli)
        return;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                   event->isAutoRepeat(), quint16(event->count()));
    QApplication::sendEvent(m_comparisonField, &copy);
}

void ObserverView::keyPressEvent(QKeyEvent *event)
{
    if (m_paced) {
        const int key = event->key();
        if (isAnswer(key)) {
            // A key held down repeats: the X server sends each repeat as a release and a press at
            // the same moment, which Qt does not always mark. Only a press of a key that was let
            // go before is the observer's answer.
            const bool repeat =
                event->isAutoRepeat() || m_lastRelease.value(key, 0) == event->timestamp();
            if (!repeat)
                emit enterPressed();
            return;
        }
        if (isLargeStep(key) && m_showing == Showing::Stimuli) {
            m_comparisonField->step(key == Qt::Key_PageUp ? 10 : -10);
            return;
        }
    }
    forward(event);
}

void ObserverView::keyReleaseEvent(QKeyEvent *event)
{
    m_lastRelease.insert(event->key(), event->timestamp());
    forward(event);
}
