#include "sqliteconnection.h"

#include "serverfunctions.h"
#include "servererrors.h"

#include <sqlite3.h>

namespace embedded {

namespace {

void bindValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// Finalizes the statement however the reading ends.
struct StatementGuard {
    sqlite3_stmt* statement = nullptr;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

} // namespace

QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(statement, column)));
    }
    default:
        return QVariant();
    }
}

SqliteConnection::SqliteConnection(const QString& file, bool create, int busyTimeoutMs)
{
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0)
        | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                    : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw errors::internalError(
            QStringLiteral("Cannot open the database file '%1': %2").arg(file, reason));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    setBusyTimeout(busyTimeoutMs);
    registerServerFunctions(m_db);
    execScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close_v2(m_db);
}

bool SqliteConnection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

void SqliteConnection::setBusyTimeout(int ms)
{
    sqlite3_busy_timeout(m_db, ms < 0 ? 24 * 3600 * 1000 : ms);
}

void SqliteConnection::fail(int resultCode, const QString& lastToken) const
{
    throw errors::fromSqlite(resultCode, QString::fromUtf8(sqlite3_errmsg(m_db)), lastToken);
}

void SqliteConnection::execScript(const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw errors::fromSqlite(rc, text, {});
    }
}

ResultSet SqliteConnection::query(const QString& sql, const QVariantList& values,
                                  const QString& lastToken)
{
    const QByteArray utf8 = sql.toUtf8();
    StatementGuard guard;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &guard.statement, &tail);
    if (rc != SQLITE_OK)
        fail(rc, lastToken);
    if (!guard.statement)
        throw errors::syntaxAtEnd();
    // The rewriter hands over exactly one statement; anything after it is not ours to run.
    for (; tail && *tail; ++tail) {
        if (!QChar::isSpace(uchar(*tail)))
            throw errors::syntaxNear(QString::fromUtf8(tail).left(20));
    }
    for (int i = 0; i < values.size(); ++i)
        bindValue(guard.statement, i + 1, values[i]);

    ResultSet result;
    const int columns = sqlite3_column_count(guard.statement);
    for (int c = 0; c < columns; ++c)
        result.columns.append(QString::fromUtf8(sqlite3_column_name(guard.statement, c)));
    while ((rc = sqlite3_step(guard.statement)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(columnValue(guard.statement, c));
        result.rows.append(row);
    }
    if (rc != SQLITE_DONE)
        fail(rc, lastToken);
    return result;
}

QList<SqliteConnection::Column> SqliteConnection::columnsOf(const QString& sql,
                                                           const QString& lastToken)
{
    const QByteArray utf8 = sql.toUtf8();
    StatementGuard guard;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &guard.statement,
                                      nullptr);
    if (rc != SQLITE_OK)
        fail(rc, lastToken);
    QList<Column> columns;
    const int count = guard.statement ? sqlite3_column_count(guard.statement) : 0;
    for (int c = 0; c < count; ++c) {
        const char* type = sqlite3_column_decltype(guard.statement, c);
        columns.append(Column{QString::fromUtf8(sqlite3_column_name(guard.statement, c)),
                              type ? QString::fromUtf8(type) : QString()});
    }
    return columns;
}

QVariant SqliteConnection::scalar(const QString& sql, const QVariantList& values)
{
    const ResultSet result = query(sql, values);
    if (result.rows.isEmpty() || result.rows.first().isEmpty())
        return {};
    return result.rows.first().first();
}

} // namespace embedded
