#include "identityinsert.h"

#include "servererrors.h"
#include "sqliteconnection.h"
#include "sqltokenizer.h"

namespace embedded {

QString storedTableName(SqliteConnection& connection, const QString& schema, const QString& table)
{
    return connection
        .scalar(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type IN ('table','view') "
                               "AND name = ?1 COLLATE NOCASE").arg(schema),
                {table})
        .toString();
}

std::optional<IdentityColumn> findIdentityColumn(SqliteConnection& connection,
                                                 const QString& schema, const QString& table)
{
    const ResultSet master = connection.query(
        QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'table' "
                       "AND name = ?1 COLLATE NOCASE").arg(schema),
        {table});
    if (master.rows.isEmpty())
        return std::nullopt;
    const QString storedName = master.rows[0][0].toString();

    bool autoincrement = false;
    for (const Token& token : tokenize(master.rows[0][1].toString()))
        autoincrement = autoincrement || token.isKeyword("autoincrement");
    if (!autoincrement)
        return std::nullopt;

    // AUTOINCREMENT is allowed only on the one INTEGER PRIMARY KEY column.
    const ResultSet info = connection.query(
        QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quoteIdentifier(storedName)));
    for (const QVariantList& column : info.rows) {
        if (column[5].toInt() == 1)
            return IdentityColumn{storedName, column[1].toString()};
    }
    return std::nullopt;
}

bool IdentityInsertSetting::isOnFor(const QString& database, const QString& table) const
{
    return !m_table.isEmpty() && m_database == database.toLower()
        && m_table.compare(table, Qt::CaseInsensitive) == 0;
}

void IdentityInsertSetting::set(const QString& database, const IdentityColumn& identity, bool on)
{
    if (!on) {
        if (isOnFor(database, identity.table)) {
            m_database.clear();
            m_table.clear();
            m_displayName.clear();
        }
        return;
    }
    if (isOnFor(database, identity.table))
        return;
    if (!m_table.isEmpty())
        throw errors::identityInsertAlreadyOn(m_displayName, identity.table);
    m_database = database.toLower();
    m_table = identity.table;
    m_displayName = database + QLatin1String(".dbo.") + identity.table;
}

void IdentityInsertSetting::checkInsert(const QString& database, const IdentityColumn& identity,
                                        const QStringList& columns, bool hasColumnList) const
{
    const bool on = isOnFor(database, identity.table);
    if (!hasColumnList) {
        if (on)
            throw errors::identityNeedsColumnList(identity.table);
        throw errors::internalError(
            QStringLiteral("An insert into table '%1', which has an identity column, must name "
                           "its columns on this server.").arg(identity.table));
    }
    bool named = false;
    for (const QString& column : columns)
        named = named || column.compare(identity.column, Qt::CaseInsensitive) == 0;
    if (named && !on)
        throw errors::identityInsertOff(identity.table);
    if (!named && on)
        throw errors::identityValueMissing(identity.table);
}

} // namespace embedded
