#pragma once

#include <QString>

// The program's location is written with Windows separators ("folder" + "\MSINFO32.EXE");
// where the separator is "/", the file test and the start read a backslash as one.
inline QString withNativeSeparators(const QString& windowsPath)
{
#ifdef _WIN32
    return windowsPath;
#else
    QString path = windowsPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
#endif
}
