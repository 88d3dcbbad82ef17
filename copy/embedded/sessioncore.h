#pragma once

// What one session holds: its connection and the databases attached to it, its locks, and
// the settings that belong to the session rather than to the data (a rollback keeps them).

#include "applocks.h"
#include "batchvariables.h"
#include "databaseattacher.h"
#include "filelock.h"
#include "identityinsert.h"
#include "sqliteconnection.h"

#include <QString>
#include <memory>

namespace embedded {

constexpr int kDefaultLockTimeoutMs = 10000;

struct SessionCore {
    SessionCore(const QString& folderPath, const QString& catalogName, const QString& catalogFile);

    // The database a name refers to: its own, or the session's catalog for a one-part name.
    QString databaseOf(const QString& written) const { return written.isEmpty() ? catalog : written; }

    QString folder;
    QString catalog;
    SqliteConnection connection;
    DatabaseAttacher attacher;
    FileLock serverLock;
    AppLocks appLocks;
    IdentityInsertSetting identityInsert;
    BatchVariables variables;
    bool xactAbort = false;
    int lockTimeoutMs = kDefaultLockTimeoutMs;
    bool transactionOpen = false;
};

} // namespace embedded
