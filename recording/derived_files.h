#pragma once

#include "luminance/luminance_table.h"
#include "platform/whole_file.h"
#include "plot/chart.h"
#include "recording/picture_writer.h"
#include "run_format/trial_row.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// The files a run's rows make beside its results: the sidecar, the summary with its dictionary,
// and the summary's picture. Each is replaced whole, so that a reader never finds half of one.
// Where one cannot be written, its last version stays and the session goes on, for the rows are
// what matters; the failure is said once, until a write succeeds again.
class DerivedFiles : public QObject
{
    Q_OBJECT

public:
    // The rows in the results file, and how many more wait for it (kept in the file `keptIn`
    // meanwhile, when it is not empty).
    struct Rows
    {
        QList<TrialRow> written;
        qsizetype waiting = 0;
        QString keptIn;
    };

    // The summary's files are `summaryStem` followed by .tsv, .json, .svg and .png; the picture's
    // title names the run. With the screen's luminance table, the summary has its luminance
    // columns and the picture its luminance axis.
    DerivedFiles(const QString &sidecarPath, const QString &summaryStem,
                 const QString &pictureTitle, const std::optional<LuminanceTable> &luminance,
                 QObject *parent = nullptr);

    [[nodiscard]] QString sidecarPath() const { return m_sidecarPath; }
    [[nodiscard]] QString summaryPath() const { return m_summaryStem + QStringLiteral(".tsv"); }

    // Writes the sidecar and the summary. Throws a Failure naming the file and
    // the system's reason: a run's start fails whole. Written without flushing them, they are
    // flushed with the next write.
    void write(const QJsonObject &sidecar, const Rows &rows, Flush flush = Flush::Now);
    // The same while a session goes on, whatever happens: a failure is said, once, by failed().
    void bringUpToDate(const QJsonObject &sidecar, const Rows &rows);
    // The observer is at the keys: the picture waits until they rest.
    void keysMoved();
    // From now on the picture is written with the summary, at once; but not as the process ends,
    // when the image writers it needs are already gone.
    void sessionEnded(bool processEnding);

signals:
    void failed(const QString &message);

private:
    void writeSummary(const Rows &rows, Flush flush);
    [[nodiscard]] Chart picture() const;
    void writeDuePicture();
    void pictureWritten(const QString &failure);

    QString m_sidecarPath;
    QString m_summaryStem;
    QString m_pictureTitle;
    bool m_withLuminance;
    std::optional<ChartAxis> m_luminanceAxis;
    QList<TrialRow> m_summarized;   // the rows of the summary as last asked for
    QByteArray m_summaryDictionary; // as last written and flushed
    bool m_sessionEnded = false;
    bool m_processEnding = false;
    bool m_failureSaid = false;
    bool m_pictureFailureSaid = false;
    QTimer m_pictureDue;
    PictureWriter m_pictures;
};
