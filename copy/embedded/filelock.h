#pragma once

// An exclusive (or shared) lock on a file, taken with a timed wait. Each object opens the file
// itself, so two objects conflict even inside one process: two sessions of one folder wait for
// each other as two clients of one server do.

#include <QString>

namespace embedded {

class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits at most timeoutMs (-1: no limit, 0: no wait). False when the time ran out.
    // Throws SqlError when the lock file cannot be opened.
    bool acquire(int timeoutMs, Mode mode = Mode::Exclusive);
    void release();
    bool isHeld() const { return m_held; }

private:
    bool tryOnce(Mode mode);
    void openFile();

    QString m_path;
    bool m_held = false;
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace embedded
