#include "programstarter.h"

#ifdef _WIN32
#include "win32shell.h"
#else
#include "nativepath.h"

#include <QProcess>
#include <QStringList>
#endif

void PlatformProgramStarter::start(const QString& commandLine)
{
#ifdef _WIN32
    win32::startProgram(commandLine.toStdWString());
#else
    // The whole text is the program: a path with blanks is not split into arguments.
    if (!QProcess::startDetached(withNativeSeparators(commandLine), QStringList()))
        throw ProgramStartError("the program could not be started: "
                                + commandLine.toLocal8Bit().toStdString());
#endif
}
