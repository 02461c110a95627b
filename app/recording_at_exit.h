#pragma once

class Recorder;

// Qt's X11 platform ends the process with exit(1) when its connection to the X server breaks (the
// server ended, a remote session cut off): the event loop never returns, and nothing in main()
// is destroyed. What is registered with atexit() still runs, on the thread that called exit(),
// before the statics made ahead of it are destroyed. While this object lives, it ends the
// recording there: the running trial's row, the sidecar with its EndTime and the summary reach the
// disk (not the summary's picture: Qt's image writers, made later, are gone by then).
class RecordingAtExit
{
public:
    // Made once the window is up, as late as it can be: exit() destroys first the statics made
    // after it, and Qt makes few once the window is shown.
    explicit RecordingAtExit(Recorder *recorder);
    ~RecordingAtExit();
    RecordingAtExit(const RecordingAtExit &) = delete;
    RecordingAtExit &operator=(const RecordingAtExit &) = delete;
};
