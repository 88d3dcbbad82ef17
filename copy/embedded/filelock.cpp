#include "filelock.h"

#include "servererrors.h"

#include <QElapsedTimer>
#include <QThread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace embedded {

namespace {
constexpr int kPollMs = 5;
}

FileLock::FileLock(QString path) : m_path(std::move(path)) {}

FileLock::~FileLock()
{
    release();
#ifdef _WIN32
    if (m_handle)
        CloseHandle(m_handle);
#else
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void FileLock::openFile()
{
#ifdef _WIN32
    if (m_handle)
        return;
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(m_path.utf16()),
                           GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw errors::internalError(QStringLiteral("Cannot open the lock file '%1'.").arg(m_path));
    m_handle = h;
#else
    if (m_fd >= 0)
        return;
    m_fd = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw errors::internalError(QStringLiteral("Cannot open the lock file '%1'.").arg(m_path));
#endif
}

bool FileLock::tryOnce(Mode mode)
{
#ifdef _WIN32
    OVERLAPPED overlapped = {};
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (mode == Mode::Exclusive)
        flags |= LOCKFILE_EXCLUSIVE_LOCK;
    return LockFileEx(static_cast<HANDLE>(m_handle), flags, 0, 1, 0, &overlapped) != 0;
#else
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(m_fd, operation) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
#endif
}

bool FileLock::acquire(int timeoutMs, Mode mode)
{
    if (m_held)
        return true;
    openFile();
    QElapsedTimer clock;
    clock.start();
    while (!tryOnce(mode)) {
        if (timeoutMs >= 0 && clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(kPollMs);
    }
    m_held = true;
    return true;
}

void FileLock::release()
{
    if (!m_held)
        return;
#ifdef _WIN32
    OVERLAPPED overlapped = {};
    UnlockFileEx(static_cast<HANDLE>(m_handle), 0, 1, 0, &overlapped);
#else
    ::flock(m_fd, LOCK_UN);
#endif
    m_held = false;
}

} // namespace embedded
