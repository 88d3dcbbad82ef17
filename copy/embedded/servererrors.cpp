#include "servererrors.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace embedded::errors {

namespace {

QString quoted(const QString& name)
{
    return QLatin1Char('\'') + name + QLatin1Char('\'');
}

SqlError error(int number, const QString& message)
{
    return SqlError(number, 16, message);
}

} // namespace

SqlError loginFailed(const QString& login)
{
    return SqlError(18456, 14, QStringLiteral("Login failed for user %1.").arg(quoted(login)));
}

SqlError cannotOpenDatabase(const QString& catalog)
{
    return SqlError(4060, 11,
        QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
            .arg(catalog));
}

SqlError noServerFolder(const QString& folder)
{
    return SqlError(17, 16,
        QStringLiteral("SQL Server does not exist or access denied: the folder '%1' is no server "
                       "folder (it holds no server.login).").arg(folder));
}

SqlError databaseMissing(const QString& database)
{
    return error(911, QStringLiteral("Database %1 does not exist. Make sure that the name is "
                                     "entered correctly.").arg(quoted(database)));
}

SqlError databaseExists(const QString& database)
{
    return error(1801, QStringLiteral("Database %1 already exists. Choose a different database "
                                      "name.").arg(quoted(database)));
}

SqlError invalidObject(const QString& name)
{
    return error(208, QStringLiteral("Invalid object name %1.").arg(quoted(name)));
}

SqlError invalidColumn(const QString& name)
{
    return error(207, QStringLiteral("Invalid column name %1.").arg(quoted(name)));
}

SqlError syntaxNear(const QString& token)
{
    return SqlError(102, 15, QStringLiteral("Incorrect syntax near %1.").arg(quoted(token)));
}

SqlError syntaxAtEnd()
{
    return SqlError(102, 15, QStringLiteral("Incorrect syntax near the end of the statement."));
}

SqlError unclosedQuote(const QString& rest)
{
    return SqlError(105, 15, QStringLiteral("Unclosed quotation mark after the character string "
                                            "%1.").arg(quoted(rest)));
}

SqlError missingEndComment()
{
    return SqlError(113, 15, QStringLiteral("Missing end comment mark '*/'."));
}

SqlError objectExists(const QString& name)
{
    return error(2714, QStringLiteral("There is already an object named %1 in the database.")
                           .arg(quoted(name)));
}

SqlError cannotDropTable(const QString& name)
{
    return SqlError(3701, 11, QStringLiteral("Cannot drop the table %1, because it does not "
                                             "exist or you do not have permission.")
                                  .arg(quoted(name)));
}

SqlError undeclaredVariable(const QString& name)
{
    return SqlError(137, 15, QStringLiteral("Must declare the scalar variable \"%1\".").arg(name));
}

SqlError variableRedeclared(const QString& name)
{
    return SqlError(134, 15, QStringLiteral("The variable name %1 has already been declared. "
                                            "Variable names must be unique within a query batch "
                                            "or stored procedure.").arg(quoted(name)));
}

SqlError unknownProcedure(const QString& name)
{
    return error(2812, QStringLiteral("Could not find stored procedure %1.").arg(quoted(name)));
}

SqlError lockTimeout()
{
    return error(1222, QStringLiteral("Lock request time out period exceeded."));
}

SqlError identityInsertOff(const QString& table)
{
    return error(544, QStringLiteral("Cannot insert explicit value for identity column in table "
                                     "%1 when IDENTITY_INSERT is set to OFF.").arg(quoted(table)));
}

SqlError identityValueMissing(const QString& table)
{
    return error(545, QStringLiteral("Explicit value must be specified for identity column in "
                                     "table %1 either when IDENTITY_INSERT is set to ON or when "
                                     "a replication user is inserting into a NOT FOR REPLICATION "
                                     "identity column.").arg(quoted(table)));
}

SqlError identityNeedsColumnList(const QString& table)
{
    return error(8101, QStringLiteral("An explicit value for the identity column in table %1 can "
                                      "only be specified when a column list is used and "
                                      "IDENTITY_INSERT is ON.").arg(quoted(table)));
}

SqlError noIdentityProperty(const QString& table)
{
    return error(8106, QStringLiteral("Table %1 does not have the identity property. Cannot "
                                      "perform SET operation.").arg(quoted(table)));
}

SqlError identityInsertAlreadyOn(const QString& heldTable, const QString& table)
{
    return error(8107, QStringLiteral("IDENTITY_INSERT is already ON for table %1. Cannot perform "
                                      "SET operation for table %2.")
                           .arg(quoted(heldTable), quoted(table)));
}

SqlError transactionAlreadyOpen()
{
    return error(3902, QStringLiteral("The session already has an open transaction; this server "
                                      "does not nest transactions."));
}

SqlError commitWithoutBegin()
{
    return error(3902, QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN "
                                      "TRANSACTION."));
}

SqlError rollbackWithoutBegin()
{
    return error(3903, QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding "
                                      "BEGIN TRANSACTION."));
}

