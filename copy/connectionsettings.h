#pragma once

#include <QString>

// The values a connection is opened with. The connection string text is kept for what it is
// (what the user configured); the open itself uses these fields, so that no character typed in
// a server name or password can add or change a connection key.
struct ConnectionSettings {
    QString provider;
    QString password;
    QString userId;
    QString initialCatalog;
    QString dataSource;
    int timeoutSeconds = 30;
};

// "file:FOLDER" names a folder of the embedded server; anything else is a SQL Server.
inline bool isEmbeddedDataSource(const QString& dataSource)
{
    return dataSource.startsWith(QLatin1String("file:"));
}

inline QString embeddedFolderOf(const QString& dataSource)
{
    return dataSource.mid(5);
}
