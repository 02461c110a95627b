#pragma once

#include "dataset/dataset_files.h"
#include "design/series.h"
#include "luminance/measurement.h"
#include "recording/recorder.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// A session from a design file.
struct DesignSettings
{
    QString file;
    SeriesOptions options;             // its seed is set only when one was given
    std::optional<std::uint64_t> seed; // given with --seed
};

// The observer's own screen.
struct ObserverScreenSettings
{
    int screen = 0;           // its number, as --list-screens gives it
    int backgroundGrey = 128; // around the stimuli
    // Where the observer paces the session (confirms with Enter): the interval between trials, in
    // milliseconds.
    std::optional<int> pacedInterval;
};

// A group report instead of the experiment.
struct ReportSettings
{
    QString folder; // read at any depth
    // Where the report goes: unless --out is given, the folder itself, or, in a BIDS dataset, its
    // derivatives' group/ folder.
    QString out;
    QString dataset; // the dataset whose derivatives get the report; empty: none
};

// What the command line asks for.
struct CommandLine
{
    enum class Action {
        Run,         // the experiment, with the options below
        ShowHelp,    // the help text, on standard output
        ShowVersion, // the version, on standard output
        ListScreens, // the screens, on standard output
        Report,      // the group report of `report`, without a window
        Refuse,      // `problem` and the usage, on standard error; status 2
    };

    Action action = Action::Run;
    QString problem;
    std::optional<RecordingSettings> recording;
    // Recording into a BIDS dataset: the dataset's own files, made where missing.
    std::optional<DatasetSettings> dataset;
    std::optional<DesignSettings> design;
    std::optional<ObserverScreenSettings> observerScreen;
    // A measurement of the screen instead of an experiment.
    std::optional<MeasurementSettings> measurement;
    // The screen's luminance table, for results in cd/m².
    std::optional<QString> luminanceTable;
    // A group report of recorded sessions instead of an experiment.
    std::optional<ReportSettings> report;
};

// Reads the program's arguments (the program's name first). `today` names a session that is not
// given one.
[[nodiscard]] CommandLine parseCommandLine(const QStringList &arguments, const QDate &today);
// The same from the arguments as the system gives them (argv). One that Qt cannot hold as given
// (a folder's name that is not UTF-8) is refused, naming its bytes: read with U+FFFD in their
// place, it would name another folder or file.
[[nodiscard]] CommandLine parseCommandLine(const QList<QByteArray> &arguments, const QDate &today);

// The help text: how to start the program (named `program`) and every option.
[[nodiscard]] QString helpText(const QString &program);

// The long name of every option the program takes, as the parser and the help know them.
[[nodiscard]] QStringList optionNames();
