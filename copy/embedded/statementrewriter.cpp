#include "statementrewriter.h"

#include "identifierquoting.h"
#include "servererrors.h"

#include <QSet>

namespace embedded {

namespace {

const QLatin1String kDefaultSchema("dbo");

// Words that end a FROM list or follow a table where no alias stands.
bool endsTableList(const Token& token)
{
    static const char* const words[] = {"where", "group", "order", "having", "union", "except",
                                        "intersect", "on", "set", "values", "select", "limit",
                                        "using", "option"};
    for (const char* word : words) {
        if (token.isKeyword(word))
            return true;
    }
    return false;
}

bool isAliasAfterTable(const SignificantTokens& sig, int i)
{
    if (i >= sig.size())
        return false;
    const Token& token = sig[i];
    if (token.isKeyword("as"))
        return true;
    if (!token.isName())
        return false;
    static const char* const notAliases[] = {"join", "inner", "left", "right", "full", "cross",
                                             "outer", "natural", "with"};
    for (const char* word : notAliases) {
        if (token.isKeyword(word))
            return false;
    }
    return !endsTableList(token);
}

// A chain of names joined by dots, parts possibly empty (db..t) or a final '*'.
struct NameChain {
    QStringList parts;
    int first = 0; // significant indices
    int last = 0;
};

NameChain readChain(const SignificantTokens& sig, int i)
{
    NameChain chain;
    chain.first = i;
    chain.parts.append(sig[i].nameValue());
    int j = i + 1;
    while (sig.punctAt(j, QLatin1Char('.'))) {
        ++j;
        if (j < sig.size() && sig[j].isName()) {
            chain.parts.append(sig[j].nameValue());
            ++j;
        } else if (sig.punctAt(j, QLatin1Char('.'))) {
            chain.parts.append(QString());
        } else if (sig.punctAt(j, QLatin1Char('*'))) {
            chain.parts.append(QStringLiteral("*"));
            ++j;
            break;
        } else {
            throw errors::syntaxNear(QStringLiteral("."));
        }
    }
    chain.last = j - 1;
    return chain;
}

bool isDefaultSchema(const QString& part)
{
    return part.isEmpty() || part.compare(kDefaultSchema, Qt::CaseInsensitive) == 0;
}

TableName tableOfChain(const NameChain& chain)
{
    TableName name;
    name.written = chain.parts.join(QLatin1Char('.'));
    const QStringList& p = chain.parts;
    if (p.last().isEmpty() || p.last() == QLatin1String("*"))
        throw errors::syntaxNear(p.last().isEmpty() ? QStringLiteral(".") : p.last());
    switch (p.size()) {
    case 1:
        name.table = p[0];
        break;
    case 2:
        if (p[0].compare(kDefaultSchema, Qt::CaseInsensitive) != 0)
            throw errors::invalidObject(name.written);
        name.table = p[1];
        break;
    case 3:
        if (p[0].isEmpty() || !isDefaultSchema(p[1]))
            throw errors::invalidObject(name.written);
        name.database = p[0];
        name.table = p[2];
        break;
    default:
        throw errors::invalidObject(name.written);
    }
    return name;
}

QString sysobjectsOver(const QString& schema)
{
    return QStringLiteral(
               "(SELECT name COLLATE CI_AS AS name, rootpage AS id, "
               "CASE type WHEN 'table' THEN 'U' ELSE 'V' END COLLATE CI_AS AS xtype, "
               "CASE type WHEN 'table' THEN 'U' ELSE 'V' END COLLATE CI_AS AS type "
               "FROM %1.sqlite_master WHERE type IN ('table','view') "
               "AND name NOT LIKE 'sqlite!_%' ESCAPE '!')")
        .arg(schema);
}

class Rewriter {
public:
    Rewriter(const TokenList& tokens, const QString& catalog, const VariableLookup& variable)
        : m_tokens(tokens), m_sig(tokens), m_catalog(catalog), m_variable(variable),
          m_replacement(tokens.size())
    {
    }

