#include "databaseattacher.h"

#include "serverfolder.h"
#include "servererrors.h"
#include "sqliteconnection.h"
#include "statementrewriter.h"

#include <sqlite3.h>

namespace embedded {

DatabaseAttacher::DatabaseAttacher(QString folder, QString catalog, SqliteConnection& connection)
    : m_folder(std::move(folder)), m_catalog(std::move(catalog)), m_connection(connection)
{
}

void DatabaseAttacher::ensureAttached(const QStringList& databases)
{
    QStringList needed;
    for (const QString& database : databases) {
        if (!database.isEmpty() && database.compare(m_catalog, Qt::CaseInsensitive) != 0)
            needed.append(database.toLower());
    }
    for (const QString& database : databases) {
        const QString name = database.toLower();
        if (!needed.contains(name))
            continue;
        const int at = m_attached.indexOf(name);
        if (at >= 0) {
            m_attached.move(at, m_attached.size() - 1);
            continue;
        }
        const QString file = folder::findDatabaseFile(m_folder, name);
        if (file.isEmpty())
            throw errors::databaseMissing(database);
        makeRoom(needed);
        const QString schema = schemaAlias(name, m_catalog);
        m_connection.query(QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(schema), {file});
        m_attached.append(name);
        // A file someone switched to WAL would break the atomicity of transactions over files.
        if (!m_connection.inTransaction())
            m_connection.query(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema));
    }
}

void DatabaseAttacher::makeRoom(const QStringList& needed)
{
    const int limit = sqlite3_limit(m_connection.handle(), SQLITE_LIMIT_ATTACHED, -1);
    for (int i = 0; i < m_attached.size() && m_attached.size() >= limit;) {
        const QString candidate = m_attached[i];
        if (needed.contains(candidate)) {
            ++i;
            continue;
        }
        // A file the open transaction has touched cannot go; SQLite refuses, and it stays.
        const QByteArray sql =
            QStringLiteral("DETACH DATABASE %1").arg(schemaAlias(candidate, m_catalog)).toUtf8();
        if (sqlite3_exec(m_connection.handle(), sql.constData(), nullptr, nullptr, nullptr)
            == SQLITE_OK)
            m_attached.removeAt(i);
        else
            ++i;
    }
    if (m_attached.size() >= limit)
        throw errors::tooManyDatabases(limit);
}

} // namespace embedded
