#include "controls/frame_watch.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

FrameWatch::FrameWatch(QWidget *painted, QObject *parent) : QObject(parent)
{
    painted->installEventFilter(this);
}

bool FrameWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (m_expected && event->type() == QEvent::Paint) {
        m_expected = false;
        QTimer::singleShot(0, this, &FrameWatch::shown);
    }
    return QObject::eventFilter(watched, event);
}
