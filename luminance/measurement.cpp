#include "luminance/measurement.h"

#include "platform/whole_file.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <algorithm>

QList<int> measurementLevels(int count)
{
    // 255 i / (count − 1) + 1/2, rounded down, in whole numbers: no floating point to round a
    // half the wrong way.
    QList<int> levels;
    for (int i = 0; i < count; ++i)
        levels << (2 * 255 * i + (count - 1)) / (2 * (count - 1));
    return levels;
}

std::optional<double> luminanceRatio(const QList<LuminancePoint> &points)
{
    if (points.isEmpty())
        return std::nullopt;
    const auto [lowest, highest] = std::minmax_element(
        points.begin(), points.end(),
        [](const LuminancePoint &a, const LuminancePoint &b) { return a.luminance < b.luminance; });
    if (lowest->luminance <= 0)
        return std::nullopt;
    return highest->luminance / lowest->luminance;
}

QString sidecarPath(const QString &tablePath)
{
    const qsizetype nameStart =
        std::max(tablePath.lastIndexOf(u'/'), tablePath.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = tablePath.lastIndexOf(u'.');
    // A name that only begins with a dot (".tsv") has no suffix to replace.
    return tablePath.first(dot > nameStart ? dot : tablePath.size()) + QStringLiteral(".json");
}

Measurement::Measurement(const MeasurementSettings &settings, const QJsonObject &screen)
    : m_file(settings.file), m_screen(screen), m_levels(measurementLevels(settings.levels)),
      m_readings(m_levels.size())
{}

QList<LuminancePoint> Measurement::points() const
{
    QList<LuminancePoint> points;
    for (qsizetype i = 0; i < m_levels.size(); ++i) {
        if (m_readings[i])
            points.append({m_levels[i], *m_readings[i]});
    }
    return points;
}

void Measurement::take(double luminance)
{
    m_readings[m_position] = luminance;
    m_lastReading = QDateTime::currentDateTime();
    write();
    ++m_position;
}

void Measurement::back()
{
    if (m_position > 0)
        --m_position;
}

void Measurement::write()
{
    m_written = false;
    replaceWholeFile(m_file, luminanceTableText(points(), isCommaSeparated(m_file)));
    replaceWholeFile(sidecarPath(m_file), QJsonDocument(sidecar()).toJson(QJsonDocument::Indented));
    m_written = true;
}

QJsonObject Measurement::sidecar() const
{
    const auto isoTime = [](const QDateTime &time) {
        return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
    };
    return QJsonObject{
        {QStringLiteral("grey_level"),
         QJsonObject{{QStringLiteral("LongName"), QStringLiteral("grey level")},
                     {QStringLiteral("Description"),
                      QStringLiteral("The grey level shown over the whole screen: red, green and "
                                     "blue all at this value, 0 black, 255 white.")}}},
        {QStringLiteral("luminance"),
         QJsonObject{{QStringLiteral("LongName"), QStringLiteral("luminance")},
                     {QStringLiteral("Description"),
                      QStringLiteral("The luminance read with a photometer at the screen's centre "
                                     "while the grey level filled the screen.")},
                     {QStringLiteral("Units"), QStringLiteral("cd/m^2")}}},
        {QStringLiteral("SoftwareName"), QCoreApplication::applicationName()},
        {QStringLiteral("SoftwareVersion"), QCoreApplication::applicationVersion()},
        {QStringLiteral("StartTime"), isoTime(m_started)},
        {QStringLiteral("LastReadingTime"), isoTime(m_lastReading)},
        {QStringLiteral("Levels"), count()},
        {QStringLiteral("Screen"), m_screen},
    };
}
