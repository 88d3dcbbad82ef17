#include "statementrunner.h"

#include "resultcolumns.h"
#include "servererrors.h"
#include "sessioncommands.h"
#include "sessioncore.h"
#include "statementrewriter.h"

namespace embedded {

namespace {

RewrittenStatement rewrite(SessionCore& core, const TokenList& tokens)
{
    return rewriteStatement(tokens, core.catalog,
                            [&core](const QString& name) { return core.variables.value(name); });
}

QString schemaOf(const SessionCore& core, const TableName& name)
{
    return schemaAlias(name.database, core.catalog);
}

// Attaches what the statement names and refuses it when a table it reads or writes is not there.
void checkNames(SessionCore& core, const RewrittenStatement& statement)
{
    core.attacher.ensureAttached(statement.databases);
    for (const TableName& table : statement.tables) {
        if (storedTableName(core.connection, schemaOf(core, table), table.table).isEmpty())
            throw errors::invalidObject(table.written);
    }
}

ResultSet runRewritten(SessionCore& core, const RewrittenStatement& statement)
{
    checkNames(core, statement);
    return core.connection.query(statement.sql, {}, statement.lastToken);
}

TokenList withoutRange(const SignificantTokens& sig, int first, int end)
{
    TokenList tokens = sig.slice(0, first);
    tokens += sig.slice(end, sig.size());
    return tokens;
}

// The depth-0 INTO of SELECT ... INTO target FROM ..., or -1.
int selectIntoPosition(const SignificantTokens& sig)
{
    int depth = 0;
    for (int i = 1; i < sig.size(); ++i) {
        if (sig[i].isPunct(QLatin1Char('(')))
            ++depth;
        else if (sig[i].isPunct(QLatin1Char(')')))
            --depth;
        else if (depth == 0 && sig[i].isKeyword("from"))
            return -1;
        else if (depth == 0 && sig[i].isKeyword("into"))
            return i;
    }
    return -1;
}

bool hasTextAffinity(const QString& declaredType)
{
    const QString type = declaredType.toUpper();
    return type.isEmpty() || type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
        || type.contains(QLatin1String("TEXT"));
}

// SELECT ... INTO: a new table with the columns of the select, then its rows. The columns keep
// their declared types, and text compares by the server's collation, as in any new table.
ResultSet runSelectInto(SessionCore& core, const SignificantTokens& sig, int intoAt)
{
    int next = 0;
    const TableName target = readTableName(sig, intoAt + 1, &next);
    const RewrittenStatement select = rewrite(core, withoutRange(sig, intoAt, next));
    core.attacher.ensureAttached({target.database});
    checkNames(core, select);
    const QString schema = schemaOf(core, target);
    if (!storedTableName(core.connection, schema, target.table).isEmpty())
        throw errors::objectExists(target.table);

    QStringList definitions;
    for (const SqliteConnection::Column& column : core.connection.columnsOf(select.sql, select.lastToken)) {
        QString definition = quoteIdentifier(column.name);
        if (!column.declaredType.isEmpty())
            definition += QLatin1Char(' ') + column.declaredType;
        if (hasTextAffinity(column.declaredType))
            definition += QLatin1String(" COLLATE CI_AS");
        definitions.append(definition);
    }
    const QString table = qualifiedName(target, core.catalog);
    core.connection.query(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QLatin1String(", "))));
    core.connection.query(QStringLiteral("INSERT INTO %1 %2").arg(table, select.sql), {},
                          select.lastToken);
    return {};
}

ResultSet runInsert(SessionCore& core, const SignificantTokens& sig, const TokenList& tokens)
{
    int at = sig.keywordAt(1, "into") ? 2 : 1;
    int next = 0;
    const TableName target = readTableName(sig, at, &next);
    QStringList columns;
    bool hasColumnList = false;
    if (sig.punctAt(next, QLatin1Char('(')) && !sig.keywordAt(next + 1, "select")) {
        hasColumnList = true;
        int j = next + 1;
        while (j < sig.size() && sig[j].isName()) {
            columns.append(sig[j].nameValue());
            if (!sig.punctAt(j + 1, QLatin1Char(',')))
                break;
            j += 2;
        }
    }
    const RewrittenStatement statement = rewrite(core, tokens);
    checkNames(core, statement);
    const auto identity = findIdentityColumn(core.connection, schemaOf(core, target), target.table);
    if (identity)
        core.identityInsert.checkInsert(core.databaseOf(target.database), *identity, columns,
                                        hasColumnList);
    return core.connection.query(statement.sql, {}, statement.lastToken);
}

// The columns an UPDATE sets: the names before '=' at depth 0 after SET.
QStringList assignedColumns(const SignificantTokens& sig)
{
    QStringList columns;
    int depth = 0;
    bool inSet = false;
    for (int i = 0; i < sig.size(); ++i) {
        if (sig[i].isPunct(QLatin1Char('(')))
            ++depth;
        else if (sig[i].isPunct(QLatin1Char(')')))
            --depth;
        if (depth != 0)
            continue;
        if (sig[i].isKeyword("set"))
            inSet = true;
        else if (sig[i].isKeyword("where") || sig[i].isKeyword("from"))
            inSet = false;
        else if (inSet && sig[i].isName() && sig.punctAt(i + 1, QLatin1Char('='))
                 && (sig[i - 1].isKeyword("set") || sig[i - 1].isPunct(QLatin1Char(','))))
            columns.append(sig[i].nameValue());
    }
    return columns;
}

