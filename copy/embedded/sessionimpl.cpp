#include "sessionimpl.h"

#include "servererrors.h"
#include "statementrewriter.h"
#include "statementrunner.h"

namespace embedded {

namespace {

const QString kStatementSavepoint = QStringLiteral("embedded_statement");

// Ends a text: its variables go, and the folder lock it took outside a transaction.
class TextScope {
public:
    TextScope(SessionCore& core, bool& holdsFolder) : m_core(core), m_holdsFolder(holdsFolder) {}
    ~TextScope()
    {
        m_core.variables.clear();
        if (m_holdsFolder && !m_core.transactionOpen)
            m_core.serverLock.release();
        m_holdsFolder = false;
    }

private:
    SessionCore& m_core;
    bool& m_holdsFolder;
};

// Statements that change only the session's own settings touch no data and need no lock,
// so that SET LOCK_TIMEOUT works while another session holds the folder.
bool touchesData(const TokenList& statement)
{
    const SignificantTokens sig(statement);
    if (sig.keywordAt(0, "declare") || sig.keywordAt(0, "exec") || sig.keywordAt(0, "execute"))
        return false;
    return !(sig.keywordAt(0, "set") && !sig.keywordAt(1, "identity_insert"));
}

} // namespace

SessionImpl::SessionImpl(const QString& folder, const QString& catalog, const QString& catalogFile)
    : m_core(folder, catalog, catalogFile)
{
}

SessionImpl::~SessionImpl()
{
    // A session that ends leaves no transaction behind, as a server rolls it back.
    if (m_core.transactionOpen) {
        try {
            rollbackTransaction();
        } catch (...) {
        }
    }
    m_core.appLocks.releaseAll();
    m_core.serverLock.release();
}

void SessionImpl::acquireServerLock()
{
    if (!m_core.serverLock.acquire(m_core.lockTimeoutMs))
        throw errors::lockTimeout();
}

QList<ResultSet> SessionImpl::execute(const QString& text)
{
    // The whole text is read first: an unclosed literal runs nothing of it.
    const QList<TokenList> statements = splitStatements(tokenize(text));
    TextScope scope(m_core, m_textHoldsFolder);
    m_core.variables.clear();

    QList<ResultSet> results;
    for (const TokenList& statement : statements) {
        // Outside a transaction the folder is held from the first statement that touches
        // data to the end of the text.
        if (!m_core.transactionOpen && !m_textHoldsFolder && touchesData(statement)) {
            acquireServerLock();
            m_textHoldsFolder = true;
        }
        if (auto rows = runGuarded(statement))
            results.append(*rows);
    }
    return results;
}

std::optional<ResultSet> SessionImpl::runGuarded(const TokenList& statement)
{
    const bool refuse = m_refuseCountdown > 0 && --m_refuseCountdown == 0;
    if (refuse) {
        afterFailure();
        throw errors::refusedByFaultSwitch();
    }
    SqliteConnection& db = m_core.connection;
    db.query(QStringLiteral("SAVEPOINT ") + kStatementSavepoint);
    try {
        std::optional<ResultSet> rows = runStatement(m_core, statement);
        db.query(QStringLiteral("RELEASE ") + kStatementSavepoint);
        return rows;
    } catch (...) {
        // SQLite may have rolled back more than the statement on its own (a full disk, say).
        if (db.inTransaction()) {
            try {
                db.query(QStringLiteral("ROLLBACK TO ") + kStatementSavepoint);
                db.query(QStringLiteral("RELEASE ") + kStatementSavepoint);
            } catch (...) {
            }
        }
        afterFailure();
        throw;
    }
}

// With XACT_ABORT on, a refused statement takes the whole transaction with it.
void SessionImpl::afterFailure()
{
    if (!m_core.transactionOpen)
        return;
    if (m_core.xactAbort) {
        try {
            m_core.connection.query(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        endTransaction();
    } else if (!m_core.connection.inTransaction()) {
        endTransaction();
    }
}

void SessionImpl::endTransaction()
{
    m_core.transactionOpen = false;
    m_core.appLocks.releaseTransactionLocks();
    m_core.serverLock.release();
}

void SessionImpl::beginTransaction()
{
    if (m_core.transactionOpen)
        throw errors::transactionAlreadyOpen();
    acquireServerLock();
    try {
        m_core.connection.query(QStringLiteral("BEGIN"));
    } catch (...) {
        m_core.serverLock.release();
        throw;
    }
    m_core.transactionOpen = true;
}

void SessionImpl::commitTransaction()
{
    if (!m_core.transactionOpen)
        throw errors::commitWithoutBegin();
    try {
        m_core.connection.query(QStringLiteral("COMMIT"));
    } catch (...) {
        if (m_core.connection.inTransaction()) {
            try {
                m_core.connection.query(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
        }
        endTransaction();
        throw;
    }
    endTransaction();
}

void SessionImpl::rollbackTransaction()
{
    if (!m_core.transactionOpen)
        throw errors::rollbackWithoutBegin();
    if (m_core.connection.inTransaction()) {
        try {
            m_core.connection.query(QStringLiteral("ROLLBACK"));
        } catch (...) {
            endTransaction();
            throw;
        }
    }
    endTransaction();
}

} // namespace embedded
