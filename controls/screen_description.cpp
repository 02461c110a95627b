#include "controls/screen_description.h"

#include <QScreen>

QJsonObject describeScreen(const QScreen *screen)
{
    if (!screen)
        return {};
    return QJsonObject{
        {QStringLiteral("Name"), screen->name()},
        {QStringLiteral("Width"), screen->geometry().width()},
        {QStringLiteral("Height"), screen->geometry().height()},
        {QStringLiteral("DevicePixelRatio"), screen->devicePixelRatio()},
        {QStringLiteral("ColorDepth"), screen->depth()},
        {QStringLiteral("RefreshRate"), screen->refreshRate()},
    };
}
