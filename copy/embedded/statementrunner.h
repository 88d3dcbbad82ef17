#pragma once

// Runs one statement of a text on a session: finds what kind it is, rewrites it for SQLite,
// checks the names it uses and the server's rules, and runs it. The session wraps each call
// in a savepoint, so a refused statement leaves nothing behind.

#include "embeddedserver.h"
#include "sqltokenizer.h"

#include <optional>

namespace embedded {

struct SessionCore;

// The rows, when the statement gives any. Throws SqlError when the statement is refused.
std::optional<ResultSet> runStatement(SessionCore& core, const TokenList& statement);

} // namespace embedded
