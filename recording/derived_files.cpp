#include "recording/derived_files.h"

#include "analysis/summary.h"
#include "analysis/summary_chart.h"
#include "platform/failure.h"
#include "platform/translation.h"

#include <QJsonDocument>

namespace {

QString withTheFilesLeft(const QString &failure)
{
    return failure +
           translated("DerivedFiles", "。前の版はそのまま残り、書き込めるようになれば書き直します");
}

} // namespace

DerivedFiles::DerivedFiles(const QString &sidecarPath, const QString &summaryStem,
                           const QString &pictureTitle,
                           const std::optional<LuminanceTable> &luminance, QObject *parent)
    : QObject(parent), m_sidecarPath(sidecarPath), m_summaryStem(summaryStem),
      m_pictureTitle(pictureTitle), m_withLuminance(luminance.has_value())
{
    if (luminance)
        m_luminanceAxis = luminanceAxis(luminance->points.last().luminance);
    m_pictureDue.setSingleShot(true);
    m_pictureDue.setInterval(500);
    connect(&m_pictureDue, &QTimer::timeout, this, &DerivedFiles::writeDuePicture);
    connect(&m_pictures, &PictureWriter::finished, this, &DerivedFiles::pictureWritten);
}

void DerivedFiles::write(const QJsonObject &sidecar, const Rows &rows, Flush flush)
{
    replaceWholeFile(m_sidecarPath, QJsonDocument(sidecar).toJson(QJsonDocument::Indented), flush);
    writeSummary(rows, flush);
}

void DerivedFiles::bringUpToDate(const QJsonObject &sidecar, const Rows &rows)
{
    try {
        write(sidecar, rows);
        m_failureSaid = false;
    } catch (const Failure &failure) {
        // Said once, not after every trial.
        if (!m_failureSaid)
            emit failed(withTheFilesLeft(failure.message()));
        m_failureSaid = true;
    }
}

void DerivedFiles::writeSummary(const Rows &rows, Flush flush)
{
    // Of the rows in the results file, beside which it stands; its dictionary says how many more
    // are waiting, and where they are kept meanwhile.
    m_summarized = rows.written;
    replaceWholeFile(summaryPath(), summaryTsv(rows.written, m_withLuminance), flush);
    QJsonObject dictionary = columnDictionary(summaryColumns(m_withLuminance));
    if (rows.waiting > 0) {
        QJsonObject notIn{{QStringLiteral("Count"), rows.waiting}};
        if (!rows.keptIn.isEmpty())
            notIn.insert(QStringLiteral("KeptIn"), rows.keptIn);
        dictionary.insert(QStringLiteral("TrialsNotInSummary"), notIn);
    }
    const QByteArray dictionaryBytes = QJsonDocument(dictionary).toJson(QJsonDocument::Indented);
    if (dictionaryBytes != m_summaryDictionary) {
        replaceWholeFile(m_summaryStem + QStringLiteral(".json"), dictionaryBytes, flush);
        if (flush == Flush::Now)
            m_summaryDictionary = dictionaryBytes;
    }
    // The picture of the same figures: at the session's end at once; otherwise once the observer
    // has left the keys alone for half a second, so that it holds back neither the next stimuli
    // nor the keys pressed as they appear (it is drawn on another thread, but on another core
    // only if there is one free).
    if (!m_sessionEnded) {
        m_pictureDue.start();
        return;
    }
    m_pictureDue.stop();
    if (!m_processEnding)
        m_pictures.writeNow(picture(), m_summaryStem);
}

void DerivedFiles::keysMoved()
{
    if (m_pictureDue.isActive())
        m_pictureDue.start();
}

void DerivedFiles::sessionEnded(bool processEnding)
{
    m_sessionEnded = true;
    m_processEnding = processEnding;
}

Chart DerivedFiles::picture() const
{
    return summaryChart(summarize(m_summarized), m_pictureTitle, m_luminanceAxis);
}

void DerivedFiles::writeDuePicture()
{
    m_pictures.write(picture(), m_summaryStem);
}

void DerivedFiles::pictureWritten(const QString &failure)
{
    if (failure.isEmpty()) {
        m_pictureFailureSaid = false;
        return;
    }
    // Said once, and not when the summary's own failure has been said.
    if (!m_pictureFailureSaid && !m_failureSaid)
        emit failed(withTheFilesLeft(failure));
    m_pictureFailureSaid = true;
}
