#pragma once

#include "connectionsettings.h"

#include <QString>
#include <QStringList>
#include <optional>

// Where a typed SQL Server name points: "host", "host,port" or "host\instance".
struct SqlServerAddress {
    QString host;
    int port = 0;     // 0: none given
    QString instance; // empty: the default instance
};

SqlServerAddress parseSqlServerName(const QString& serverName);

// An ODBC value in braces with every '}' doubled, so that ';', '=', quotes and blanks stay
// inside the value: the rule of the platform's drivers on Windows.
QString odbcBracedValue(const QString& value);

// A value in braces as FreeTDS reads it: it takes everything up to the first "};" as it
// stands and knows no doubled '}'. A value holding "};" cannot be carried at all: empty
// optional then.
std::optional<QString> freeTdsBracedValue(const QString& value);

// The ODBC connection string for the settings and driver, always ending in ';'. Throws
// DbError when a value holds what the driver cannot carry inside braces, rather than let it
// add or change a key.
QString buildOdbcConnectionString(const ConnectionSettings& settings, const QString& driverName);

// The first of the SQL Server drivers this tool knows that is among the installed ones, newest
// first; the driver every Windows has when none of the newer ones is there.
QString preferredSqlServerOdbcDriver(const QStringList& installedDrivers);

// The ODBC driver to use on this platform: FreeTDS elsewhere than on Windows.
QString sqlServerOdbcDriverName();
