#include "fileexistence.h"

#ifdef _WIN32
#include "win32shell.h"
#else
#include "nativepath.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#endif

bool PlatformFileExistenceTest::isOrdinaryFile(const QString& path)
{
#ifdef _WIN32
    return win32::isOrdinaryFile(path.toStdWString());
#else
    const QString native = withNativeSeparators(path);
    if (native.contains(QChar(u'\0')))
        throw PathExamineError("a path with a NUL character cannot be examined");
    const QByteArray encoded = QFile::encodeName(native);
    struct stat status {};
    if (::stat(encoded.constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw PathExamineError(std::string("cannot examine the path: ") + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode))
        return false;
    return !QFileInfo(native).fileName().startsWith(QLatin1Char('.'));
#endif
}
