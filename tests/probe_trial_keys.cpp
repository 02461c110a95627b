// Key-to-pixel at the start of trials, as an observer who presses at once meets it: not a test,
// a measurement for scripts/benchmark.sh. It starts the program on the X server named by DISPLAY
// (no window manager), starts trial after trial and, as soon as each trial's comparison square is
// on the screen, presses ↑ three times through XTest, timing each press until the square's centre
// pixel changes (an XGetImage of one pixel in a tight loop, as the floors are timed).
//
//   probe_trial_keys window TRIALS PROGRAM [ARGUMENT…]
//       the experiment window on screen 0; each trial started by a click on "次の試行".
//   probe_trial_keys paced TRIALS PROGRAM [ARGUMENT…]
//       the observer's view on screen 1 of a session the observer paces (the program started with
//       --observer-screen 1 --observer-paced and a design of at least TRIALS rows, the comparison
//       on the right): Enter starts the first trial and confirms each.
//
// Either way every trial must start the comparison at grey 50. Prints, in microseconds, the
// median, p90 and maximum of the first, second and third press of a trial and of all three;
// exit status 0 when every press was seen within two seconds.
//
//   probe_trial_keys interval TRIALS PROGRAM [ARGUMENT…]
//       the same paced session, without keys but Enter: each trial's stimuli are looked at for
//       300 ms and confirmed. Times how long the stimuli stay on the screen after Enter, how long
//       the background alone stands between trials, and the onset the program recorded against
//       the first look that found the stimuli on the screen (the program started with --record and
//       a folder relative to its working folder, and a design of more than TRIALS rows). Every
//       look is timed before it is asked and after its answer, so each figure is a bound that
//       holds whatever the probe's own delays: the background stood at least its "at least" and
//       at most its "at most".

#include "tests/window_places.h"

// Qt's headers before Xlib's, whose macros (Status, Bool) they would not survive.
#include <QDateTime>
#include <QFile>
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int startGrey = 50;
constexpr int presses = 3;
constexpr double timeoutUs = 2e6;

double nowUs()
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count()) /
           1e3;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "probe_trial_keys: %s\n", what);
    std::exit(1);
}

struct Probe
{
    Display *display = nullptr;
    pid_t program = -1;
    std::string folder; // the program's home and working folder

    ~Probe()
    {
        if (program > 0) {
            kill(program, SIGTERM);
            waitpid(program, nullptr, 0);
        }
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    // The grey level at a pixel of X screen `screen`; -1 where it is not grey.
    int grey(int x, int y, int screen) const
    {
        XImage *image =
            XGetImage(display, RootWindow(display, screen), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return -1;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const unsigned long r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
        return r == g && g == b ? int(r) : -1;
    }

    // Polls until the pixel shows `wanted`; the time it took, or a negative number after the
    // timeout.
    double waitFor(int x, int y, int screen, int wanted, double since) const
    {
        for (;;) {
            const bool seen = grey(x, y, screen) == wanted;
            const double now = nowUs();
            if (seen)
                return now - since;
            if (now - since > timeoutUs)
                return -1;
        }
    }

    void key(KeySym symbol) const
    {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        XFlush(display);
    }

    void click(int x, int y) const
    {
        XTestFakeMotionEvent(display, 0, x, y, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
    }

    // The first viewable top-level window of X screen `screen` of this size, if any, and its
    // corner.
    Window find(int screen, int width, int height, int *x, int *y) const
    {
        Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned int count = 0;
        if (!XQueryTree(display, RootWindow(display, screen), &root, &parent, &children, &count))
            return 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable && attributes.width == width &&
                attributes.height == height) {
                found = children[i];
                *x = attributes.x;
                *y = attributes.y;
            }
        }
        if (children)
            XFree(children);
        return found;
    }
};

void start(Probe &probe, char **argument)
{
    char folder[] = "/tmp/probe-trial-keys-XXXXXX";
    if (!mkdtemp(folder))
        fail("no temporary folder");
    probe.folder = folder;
    probe.program = fork();
    if (probe.program == 0) {
        if (chdir(folder) != 0)
            _exit(127);
        setenv("HOME", folder, 1);
        unsetenv("QT_QPA_PLATFORM");
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argument[0], argument);
        _exit(127);
    }
}

