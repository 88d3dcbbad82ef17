#include "copytransaction.h"

#include "connection.h"
#include "recordset.h"
#include "rowcopybatch.h"

namespace {

constexpr int kLockTimeoutMs = 10000;

QString lockScratchTables()
{
    return QStringLiteral("declare @lockResult int;exec @lockResult = sp_getapplock "
                          "@Resource = 'TemplateCopyScratchTables', @LockMode = 'Exclusive', "
                          "@LockOwner = 'Transaction', @LockTimeout = %1;select @lockResult")
        .arg(kLockTimeoutMs);
}

} // namespace

void beginCopyTransaction(Connection& connection)
{
    // With XACT_ABORT on, the server itself rolls the transaction back at the first refusal.
    connection.execute(QStringLiteral("SET XACT_ABORT ON"));
    connection.beginTransaction();
    try {
        Recordset lock;
        lock.setCursorLocation(Recordset::adUseClient);
        lock.open(lockScratchTables(), connection);
        // sp_getapplock answers 0 or 1 when granted, below 0 when not.
        if (!lock.isOpen() || lock.eof() || lock.field(0).toInt() < 0)
            throw CopyBusyError(QStringLiteral("另一个模版复制正在使用临时表。"), kLockTimeoutError);
    } catch (const DbError&) {
        rollBackCopyTransaction(connection, QString());
        throw;
    }
}

void rollBackCopyTransaction(Connection& connection, const QString& destDb)
{
    try {
        connection.rollbackTransaction();
    } catch (const DbError&) {
    }
    if (destDb.isEmpty())
        return;
    try {
        connection.execute(identityInsertText(destDb, false));
    } catch (const DbError&) {
    }
}
