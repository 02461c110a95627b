#include "platform/quoted_value.h"

#include "platform/translation.h"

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
    const int count = int(std::min(characterCount(value), qsizetype(INT_MAX)));
    return translated("QuotedValue", "（%n 文字）", nullptr, count);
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
