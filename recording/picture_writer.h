#pragma once

#include "plot/chart.h"

#include <QObject>
#include <QSemaphore>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// The session's picture, drawn, compressed and written beside the summary on a thread of Qt's
// pool, so that none of it stands between a key and its pixel. One picture at a time: one asked
// for while another is under way follows it, and only the newest that waits is drawn.
class PictureWriter : public QObject
{
    Q_OBJECT

public:
    explicit PictureWriter(QObject *parent = nullptr) : QObject(parent) {}
    // Waits for the picture under way: it refers to this object.
    ~PictureWriter() override;

    // Writes `stem`.svg and `stem`.png of this chart, in the background.
    void write(const Chart &chart, const QString &stem);
    // Waits for the picture under way, drops the one waiting and writes this one here and now.
    // Throws a Failure naming the file and the system's reason.
    void writeNow(const Chart &chart, const QString &stem);

signals:
    // What became of a picture written in the background: an empty message when it was written.
    void finished(const QString &failure);

private:
    void start(const Chart &chart, const QString &stem);
    void waitForTheOneUnderWay();

    // Released once the picture under way is written; none when no picture is under way.
    std::shared_ptr<QSemaphore> m_underWay;
    std::optional<std::pair<Chart, QString>> m_waiting;
};
