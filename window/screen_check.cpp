#include "window/screen_check.h"

#include "platform/error_box.h"
#include "platform/image_control.h"
#include "platform/message_box.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

ScreenCheck::ScreenCheck(QList<ImageControl *> images, QWidget *parent)
    : QObject(parent), m_images(std::move(images))
{
    // The last image painted after a trial tells when the trial is on the screen.
    m_images.last()->installEventFilter(this);
}

void ScreenCheck::afterTrial()
{
    m_pending = true;
}

bool ScreenCheck::eventFilter(QObject *watched, QEvent *event)
{
    if (m_pending && event->type() == QEvent::Paint) {
        m_pending = false;
        // The paint is flushed to the screen before the event loop turns again.
        QTimer::singleShot(0, this, [this] {
            emit trialShown();
            if (!m_told)
                reportFailures([this] { check(); });
        });
    }
    return QObject::eventFilter(watched, event);
}

QRect ScreenCheck::stimuliArea() const
{
    QRect area;
    for (const ImageControl *image : m_images)
        area |= image->geometry();
    return area;
}

ReadBack::Verdict ScreenCheck::readBackStimuli() const
{
    auto *window = qobject_cast<QWidget *>(parent());
    QScreen *screen = window->screen();
    // Only what lies on the screen can be read back: elsewhere the read-back holds anything.
    const QRect screenArea(window->mapFromGlobal(screen->geometry().topLeft()),
                           screen->geometry().size());
    const QRect area = stimuliArea() & screenArea;
    ReadBack readBack;
    // Read back in bands: a few small transfers instead of one large copy held at once.
    constexpr int band = 100;
    for (int top = area.top(); top <= area.bottom(); top += band) {
        const QRect strip(area.left(), top, area.width(), std::min(band, area.bottom() + 1 - top));
        const QImage shown =
            screen->grabWindow(window->winId(), strip.x(), strip.y(), strip.width(), strip.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        if (shown.isNull())
            return ReadBack::Verdict::Inconclusive; // this platform cannot read its screen back
        for (const ImageControl *image : m_images)
            image->compareWithScreen(shown, strip, readBack);
    }
    return readBack.verdict();
}

void ScreenCheck::check()
{
    const ReadBack::Verdict verdict = readBackStimuli();
    emit checked(verdict);
    if (verdict != ReadBack::Verdict::Transformed)
        return;
    m_told = true;
    // Said below the stimuli, not over them, and without taking the keyboard: the observer's keys
    // still reach the comparison field, and the experimenter closes the message when it has been
    // read.
    auto *box =
        new MessageBox(QMessageBox::Warning, ErrorBox::caption(),
                       QStringLiteral("画面に表示された刺激の明るさが、描いた明るさと一致しません。"
                                      "画面が各色 8 ビットで表示していないか、色の補正や拡大が"
                                      "掛かっています。このままでは刺激を正確に提示できません。"),
                       qobject_cast<QWidget *>(parent()));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    box->move(box->parentWidget()->mapToGlobal(stimuliArea().bottomLeft() + QPoint(0, 8)));
    box->show();
}
