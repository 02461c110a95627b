#include "app/arguments_as_typed.h"

#include <windows.h>

#include <shellapi.h>

QStringList argumentsAsTyped()
{
    int count = 0;
    wchar_t **const typed = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList arguments;
    for (int i = 0; typed && i < count; ++i)
        arguments << QString::fromWCharArray(typed[i]);
    LocalFree(typed);
    return arguments;
}