// A look at a pixel: what it showed, and when it was asked and answered (steady clock), and when
// it was asked by the wall clock.
struct Look
{
    int grey = -1;
    double asked = 0, answered = 0, askedWall = 0;
};

Look look(const Probe &probe, int x, int y, int screen)
{
    Look seen;
    seen.askedWall = double(std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count());
    seen.asked = nowUs();
    seen.grey = probe.grey(x, y, screen);
    seen.answered = nowUs();
    return seen;
}

// Looks until the pixel shows `wanted`; the last look that did not, and the first that did.
std::pair<Look, Look> lookUntil(const Probe &probe, int x, int y, int screen, int wanted,
                                const Look &before)
{
    Look last = before;
    for (;;) {
        const Look seen = look(probe, x, y, screen);
        if (seen.grey == wanted)
            return {last, seen};
        if (seen.asked - before.asked > 10 * timeoutUs)
            fail("the screen did not change");
        last = seen;
    }
}

// The onsets in the results file under `folder`, in microseconds since the epoch.
std::vector<double> recordedOnsets(const std::string &folder)
{
    std::vector<double> onsets;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("sub-", 0) != 0 || name.find("_beh.tsv") == std::string::npos)
            continue;
        QFile file(QString::fromStdString(entry.path().string()));
        if (!file.open(QIODevice::ReadOnly))
            fail("the results cannot be read");
        const QList<QByteArray> header = file.readLine().trimmed().split('\t');
        const qsizetype column = header.indexOf("onset");
        while (!file.atEnd()) {
            const QByteArray cell = file.readLine().split('\t').value(column);
            onsets.push_back(
                double(QDateTime::fromString(QString::fromLatin1(cell), Qt::ISODateWithMs)
                           .toMSecsSinceEpoch()) *
                1e3);
        }
    }
    return onsets;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto rank = std::clamp<std::size_t>(std::size_t(p / 100 * double(values.size()) + 0.999),
                                              1, values.size());
    return values[rank - 1];
}

void print(const char *what, const std::vector<double> &values)
{
    std::printf("%s: median %.0f us, p90 %.0f us, max %.0f us\n", what, percentile(values, 50),
                percentile(values, 90), percentile(values, 100));
}

void printRange(const char *what, const std::vector<double> &values)
{
    std::printf("%s: min %.0f us, median %.0f us, max %.0f us\n", what, percentile(values, 0),
                percentile(values, 50), percentile(values, 100));
}

