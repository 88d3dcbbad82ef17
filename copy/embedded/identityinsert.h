#pragma once

// SET IDENTITY_INSERT as the server has it: a table's identity column (here its INTEGER
// PRIMARY KEY AUTOINCREMENT column) takes explicit values only while the setting is on for
// that table, then it must be given one; the setting is on for one table per session at a
// time, and a rollback leaves it as it is, since it belongs to the session, not to the data.

#include "statementrewriter.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace embedded {

class SqliteConnection;

struct IdentityColumn {
    QString table;  // as the database stores the name
    QString column;
};

// The identity column of an existing table, if it has one.
std::optional<IdentityColumn> findIdentityColumn(SqliteConnection& connection,
                                                 const QString& schema, const QString& table);

// The name a table is stored under, or empty when the schema has no such table or view.
QString storedTableName(SqliteConnection& connection, const QString& schema, const QString& table);

class IdentityInsertSetting {
public:
    // SET IDENTITY_INSERT table ON|OFF, for a table known to have identity column.
    void set(const QString& database, const IdentityColumn& identity, bool on);

    // Refuses an insert into a table with an identity column by the rules above. columns is
    // the insert's column list; hasColumnList false when it names none.
    void checkInsert(const QString& database, const IdentityColumn& identity,
                     const QStringList& columns, bool hasColumnList) const;

private:
    bool isOnFor(const QString& database, const QString& table) const;

    QString m_database; // lower case; empty while off everywhere
    QString m_table;
    QString m_displayName; // database.dbo.table, for the message
};

} // namespace embedded
