#pragma once

// Attaches the databases a statement names to the session's connection as it needs them.
// SQLite holds only a few attached files at a time, so the least recently used ones that the
// open transaction has not touched are detached again to make room.

#include <QString>
#include <QStringList>

namespace embedded {

class SqliteConnection;

class DatabaseAttacher {
public:
    DatabaseAttacher(QString folder, QString catalog, SqliteConnection& connection);

    // Throws SqlError 911 for a database the folder does not hold, and when the databases
    // still in use leave no room.
    void ensureAttached(const QStringList& databases);

private:
    void makeRoom(const QStringList& needed);

    QString m_folder;
    QString m_catalog;
    SqliteConnection& m_connection;
    QStringList m_attached; // lower-case names, least recently used first
};

} // namespace embedded
