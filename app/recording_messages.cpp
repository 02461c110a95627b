#include "app/recording_messages.h"

#include "recording/recorder.h"

#include <cstdio>

namespace {

void printLine(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
}

} // namespace

void tellOnStandardError(const Recorder &recorder)
{
    for (const QString &note : recorder.resumeNotes())
        printLine(note);
    QObject::connect(&recorder, &Recorder::rowsLostAtEnd, &recorder, printLine);
}

void tellOnlyOnStandardError(Recorder &recorder)
{
    QObject::disconnect(&recorder, &Recorder::problem, nullptr, nullptr);
    QObject::disconnect(&recorder, &Recorder::rowsLostAtEnd, nullptr, nullptr);
    QObject::connect(&recorder, &Recorder::problem, &recorder, printLine);
    QObject::connect(&recorder, &Recorder::rowsLostAtEnd, &recorder, printLine);
}
