#pragma once

// The column names of a select as the server gives them: the alias where there is one, a
// column as the select list writes it (not as the table declares it), and no name for an
// expression without an alias.

#include "statementrewriter.h"

#include <QStringList>

namespace embedded {

// sqliteNames: what SQLite called the columns; kept where the select list has a '*'.
QStringList resultColumnNames(const SignificantTokens& select, const QStringList& sqliteNames);

} // namespace embedded
