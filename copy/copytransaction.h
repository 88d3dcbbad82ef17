#pragma once

#include "dberror.h"

#include <QString>

class Connection;

// Another copy holds the server's scratch tables: nothing was written.
class CopyBusyError : public DbError {
public:
    using DbError::DbError;
};

// A copy runs in one transaction on the one connection, under an exclusive application lock
// that every copy against the server takes: two copies never share the scratch tables, nor
// pick the same identifiers or identity values. Throws CopyBusyError when the lock is not
// granted in time, DbError when the server refuses.
void beginCopyTransaction(Connection& connection);

// Rolls back whatever the copy did, quietly: the server may have ended the transaction itself.
// Identity insert is a session setting that no rollback undoes, so it is switched off again,
// leaving the session clean for the next copy.
void rollBackCopyTransaction(Connection& connection, const QString& destDb);

// The server's "lock request time out period exceeded".
constexpr int kLockTimeoutError = 1222;
