#pragma once

// The server's refusals, with the numbers, severities and texts a SQL Server gives, and the
// translation of SQLite's own messages into them.

#include "embeddedserver.h"

#include <QString>

namespace embedded::errors {

SqlError loginFailed(const QString& login);                  // 18456
SqlError cannotOpenDatabase(const QString& catalog);         // 4060
SqlError noServerFolder(const QString& folder);              // 17
SqlError databaseMissing(const QString& database);           // 911
SqlError databaseExists(const QString& database);            // 1801
SqlError invalidObject(const QString& name);                 // 208
SqlError invalidColumn(const QString& name);                 // 207
SqlError syntaxNear(const QString& token);                   // 102
SqlError syntaxAtEnd();                                      // 102, nothing after the last token
SqlError unclosedQuote(const QString& rest);                 // 105
SqlError missingEndComment();                                // 113
SqlError objectExists(const QString& name);                  // 2714
SqlError cannotDropTable(const QString& name);               // 3701
SqlError undeclaredVariable(const QString& name);            // 137
SqlError variableRedeclared(const QString& name);            // 134
SqlError unknownProcedure(const QString& name);              // 2812
SqlError lockTimeout();                                      // 1222
SqlError identityInsertOff(const QString& table);            // 544
SqlError identityValueMissing(const QString& table);         // 545
SqlError identityNeedsColumnList(const QString& table);      // 8101
SqlError noIdentityProperty(const QString& table);           // 8106
SqlError identityInsertAlreadyOn(const QString& heldTable, const QString& table); // 8107
SqlError transactionAlreadyOpen();                           // 3902-like, a second begin
SqlError commitWithoutBegin();                               // 3902
SqlError rollbackWithoutBegin();                             // 3903
SqlError appLockWithoutTransaction();                        // 15626
SqlError appLockParameter(const QString& message);           // -999 cases of sp_getapplock
SqlError tooManyDatabases(int limit);
SqlError refusedByFaultSwitch();
SqlError internalError(const QString& message);              // file and engine failures

// SQLite's message for a refused statement, in the server's words. lastToken is the
// statement's last significant token, for a statement that ended too early.
SqlError fromSqlite(int resultCode, const QString& message, const QString& lastToken);

// A name as SQLite reports it ("db_tempdb.tmpVoucherPob") in the form the statement wrote it.
QString serverNameOf(const QString& sqliteName);

} // namespace embedded::errors
