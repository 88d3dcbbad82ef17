#pragma once

#include "connectionsettings.h"
#include "dbbackend.h"
#include "resulttable.h"

#include <QString>
#include <memory>

// The one connection of the tool, shaped as the suite's tooling expects: connection string,
// timeout, open, state; plus a transaction for the copy.
class Connection {
public:
    static constexpr int adStateClosed = 0;
    static constexpr int adStateOpen = 1;

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& text) { m_connectionString = text; }
    QString connectionString() const { return m_connectionString; }
    void setConnectionTimeout(int seconds) { m_timeoutSeconds = seconds; }
    int connectionTimeout() const { return m_timeoutSeconds; }

    // Opens with the given values and this connection's timeout. Throws DbError.
    void open(const ConnectionSettings& settings);
    int state() const;

    // Every text sent to the server goes through here. Throws DbError.
    QList<ResultTable> execute(const QString& text);

    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return m_inTransaction; }

    void refuseStatementFromNow(int n);

    // What crossed the wire: texts sent and rows brought back.
    int textsSent() const { return m_textsSent; }
    qint64 rowsReceived() const { return m_rowsReceived; }

private:
    DbBackend& backend();

    QString m_connectionString;
    int m_timeoutSeconds = 15;
    std::unique_ptr<DbBackend> m_backend;
    bool m_inTransaction = false;
    int m_textsSent = 0;
    qint64 m_rowsReceived = 0;
};