    RewrittenStatement run()
    {
        m_fromActive.append(false);
        for (int i = 0; i < m_sig.size(); ++i) {
            const Token& token = m_sig[i];
            const bool atTable = m_nextIsTable;
            m_nextIsTable = false;

            if (token.isName()) {
                i = atTable ? rewriteTable(i) : rewriteColumnChain(i);
            } else if (token.isPunct(QLatin1Char('('))) {
                m_fromActive.append(false);
            } else if (token.isPunct(QLatin1Char(')'))) {
                if (m_fromActive.size() > 1)
                    m_fromActive.removeLast();
            } else if (token.isPunct(QLatin1Char(','))) {
                m_nextIsTable = m_fromActive.last();
            } else if (token.kind == TokenKind::Variable) {
                replace(i, i, sqlLiteral(m_variable(token.text)));
            } else if (token.kind == TokenKind::String && !token.text.startsWith(QLatin1Char('\''))) {
                replace(i, i, token.text.mid(1)); // N'text' is 'text' here: all text is Unicode
            }
        }
        RewrittenStatement result;
        result.sql = output();
        result.tables = m_tables;
        result.databases = m_databases;
        result.lastToken = m_sig.size() ? m_sig[m_sig.size() - 1].text : QString();
        return result;
    }

private:
    // A name in a table position: after FROM, JOIN, INTO, UPDATE, TABLE, a comma of a FROM
    // list, or a DELETE or INSERT that leaves out FROM or INTO. Returns the last index used.
    int rewriteTable(int i)
    {
        const NameChain chain = readChain(m_sig, i);
        const TableName name = tableOfChain(chain);
        noteDatabase(name.database);
        const QString schema = schemaAlias(name.database, m_catalog);
        if (name.isSysobjects()) {
            QString text = sysobjectsOver(schema);
            if (!isAliasAfterTable(m_sig, chain.last + 1))
                text += QLatin1String(" AS sysobjects");
            replace(chain.first, chain.last, text);
        } else {
            m_tables.append(name);
            replace(chain.first, chain.last, schema + QLatin1Char('.') + quoteIdentifier(name.table));
        }
        return chain.last;
    }

    // Any other name: a keyword, a column, an alias, a function. Only the forms that name a
    // database or the dbo schema change.
    int rewriteColumnChain(int i)
    {
        const Token& token = m_sig[i];
        if (token.kind == TokenKind::Word && !m_sig.punctAt(i + 1, QLatin1Char('.'))) {
            updateClauseState(i);
            if (m_sig.punctAt(i + 1, QLatin1Char('('))) {
                if (token.isKeyword("isnull")) // the server's ISNULL(a, b) is SQLite's ifnull
                    replace(i, i, QStringLiteral("ifnull"));
            } else if (needsQuotingForSqlite(token.text)) {
                replace(i, i, quoteIdentifier(token.text));
            }
            return i;
        }
        const NameChain chain = readChain(m_sig, i);
        QStringList parts = chain.parts;
        for (int p = 0; p + 1 < parts.size(); ++p) {
            if (parts[p].isEmpty() && !(parts.size() == 4 && p == 1))
                throw errors::syntaxNear(QStringLiteral("."));
        }
        QString text;
        auto column = [](const QString& part) {
            return part == QLatin1String("*") ? part : quoteIdentifier(part);
        };
        if (parts.size() == 4) { // db.dbo.table.column
            if (!isDefaultSchema(parts[1]))
                throw errors::invalidObject(parts.mid(0, 3).join(QLatin1Char('.')));
            noteDatabase(parts[0]);
            text = schemaAlias(parts[0], m_catalog) + QLatin1Char('.') + quoteIdentifier(parts[2])
                + QLatin1Char('.') + column(parts[3]);
        } else if (parts.size() == 3 && parts[0].compare(kDefaultSchema, Qt::CaseInsensitive) == 0) {
            text = quoteIdentifier(parts[1]) + QLatin1Char('.') + column(parts[2]);
        } else if (parts.size() <= 3) {
            QStringList quoted;
            for (int p = 0; p < parts.size(); ++p)
                quoted.append(p + 1 == parts.size() ? column(parts[p]) : quoteIdentifier(parts[p]));
            text = quoted.join(QLatin1Char('.'));
        } else {
            throw errors::syntaxNear(parts.join(QLatin1Char('.')));
        }
        replace(chain.first, chain.last, text);
        return chain.last;
    }

