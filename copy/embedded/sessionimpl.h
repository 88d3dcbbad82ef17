#pragma once

// A session's text loop and transaction: each statement in a savepoint, so that a refused one
// leaves nothing; the folder lock held for a transaction, or for one text outside of one; and
// XACT_ABORT and the fault switch applied to every statement.

#include "embeddedserver.h"
#include "sessioncore.h"
#include "sqltokenizer.h"

#include <optional>

namespace embedded {

class SessionImpl {
public:
    SessionImpl(const QString& folder, const QString& catalog, const QString& catalogFile);
    ~SessionImpl();

    QList<ResultSet> execute(const QString& text);
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return m_core.transactionOpen; }
    void refuseStatementFromNow(int n) { m_refuseCountdown = n > 0 ? n : 0; }

private:
    std::optional<ResultSet> runGuarded(const TokenList& statement);
    void afterFailure();
    void endTransaction();
    void acquireServerLock();

    SessionCore m_core;
    int m_refuseCountdown = 0;
    bool m_textHoldsFolder = false; // the running text took the folder lock
};

} // namespace embedded
