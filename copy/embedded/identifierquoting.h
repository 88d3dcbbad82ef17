#pragma once

// Which bare words of a T-SQL statement SQLite would misread. A column may be called IsNull,
// Action or Row on the server, where those are no reserved words; SQLite takes them for
// keywords, so such a word is passed on as a quoted name.

#include <QString>

namespace embedded {

bool isReservedInTsql(const QString& word);

// A bare word that names a column or table in T-SQL but is a keyword to SQLite.
bool needsQuotingForSqlite(const QString& word);

} // namespace embedded
