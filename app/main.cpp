// The experiment program: one window, served until it is closed. With --record it records the
// observer's settings trial by trial; with --design a table sets the trials. With --report it
// opens no window: it makes the group report of recorded sessions.

#include "app/application_start.h"
#include "app/arguments_as_typed.h"
#include "app/command_line.h"
#include "app/interface_language.h"
#include "app/recording_at_exit.h"
#include "app/recording_messages.h"
#include "app/shutdown_signals.h"
#include "controls/error_box.h"
#include "dataset/dataset_files.h"
#include "dataset/participants.h"
#include "design/session_record.h"
#include "luminance/luminance_table.h"
#include "measuring_window/measure_luminance.h"
#include "platform/translation.h"
#include "recording/recorder.h"
#include "report/group_report.h"
#include "window/experiment_window.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QRandomGenerator>
#include <QScreen>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Said twice where a screen shows it: the program may have been started from a desktop menu.
void tellBeforeTheWindow(const QString &message)
{
    print(stderr, message + u'\n');
    if (windowsAreSeen())
        ErrorBox::show(message);
}

// Each screen on a line: its number, name, geometry, pixel ratio, colour depth and refresh rate.
QString screenList()
{
    QString list;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QScreen *screen = screens[i];
        const QRect geometry = screen->geometry();
        list += translated("Main", "%1: %2 %3x%4+%5+%6 倍率 %7 色深度 %8 ビット %9 Hz\n")
                    .arg(i)
                    .arg(screen->name())
                    .arg(geometry.width())
                    .arg(geometry.height())
                    .arg(geometry.x())
                    .arg(geometry.y())
                    .arg(screen->devicePixelRatio())
                    .arg(screen->depth())
                    .arg(screen->refreshRate());
    }
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    // The command line is read before anything is shown: a wrong one opens no window.
#ifdef Q_OS_WIN
    const QStringList arguments = argumentsAsTyped();
    const QStringList &texts = arguments;
#else
    const QList<QByteArray> arguments(argv, argv + argc);
    QStringList texts;
    for (const QByteArray &argument : arguments)
        texts << QString::fromLocal8Bit(argument);