SqlError appLockWithoutTransaction()
{
    return error(15626, QStringLiteral("You attempted to acquire a transactional application "
                                       "lock without an active transaction."));
}

SqlError appLockParameter(const QString& message)
{
    return error(15625, message);
}

SqlError tooManyDatabases(int limit)
{
    return error(50000, QStringLiteral("One transaction of this server can reach at most %1 "
                                       "databases besides the session's own.").arg(limit));
}

SqlError refusedByFaultSwitch()
{
    return error(50000, QStringLiteral("Statement refused by the fault switch."));
}

SqlError internalError(const QString& message)
{
    return error(50000, message);
}

QString serverNameOf(const QString& sqliteName)
{
    if (sqliteName.startsWith(QLatin1String("main."), Qt::CaseInsensitive))
        return sqliteName.mid(5);
    if (sqliteName.startsWith(QLatin1String("db_"), Qt::CaseInsensitive)) {
        const int dot = sqliteName.indexOf(QLatin1Char('.'));
        if (dot > 0)
            return sqliteName.mid(3, dot - 3) + QLatin1String("..") + sqliteName.mid(dot + 1);
    }
    return sqliteName;
}

SqlError fromSqlite(int resultCode, const QString& message, const QString& lastToken)
{
    struct Pattern {
        const char* regex;
        SqlError (*make)(const QRegularExpressionMatch&);
    };
    static const Pattern patterns[] = {
        {"^no such table: (.+)$",
         [](const QRegularExpressionMatch& m) { return invalidObject(serverNameOf(m.captured(1))); }},
        {"^no such column: (?:.*\\.)?([^.]+)$",
         [](const QRegularExpressionMatch& m) { return invalidColumn(m.captured(1)); }},
        {"^table \\S+ has no column named (.+)$",
         [](const QRegularExpressionMatch& m) { return invalidColumn(m.captured(1)); }},
        {"^ambiguous column name: (?:.*\\.)?([^.]+)$",
         [](const QRegularExpressionMatch& m) {
             return error(209, QStringLiteral("Ambiguous column name %1.").arg(quoted(m.captured(1))));
         }},
        {"^near \"(.*)\": syntax error$",
         [](const QRegularExpressionMatch& m) { return syntaxNear(m.captured(1)); }},
        {"^no such function: (.+)$",
         [](const QRegularExpressionMatch& m) {
             return error(195, QStringLiteral("'%1' is not a recognized built-in function name.")
                                   .arg(m.captured(1)));
         }},
        {"^(?:table|view) (.+) already exists$",
         [](const QRegularExpressionMatch& m) { return objectExists(serverNameOf(m.captured(1))); }},
        {"^(\\d+) values for (\\d+) columns$",
         [](const QRegularExpressionMatch& m) {
             if (m.captured(1).toInt() < m.captured(2).toInt())
                 return error(120, QStringLiteral("The select list for the INSERT statement "
                                                  "contains fewer items than the insert list. The "
                                                  "number of SELECT values must match the number "
                                                  "of INSERT columns."));
             return error(121, QStringLiteral("The select list for the INSERT statement contains "
                                              "more items than the insert list. The number of "
                                              "SELECT values must match the number of INSERT "
                                              "columns."));
         }},
        {"^table .+ has \\d+ columns but \\d+ values were supplied$",
         [](const QRegularExpressionMatch&) {
             return error(213, QStringLiteral("Column name or number of supplied values does not "
                                              "match table definition."));
         }},
        {"^(?:UNIQUE|PRIMARY KEY) constraint failed: ([^.,]+)\\.",
         [](const QRegularExpressionMatch& m) {
             return error(2627, QStringLiteral("Violation of PRIMARY KEY constraint. Cannot insert "
                                               "duplicate key in object 'dbo.%1'.")
                                    .arg(m.captured(1)));
         }},
        {"^NOT NULL constraint failed: ([^.]+)\\.(.+)$",
         [](const QRegularExpressionMatch& m) {
             return error(515, QStringLiteral("Cannot insert the value NULL into column '%1', "
                                              "table '%2'; column does not allow nulls.")
                                   .arg(m.captured(2), m.captured(1)));
         }},
        {"^CHECK constraint failed: (.+)$",
         [](const QRegularExpressionMatch& m) {
             return error(547, QStringLiteral("The statement conflicted with the CHECK constraint "
                                              "%1.").arg(quoted(m.captured(1))));
         }},
    };

    const int primary = resultCode & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return lockTimeout();
    if (message == QLatin1String("integer overflow"))
        return error(8115, QStringLiteral("Arithmetic overflow error converting expression to data "
                                          "type bigint."));
    if (message == QLatin1String("incomplete input"))
        return lastToken.isEmpty() ? syntaxAtEnd() : syntaxNear(lastToken);
    for (const Pattern& pattern : patterns) {
        const QRegularExpression regex(QLatin1String(pattern.regex));
        const QRegularExpressionMatch match = regex.match(message);
        if (match.hasMatch())
            return pattern.make(match);
    }
    return internalError(message);
}

} // namespace embedded::errors
