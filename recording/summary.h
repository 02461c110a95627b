#pragma once

#include "recording/trial_row.h"

#include <QByteArray>
#include <QList>

// The point of subjective equality of each condition, from the trials recorded so far.
//
// A condition is a design row's condition label or, where a trial has none, its stimulus values
// (test surround, test square, side, comparison surround). Only trials whose setting was taken
// count: those ended by the observer's confirmation, by the next trial or by closing the window;
// a trial restarted by switching the order, or cut short by a signal, does not. The PSE is the mean
// of the ascending and the descending series' means, or the one series' mean when only one was run;
// the constant error is the PSE less the test square.
[[nodiscard]] const QList<ResultColumn> &summaryColumns();
[[nodiscard]] QByteArray summaryTsv(const QList<TrialRow> &rows);