ResultSet runUpdate(SessionCore& core, const SignificantTokens& sig, const TokenList& tokens)
{
    int next = 0;
    const TableName target = readTableName(sig, 1, &next);
    const RewrittenStatement statement = rewrite(core, tokens);
    checkNames(core, statement);
    if (const auto identity = findIdentityColumn(core.connection, schemaOf(core, target), target.table)) {
        for (const QString& column : assignedColumns(sig)) {
            if (column.compare(identity->column, Qt::CaseInsensitive) == 0)
                throw SqlError(8102, 16, QStringLiteral("Cannot update identity column '%1'.")
                                             .arg(identity->column));
        }
    }
    return core.connection.query(statement.sql, {}, statement.lastToken);
}

void runDropTable(SessionCore& core, const SignificantTokens& sig)
{
    if (!sig.keywordAt(1, "table"))
        throw errors::syntaxNear(sig.size() > 1 ? sig[1].text : sig[0].text);
    int next = 0;
    const TableName target = readTableName(sig, 2, &next);
    if (next < sig.size())
        throw errors::syntaxNear(sig[next].text);
    core.attacher.ensureAttached({target.database});
    const QString schema = schemaOf(core, target);
    const QString stored = core.connection
                               .scalar(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE "
                                                      "type = 'table' AND name = ?1 COLLATE NOCASE")
                                           .arg(schema),
                                       {target.table})
                               .toString();
    if (stored.isEmpty())
        throw errors::cannotDropTable(target.written);
    core.connection.query(QStringLiteral("DROP TABLE %1.%2").arg(schema, quoteIdentifier(stored)));
}

// IF [NOT] EXISTS (subquery) statement
std::optional<ResultSet> runIfExists(SessionCore& core, const SignificantTokens& sig)
{
    int i = 1;
    const bool negated = sig.keywordAt(i, "not");
    if (negated)
        ++i;
    if (!sig.keywordAt(i, "exists"))
        throw errors::syntaxNear(i < sig.size() ? sig[i].text : sig[0].text);
    const int open = i + 1;
    if (!sig.punctAt(open, QLatin1Char('(')))
        throw open < sig.size() ? errors::syntaxNear(sig[open].text) : errors::syntaxAtEnd();
    int depth = 0;
    int close = open;
    for (; close < sig.size(); ++close) {
        if (sig[close].isPunct(QLatin1Char('(')))
            ++depth;
        else if (sig[close].isPunct(QLatin1Char(')')) && --depth == 0)
            break;
    }
    if (close >= sig.size())
        throw errors::syntaxAtEnd();
    if (!sig.keywordAt(open + 1, "select"))
        throw errors::syntaxNear(sig[open + 1].text);
    if (close + 1 >= sig.size())
        throw errors::syntaxAtEnd();

    const RewrittenStatement condition = rewrite(core, sig.slice(open + 1, close));
    checkNames(core, condition);
    const bool exists =
        core.connection.scalar(QStringLiteral("SELECT EXISTS (%1)").arg(condition.sql)).toLongLong() != 0;
    if (exists == negated)
        return std::nullopt;
    return runStatement(core, sig.slice(close + 1, sig.size()));
}

std::optional<ResultSet> withRows(const ResultSet& result)
{
    if (result.columns.isEmpty())
        return std::nullopt;
    return result;
}

} // namespace

std::optional<ResultSet> runStatement(SessionCore& core, const TokenList& statement)
{
    const SignificantTokens sig(statement);
    if (sig.size() == 0)
        return std::nullopt;
    const Token& first = sig[0];
    if (first.isKeyword("select")) {
        const int intoAt = selectIntoPosition(sig);
        if (intoAt > 0)
            return withRows(runSelectInto(core, sig, intoAt));
        ResultSet rows = runRewritten(core, rewrite(core, statement));
        rows.columns = resultColumnNames(sig, rows.columns);
        return rows;
    }
    if (first.isKeyword("insert"))
        return withRows(runInsert(core, sig, statement));
    if (first.isKeyword("update"))
        return withRows(runUpdate(core, sig, statement));
    if (first.isKeyword("delete"))
        return withRows(runRewritten(core, rewrite(core, statement)));
    if (first.isKeyword("if"))
        return runIfExists(core, sig);
    if (first.isKeyword("drop")) {
        runDropTable(core, sig);
        return std::nullopt;
    }
    if (first.isKeyword("set")) {
        runSet(core, sig);
        return std::nullopt;
    }
    if (first.isKeyword("declare")) {
        runDeclare(core, sig);
        return std::nullopt;
    }
    if (first.isKeyword("exec") || first.isKeyword("execute")) {
        runExec(core, sig);
        return std::nullopt;
    }
    throw errors::syntaxNear(first.text);
}

} // namespace embedded
