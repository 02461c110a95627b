#include "platform/quoted_value.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

// Enough to recognise a value by, short enough to read at a glance.
constexpr qsizetype longestShown = 50;

qsizetype characterCount(const QString &value)
{
    return value.size() -
           std::count_if(value.begin(), value.end(), [](QChar c) { return c.isLowSurrogate(); });
}

// Its first characters, never half of one; empty when the value is short enough to show whole.
QString beginning(const QString &value)
{
    if (value.size() <= longestShown)
        return {};
    qsizetype end = longestShown;
    if (value.at(end).isLowSurrogate())
        --end;
    return value.first(end);
}

QString length(const QString &value)
{
    return QCoreApplication::translate("QuotedValue", "（%n 文字）", nullptr,
                                       int(std::min<qsizetype>(characterCount(value), INT_MAX)));
}

} // namespace

QString quotedValue(const QString &value)
{
    const QString shown = beginning(value);
    if (shown.isEmpty())
        return u'\'' + value + u'\'';
    return u'\'' + shown + QStringLiteral("…'") + length(value);
}

QString shortenedValue(const QString &value)
{
    const QString shown = beginning(value);
    if (shown.isEmpty())
        return value;
    return shown + u'…' + length(value);
}
