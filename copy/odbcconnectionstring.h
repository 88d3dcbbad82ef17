#pragma once

#include "connectionsettings.h"

#include <QString>

// Where a typed SQL Server name points: "host", "host,port" or "host\instance".
struct SqlServerAddress {
    QString host;
    int port = 0;     // 0: none given
    QString instance; // empty: the default instance
};

SqlServerAddress parseSqlServerName(const QString& serverName);

// An ODBC value in braces with every '}' doubled, so that ';', '=', quotes and blanks stay
// inside the value.
QString odbcBracedValue(const QString& value);

// The ODBC connection string for the settings and driver, always ending in ';'.
QString buildOdbcConnectionString(const ConnectionSettings& settings, const QString& driverName);

// The ODBC driver to use on this platform.
QString sqlServerOdbcDriverName();
