#pragma once

class Recorder;

// How what the recording says reaches a person outside the window: rows that could be written
// nowhere always on standard error as well, whoever started the program; the notes of a resumed
// run there too.
void tellOnStandardError(const Recorder &recorder);

// Where nobody may be there to read a box (the program is being ended by a signal or from inside
// Qt), everything the recording says from now on goes to standard error alone.
void tellOnlyOnStandardError(Recorder &recorder);
