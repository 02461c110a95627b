#include "app/recording_at_exit.h"

#include "app/recording_messages.h"
#include "recording/recorder.h"

#include <QThread>

#include <cstdlib>

namespace {

Recorder *recording = nullptr;

void finishRecording()
{
    // Only on the recorder's own thread: an exit() from any other would race the window's.
    if (recording && QThread::currentThread() == recording->thread()) {
        tellOnlyOnStandardError(*recording);
        recording->finishAsTheProcessEnds();
    }
}

} // namespace

RecordingAtExit::RecordingAtExit(Recorder *recorder)
{
    recording = recorder;
    // Should it fail (no room for one more), the process ends as it did before.
    (void)std::atexit(finishRecording);
}

RecordingAtExit::~RecordingAtExit()
{
    // main() returns: the recording ends as usual, and exit() finds nothing to do.
    recording = nullptr;
}
