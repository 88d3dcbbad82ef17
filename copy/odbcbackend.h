#pragma once

#include "dbbackend.h"

#include <QString>

// SQL Server through Qt's ODBC driver (unixODBC with FreeTDS on Linux, the platform's SQL
// Server ODBC driver on Windows).
class OdbcBackend : public DbBackend {
public:
    OdbcBackend();
    ~OdbcBackend() override;

    void open(const ConnectionSettings& settings) override;
    bool isOpen() const override;
    QList<ResultTable> execute(const QString& text) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;

private:
    QString m_connectionName;
};