    // The words that open or close a place where table names stand.
    void updateClauseState(int i)
    {
        const Token& token = m_sig[i];
        if (token.isKeyword("from")) {
            m_fromActive.last() = true;
            m_nextIsTable = true;
        } else if (token.isKeyword("join")) {
            m_nextIsTable = true;
        } else if (token.isKeyword("into") || token.isKeyword("update") || token.isKeyword("table")) {
            m_nextIsTable = true;
        } else if ((token.isKeyword("delete") || token.isKeyword("insert")) && i == 0
                   && i + 1 < m_sig.size() && m_sig[i + 1].isName()
                   && !m_sig[i + 1].isKeyword("from") && !m_sig[i + 1].isKeyword("into")) {
            // T-SQL may leave out FROM and INTO; SQLite may not.
            replace(i, i, token.text + (token.isKeyword("delete") ? QLatin1String(" FROM")
                                                                   : QLatin1String(" INTO")));
            m_nextIsTable = true;
        } else if (endsTableList(token)) {
            m_fromActive.last() = false;
        }
    }

    void noteDatabase(const QString& database)
    {
        if (database.isEmpty())
            return;
        for (const QString& known : m_databases) {
            if (known.compare(database, Qt::CaseInsensitive) == 0)
                return;
        }
        m_databases.append(database);
    }

    void replace(int firstSig, int lastSig, const QString& text)
    {
        const int first = m_sig.tokenIndex(firstSig);
        const int last = m_sig.tokenIndex(lastSig);
        m_replacement[first] = text;
        m_replaced.insert(first);
        for (int t = first + 1; t <= last; ++t) {
            m_replacement[t].clear();
            m_replaced.insert(t);
        }
    }

    QString output() const
    {
        QString text;
        for (int t = 0; t < m_tokens.size(); ++t) {
            if (m_replaced.contains(t))
                text += m_replacement[t];
            else if (m_tokens[t].kind == TokenKind::Comment)
                text += QLatin1Char(' ');
            else
                text += m_tokens[t].text;
        }
        return text;
    }

    const TokenList& m_tokens;
    SignificantTokens m_sig;
    const QString& m_catalog;
    const VariableLookup& m_variable;
    QStringList m_replacement;
    QSet<int> m_replaced;
    QList<bool> m_fromActive; // per parenthesis depth: inside a FROM list
    bool m_nextIsTable = false;
    QList<TableName> m_tables;
    QStringList m_databases;
};

} // namespace

bool TableName::isSysobjects() const
{
    return table.compare(QLatin1String("sysobjects"), Qt::CaseInsensitive) == 0;
}

SignificantTokens::SignificantTokens(const TokenList& tokens) : m_tokens(tokens)
{
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].isSignificant())
            m_index.append(i);
    }
}

TokenList SignificantTokens::slice(int first, int end) const
{
    if (first >= end)
        return {};
    const int from = m_index[first];
    const int to = end < size() ? m_index[end] : int(m_tokens.size());
    return m_tokens.mid(from, to - from);
}

TableName readTableName(const SignificantTokens& tokens, int i, int* next)
{
    if (i >= tokens.size())
        throw errors::syntaxAtEnd();
    if (!tokens[i].isName())
        throw errors::syntaxNear(tokens[i].text);
    const NameChain chain = readChain(tokens, i);
    *next = chain.last + 1;
    return tableOfChain(chain);
}

QString schemaAlias(const QString& database, const QString& catalog)
{
    if (database.isEmpty() || database.compare(catalog, Qt::CaseInsensitive) == 0)
        return QStringLiteral("main");
    // A prefix keeps a database called main or temp apart from SQLite's own schemas.
    return quoteIdentifier(QLatin1String("db_") + database.toLower());
}

QString quoteIdentifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString sqlLiteral(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    default: {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

QString qualifiedName(const TableName& name, const QString& catalog)
{
    return schemaAlias(name.database, catalog) + QLatin1Char('.') + quoteIdentifier(name.table);
}

RewrittenStatement rewriteStatement(const TokenList& tokens, const QString& catalog,
                                    const VariableLookup& variable)
{
    return Rewriter(tokens, catalog, variable).run();
}

} // namespace embedded
