#include "stimulus_file/default_path.h"

#include <QDir>

QString defaultStimulusPath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\stimulus.bmp");
#else
    // A drive path means nothing here: it would name a file in whatever folder the program was
    // started from. The home folder is the one place every user can write to.
    return QDir::home().absoluteFilePath(QStringLiteral("stimulus.bmp"));
#endif
}
