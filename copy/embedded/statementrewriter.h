#pragma once

// Turns one T-SQL statement of the tool into SQLite's dialect, on the token stream: database
// names become the schemas the session attaches them under, db..sysobjects a derived table
// over that database's catalogue, [names] quoted names, N'text' plain literals and variables
// their values. Everything else, literals above all, passes through exactly as written.

#include "sqltokenizer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace embedded {

// A table as a statement names it.
struct TableName {
    QString database; // as written; empty for the session's own catalog
    QString table;    // without quotes
    QString written;  // the whole name as written ("zkdata_001_2024..VoucherItems_base")
    bool isSysobjects() const;
};

// The significant tokens of a statement (no blanks, no comments), with their places in it.
class SignificantTokens {
public:
    explicit SignificantTokens(const TokenList& tokens);
    int size() const { return int(m_index.size()); }
    const Token& operator[](int i) const { return m_tokens[m_index[i]]; }
    bool keywordAt(int i, const char* word) const { return i < size() && (*this)[i].isKeyword(word); }
    bool punctAt(int i, QChar c) const { return i < size() && (*this)[i].isPunct(c); }
    int tokenIndex(int i) const { return m_index[i]; } // place in the full token list
    const TokenList& tokens() const { return m_tokens; }
    // The tokens from significant token first up to (not including) significant token end,
    // blanks between them included.
    TokenList slice(int first, int end) const;

private:
    const TokenList& m_tokens;
    QList<int> m_index;
};

// Reads a table name starting at significant token i (db..t, db.dbo.t, dbo.t or t) and sets
// next to the token after it. Throws SqlError 208 for a schema other than dbo, 102 when no
// name stands there.
TableName readTableName(const SignificantTokens& tokens, int i, int* next);

// The schema a database is attached under on a session whose catalog is catalog.
QString schemaAlias(const QString& database, const QString& catalog);
QString quoteIdentifier(const QString& name);
QString sqlLiteral(const QVariant& value);
// name in schema, as SQLite text: schema."name"
QString qualifiedName(const TableName& name, const QString& catalog);

struct RewrittenStatement {
    QString sql;
    QList<TableName> tables;  // every table read or written, db..sysobjects left out
    QStringList databases;    // every database the statement names, each once
    QString lastToken;        // for the message of a statement that ends too early
};

// The value of a batch variable; throws SqlError 137 when it is not declared.
using VariableLookup = std::function<QVariant(const QString& name)>;

RewrittenStatement rewriteStatement(const TokenList& tokens, const QString& catalog,
                                    const VariableLookup& variable);

} // namespace embedded