#endif
    const QString program = QFileInfo(texts.value(0, QStringLiteral("lightness"))).fileName();
    // The language first: everything the program says is in it, the command line's mistakes too.
    if (!speak(chooseLanguage(texts, QLocale::system().uiLanguages())))
        print(stderr, QStringLiteral("This program was built without its translation for the "
                                     "language asked for; it speaks Japanese.\n"));
    const CommandLine commandLine = parseCommandLine(arguments, QDate::currentDate());
    // A recording program asked to end writes what it holds first, however early it is asked.
    if (commandLine.action == CommandLine::Action::Run && commandLine.recording)
        ShutdownSignals::catchFromNowOn();
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
        print(stdout, helpText(program));
        return 0;
    case CommandLine::Action::ShowVersion:
        print(stdout, QStringLiteral("lightness %1\n").arg(QStringLiteral(LIGHTNESS_VERSION)));
        return 0;
    case CommandLine::Action::Refuse:
        print(stderr, commandLine.problem + u'\n' + u'\n' + helpText(program));
        return 2;
    case CommandLine::Action::Report: {
        // Made where there may be no display (a server, a shared drive's machine): the pictures
        // need fonts, never a screen. On Windows, Qt's offscreen platform looks for fonts only in
        // Qt's own folder, which holds none, and would leave the pictures without their text; the
        // minimal one, with the system's fonts (GDI's, as the window's), draws it.
#ifdef Q_OS_WIN
        qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
#else
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        QGuiApplication application(argc, argv);
        installTranslation();
        QGuiApplication::setApplicationVersion(QStringLiteral(LIGHTNESS_VERSION));
        if (!commandLine.report->dataset.isEmpty()) {
            try {
                prepareDerivatives(commandLine.report->dataset);
            } catch (const Failure &failure) {
                print(stderr, failure.message() + u'\n');
                return 1;
            }
        }
        return runGroupReport(commandLine.report->folder, commandLine.report->out);
    }
    case CommandLine::Action::ListScreens:
    case CommandLine::Action::Run:
        break;
    }

    // Everything that needs no screen is checked before one is opened, so that a mistake is said
    // even where there is none: the screen's luminance table, read whole, and a session from a
    // design, its trials planned or an interrupted one found again.
    std::optional<LuminanceTable> luminance;
    const std::optional<int> pacedInterval =
        commandLine.observerScreen ? commandLine.observerScreen->pacedInterval : std::nullopt;
    std::unique_ptr<Series> series;
    std::optional<Resumption> resumption;
    try {
        // A dataset whose own files are not as BIDS has them is refused before anything is
        // written into it.
        if (commandLine.dataset)
            checkDataset(*commandLine.dataset);
        if (commandLine.luminanceTable)
            luminance = readLuminanceTable(*commandLine.luminanceTable);
        std::optional<DesignFile> design;
        if (commandLine.design)
            design = readDesignFile(commandLine.design->file, luminance ? &*luminance : nullptr);
        const SeriesOptions options = design ? commandLine.design->options : SeriesOptions{};
        if (commandLine.recording && commandLine.recording->resume)
            resumption = findInterruptedSession(
                *commandLine.recording, design ? &*design : nullptr, options,
                design ? commandLine.design->seed : std::nullopt,
                ColumnSet{design.has_value(), commandLine.observerScreen.has_value(),
                          luminance.has_value()},
                pacedInterval);
        if (design) {
            SeriesOptions planned = options;
            // Drawn when not given, and recorded, so that every session can be replayed.
            planned.seed = resumption ? resumption->seed
                                      : commandLine.design->seed.value_or(
                                            QRandomGenerator::system()->generate64() & largestSeed);
            series = std::make_unique<Series>(*design, planned);
            if (resumption)
                series->resumeAt(resumption->position);
        }
    } catch (const Failure &failure) {
        // Without a screen, the message on standard error is all there is.
        const auto application = startApplication(argc, argv, 2, failure.message());
        // Asked to end while the box waits, the program ends: nothing has been recorded yet.
        ShutdownSignals endOnSignal;
        QObject::connect(&endOnSignal, &ShutdownSignals::received, &endOnSignal,
                         [] { QCoreApplication::exit(0); });
        tellBeforeTheWindow(failure.message());
        return 2;
    }

    // On X, Qt sends each repainted area to the server in the request itself, not through shared
    // memory: measured on Xvfb, a step of the comparison then reaches the screen about 40 %
    // sooner (median 0.30 → 0.18 ms), while the first frame, the whole window, comes some 4 ms
    // later. The pixels are the same either way.
    qputenv("QT_XCB_NO_MITSHM", "1");
    const auto application = startApplication(argc, argv, 1, noScreenMessage());
    // Asked to end, the program writes the running trial first; before there is one, or while a
    // box says why it cannot start, it simply ends.
    std::unique_ptr<Recorder> recorder;
    ShutdownSignals shutdownSignals;
    QObject::connect(&shutdownSignals, &ShutdownSignals::received, &shutdownSignals, [&recorder] {
        if (recorder) {
            tellOnlyOnStandardError(*recorder);
            recorder->finish(TrialEnd::Signal);
        }
        QCoreApplication::exit(0);
    });
    QApplication::setApplicationVersion(QStringLiteral(LIGHTNESS_VERSION));
    // The classic flat look, for which this window was laid out: the order group's caption sits
    // on its frame, leaving its two rows their height, and a control repaints with a few plain
    // lines instead of antialiased curves, so a step reaches the screen sooner.
    QApplication::setStyle(QStringLiteral("Windows"));

    if (commandLine.action == CommandLine::Action::ListScreens) {
        print(stdout, screenList());
        return 0;
    }
    QScreen *observerScreen = nullptr;
    if (commandLine.observerScreen) {
        observerScreen = QGuiApplication::screens().value(commandLine.observerScreen->screen);
        if (!observerScreen) {
            print(stderr, translated("Main", "画面 %1 はありません。画面は:\n%2")
                              .arg(commandLine.observerScreen->screen)
                              .arg(screenList()));
            return 2;
        }
    }

    if (commandLine.measurement)
        return measureLuminance(*commandLine.measurement, observerScreen);
    if (series && !commandLine.recording && !commandLine.design->seed)
        print(stderr, translated("Main", "種: %1（--seed %1 で同じ試行の順を繰り返せます）\n")
                          .arg(series->options().seed));

    if (commandLine.recording) {
        RecordingSettings recording = *commandLine.recording;
        try {
            // The dataset's own files first: the run's sidecar leaves out what they hold for
            // every run.
            if (commandLine.dataset)
                recording.inherited = prepareDataset(*commandLine.dataset);
            recorder = std::make_unique<Recorder>(
                recording, QGuiApplication::primaryScreen(),
                series ? std::optional(describeForRecording(*series)) : std::nullopt,
                resumption ? &resumption->run : nullptr, commandLine.observerScreen.has_value(),
                luminance, pacedInterval);
        } catch (const Failure &failure) {
            tellBeforeTheWindow(failure.message());
            return 1;
        }
        // Once the run is there, never before: a start that fails adds nobody.
        if (commandLine.dataset) {
            try {
                addParticipant(commandLine.dataset->root, recording.observer);
            } catch (const Failure &failure) {
                tellBeforeTheWindow(
                    translated("Main",
                               "参加者 sub-%1 を参加者の表に書き加えられません: %2。記録はこの"
                               "まま続けます（このデータセットに次に記録を始めるとき、どの観察者"
                               "でも書き加えます）")
                        .arg(recording.observer, failure.message()));
            }
        }
        tellOnStandardError(*recorder);
        // Every trial was recorded, some only in the home folder: they are in the results now.
        if (resumption && resumption->complete) {
            QObject::connect(recorder.get(), &Recorder::problem, &ErrorBox::show);
            QObject::connect(recorder.get(), &Recorder::rowsLostAtEnd, &ErrorBox::show);
            recorder->finish(TrialEnd::Close);
            tellBeforeTheWindow(translated("Main",
                                           "系列の %n 試行はすべて記録されました。控えてあった"
                                           "試行を %1 に書き込みました",
                                           nullptr, int(series->trials().size()))
                                    .arg(recorder->resultsPath()));
            return 0;
        }
    }

    // The first trial runs while the window is built, so both stimuli are drawn before it shows.
    ExperimentWindow window(recorder.get(), series.get());
    if (recorder)
        recorder->setScreen(window.screen());
    if (luminance)
        window.showLuminance(&*luminance);
    window.show();
    // Ask for the keyboard at once: without a window manager nobody else would give it, and the
    // observer's first ↑ must reach the comparison field.
    window.activateWindow();
    // After the window: on the experimenter's own screen (a demonstration) the view covers it. An
    // observer who paces the session takes the keyboard there.
    if (observerScreen)
        window.showObserverView(observerScreen, commandLine.observerScreen->backgroundGrey,
                                pacedInterval);
    // Where the X server goes away, Qt ends the process from inside the event loop.
    std::optional<RecordingAtExit> recordingAtExit;
    if (recorder)
        recordingAtExit.emplace(recorder.get());
    const int status = application->exec();
    // Rows that reached no file: whoever started the program learns it from its status too.
    return recorder && recorder->rowsLost() ? 1 : status;
}
