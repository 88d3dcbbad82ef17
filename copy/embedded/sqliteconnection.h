#pragma once

// One SQLite connection onto a database file of the folder, set up as the server wants every
// connection: rollback journal (never WAL, so a transaction over attached files is atomic),
// the server's collation and functions, a busy timeout, and no double-quoted strings.

#include "embeddedserver.h"

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace embedded {

class SqliteConnection {
public:
    // Throws SqlError when the file cannot be opened (or created, with create).
    SqliteConnection(const QString& file, bool create, int busyTimeoutMs);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return m_db; }
    bool inTransaction() const;
    void setBusyTimeout(int ms);

    // Statements of SQLite's own dialect, several allowed; throws SqlError.
    void execScript(const QString& sql);

    // One statement; values bound to ?1, ?2, ...; every row read. lastToken goes into the
    // message of a statement that ended too early. Throws SqlError.
    ResultSet query(const QString& sql, const QVariantList& values = {},
                    const QString& lastToken = {});
    // The result columns a statement would give, with their declared types (empty for an
    // expression), without running it.
    struct Column {
        QString name;
        QString declaredType;
    };
    QList<Column> columnsOf(const QString& sql, const QString& lastToken = {});

    // The first column of the first row, or a null QVariant.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

private:
    [[noreturn]] void fail(int resultCode, const QString& lastToken = {}) const;

    sqlite3* m_db = nullptr;
};

// A value of a result column as the client gets it.
QVariant columnValue(sqlite3_stmt* statement, int column);

} // namespace embedded
