#include "measuring_window/grey_screen.h"

#include "platform/translation.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

GreyScreen::GreyScreen(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(translated("GreyScreen", "輝度の測定: 画面"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void GreyScreen::showOn(QScreen *screen)
{
    setScreen(screen);
    setGeometry(screen->geometry());
    // Not showFullScreen(), which would take the keyboard from the dialog.
    setWindowState(Qt::WindowFullScreen);
    show();
}

void GreyScreen::setGrey(int grey)
{
    m_grey = QColor(grey, grey, grey);
    update();
}

void GreyScreen::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_grey);
}
