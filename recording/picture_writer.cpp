#include "recording/picture_writer.h"

#include "platform/failure.h"
#include "platform/whole_file.h"

#include <QThreadPool>

namespace {

void writePicture(const Chart &chart, const QString &stem)
{
    replaceWholeFile(stem + QStringLiteral(".svg"), chartSvg(chart));
    replaceWholeFile(stem + QStringLiteral(".png"), chartPng(chart));
}

} // namespace

PictureWriter::~PictureWriter()
{
    waitForTheOneUnderWay();
}

void PictureWriter::write(const Chart &chart, const QString &stem)
{
    if (m_underWay)
        m_waiting.emplace(chart, stem);
    else
        start(chart, stem);
}

void PictureWriter::writeNow(const Chart &chart, const QString &stem)
{
    m_waiting.reset();
    waitForTheOneUnderWay();
    writePicture(chart, stem);
}

void PictureWriter::start(const Chart &chart, const QString &stem)
{
    const auto done = std::make_shared<QSemaphore>();
    m_underWay = done;
    // QPainter draws into a QImage, and QSvgGenerator writes its text into a buffer, on any
    // thread; no failure may leave the worker but as a message.
    QThreadPool::globalInstance()->start([this, chart, stem, done] {
        QString failure;
        try {
            writePicture(chart, stem);
        } catch (const Failure &caught) {
            failure = caught.message();
        }
        QMetaObject::invokeMethod(
            this,
            [this, failure, done] {
                if (m_underWay != done)
                    return; // waited for already
                m_underWay.reset();
                emit finished(failure);
                if (m_waiting) {
                    const std::pair<Chart, QString> next = *std::exchange(m_waiting, std::nullopt);
                    start(next.first, next.second);
                }
            },
            Qt::QueuedConnection);
        done->release();
    });
}

void PictureWriter::waitForTheOneUnderWay()
{
    if (m_underWay)
        std::exchange(m_underWay, nullptr)->acquire();
}
