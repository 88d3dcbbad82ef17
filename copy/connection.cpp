#include "connection.h"

#include "dberror.h"
#include "embeddedbackend.h"
#include "odbcbackend.h"

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::open(const ConnectionSettings& settings)
{
    ConnectionSettings withTimeout = settings;
    withTimeout.timeoutSeconds = m_timeoutSeconds;
    std::unique_ptr<DbBackend> backend;
    if (isEmbeddedDataSource(settings.dataSource))
        backend = std::make_unique<EmbeddedBackend>();
    else
        backend = std::make_unique<OdbcBackend>();
    backend->open(withTimeout);
    m_backend = std::move(backend);
    m_inTransaction = false;
}

int Connection::state() const
{
    return m_backend && m_backend->isOpen() ? adStateOpen : adStateClosed;
}

DbBackend& Connection::backend()
{
    if (!m_backend || !m_backend->isOpen())
        throw DbError(QStringLiteral("连接未打开"));
    return *m_backend;
}

QList<ResultTable> Connection::execute(const QString& text)
{
    DbBackend& server = backend();
    ++m_textsSent;
    QList<ResultTable> results = server.execute(text);
    for (const ResultTable& table : results)
        m_rowsReceived += table.rows.size();
    return results;
}

void Connection::beginTransaction()
{
    backend().beginTransaction();
    m_inTransaction = true;
}

void Connection::commitTransaction()
{
    backend().commitTransaction();
    m_inTransaction = false;
}

void Connection::rollbackTransaction()
{
    // Whatever the server answers, the client no longer holds a transaction of its own.
    m_inTransaction = false;
    backend().rollbackTransaction();
}

void Connection::refuseStatementFromNow(int n)
{
    backend().refuseStatementFromNow(n);
}