// The interval mode: the comparison's centre pixel at (x, y) of screen 1.
int measureInterval(Probe &probe, int trials, int x, int y)
{
    constexpr int background = 128;
    std::vector<double> stayed, atLeast, atMost, onsetAfterPixel;
    std::vector<double> firstSeenWall;
    probe.key(XK_Return); // the instruction read
    Look before = look(probe, x, y, 1);
    Look lastOld, backgroundSeen;
    for (int trial = 0; trial < trials; ++trial) {
        const auto [lastBackground, stimuli] = lookUntil(probe, x, y, 1, startGrey, before);
        firstSeenWall.push_back(stimuli.askedWall);
        if (trial > 0) {
            atLeast.push_back(lastBackground.asked - backgroundSeen.answered);
            atMost.push_back(stimuli.answered - lastOld.asked);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Look enter = look(probe, x, y, 1);
        probe.key(XK_Return);
        const auto [old, gone] = lookUntil(probe, x, y, 1, background, enter);
        stayed.push_back(gone.answered - enter.asked);
        lastOld = old;
        backgroundSeen = gone;
        before = gone;
    }
    // The next trial's stimuli, then the end: its row, ended by the signal, is not looked at.
    (void)lookUntil(probe, x, y, 1, startGrey, before);
    kill(probe.program, SIGTERM);
    waitpid(probe.program, nullptr, 0);
    probe.program = -1;
    const std::vector<double> onsets = recordedOnsets(probe.folder);
    if (onsets.size() < std::size_t(trials))
        fail("fewer rows than trials");
    for (int trial = 0; trial < trials; ++trial)
        onsetAfterPixel.push_back(onsets[std::size_t(trial)] - firstSeenWall[std::size_t(trial)]);
    printRange("stimuli on the screen after Enter, at most", stayed);
    printRange("background alone between trials, at least", atLeast);
    printRange("background alone between trials, at most", atMost);
    printRange("recorded onset after the first look that saw the stimuli (ms cut)",
               onsetAfterPixel);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4 || (std::strcmp(argv[1], "window") != 0 && std::strcmp(argv[1], "paced") != 0 &&
                     std::strcmp(argv[1], "interval") != 0))
        fail("usage: probe_trial_keys window|paced|interval TRIALS PROGRAM [ARGUMENT…]");
    const bool interval = std::strcmp(argv[1], "interval") == 0;
    const bool paced = interval || std::strcmp(argv[1], "paced") == 0;
    const int trials = std::atoi(argv[2]);
    Probe probe;
    probe.display = XOpenDisplay(nullptr);
    if (!probe.display)
        fail("cannot open the display");
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    start(probe, argv + 3);

    // Where the comparison square's centre is, and how a trial starts.
    int x = 0, y = 0, screen = 0;
    Window window = 0;
    const double since = nowUs();
    while (!window) {
        if (nowUs() - since > 20e6)
            fail("the program's window did not appear");
        if (paced) {
            screen = 1;
            window = probe.find(1, DisplayWidth(probe.display, 1), DisplayHeight(probe.display, 1),
                                &x, &y);
        } else {
            window = probe.find(0, 1008, 699, &x, &y);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int squareX = 0, squareY = 0;
    if (paced) {
        // Centred, the comparison on the right, 24 pixels beside the test stimulus.
        squareX = x + (DisplayWidth(probe.display, 1) - 824) / 2 + 424 + 200;
        squareY = y + (DisplayHeight(probe.display, 1) - 400) / 2 + 200;
    } else {
        squareX = x + WindowPlaces::comparisonSquareCentre.x();
        squareY = y + WindowPlaces::comparisonSquareCentre.y();
        if (probe.waitFor(squareX, squareY, 0, startGrey, nowUs()) < 0)
            fail("the first trial did not appear");
        XSetInputFocus(probe.display, window, RevertToParent, CurrentTime);
    }

    if (interval)
        return measureInterval(probe, trials, squareX, squareY);

    std::array<std::vector<double>, presses> times;
    int missed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        if (paced)
            probe.key(XK_Return); // the instruction read, or the last match confirmed
        else if (trial > 0)
            probe.click(x + WindowPlaces::nextTrialButton.x(),
                        y + WindowPlaces::nextTrialButton.y());
        if (probe.waitFor(squareX, squareY, screen, startGrey, nowUs()) < 0)
            fail("a trial did not start");
        for (int press = 0; press < presses; ++press) {
            const double pressed = nowUs();
            probe.key(XK_Up);
            const double took =
                probe.waitFor(squareX, squareY, screen, startGrey + press + 1, pressed);
            if (took < 0) {
                ++missed;
                break;
            }
            times[std::size_t(press)].push_back(took);
        }
    }

    std::vector<double> all;
    for (int press = 0; press < presses; ++press) {
        const std::string what = "press " + std::to_string(press + 1) + " of " +
                                 std::to_string(times[std::size_t(press)].size()) + " trials";
        if (!times[std::size_t(press)].empty())
            print(what.c_str(), times[std::size_t(press)]);
        all.insert(all.end(), times[std::size_t(press)].begin(), times[std::size_t(press)].end());
    }
    if (!all.empty())
        print("first three presses", all);
    std::printf("presses not seen within 2 s: %d\n", missed);
    return missed == 0 && !all.empty() ? 0 : 1;
}
