#pragma once

#include "recording/recorder.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for.
struct CommandLine
{
    enum class Action {
        Run,         // the experiment, with the options below
        ShowHelp,    // the help text, on standard output
        ShowVersion, // the version, on standard output
        Refuse,      // `problem` and the usage, on standard error; status 2
    };

    Action action = Action::Run;
    QString problem;
    std::optional<RecordingSettings> recording;
};

// Reads the program's arguments (the program's name first). `today` names a session that is not
// given one.
[[nodiscard]] CommandLine parseCommandLine(const QStringList &arguments, const QDate &today);

// The help text: how to start the program (named `program`) and every option.
[[nodiscard]] QString helpText(const QString &program);
