#pragma once

// The application locks a session holds (sp_getapplock): one lock file per resource in the
// folder, so that sessions of other processes wait for them too. A lock belongs to the
// transaction or to the session, and goes when its owner ends.

#include "filelock.h"

#include <QString>
#include <map>
#include <memory>

namespace embedded {

class AppLocks {
public:
    enum class Owner { Transaction, Session };

    explicit AppLocks(QString folder) : m_folder(std::move(folder)) {}

    // True when granted within timeoutMs (-1: no limit). A resource this session already
    // holds is granted at once.
    bool acquire(const QString& resource, FileLock::Mode mode, Owner owner, int timeoutMs);
    // False when the session does not hold it.
    bool release(const QString& resource);
    void releaseTransactionLocks();
    void releaseAll();

private:
    struct Held {
        std::unique_ptr<FileLock> lock;
        Owner owner;
    };
    QString m_folder;
    std::map<QString, Held> m_held; // by resource name, compared as binary
};

} // namespace embedded
