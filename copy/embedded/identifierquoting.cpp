#include "identifierquoting.h"

#include <QSet>

#include <sqlite3.h>

namespace embedded {

namespace {

QSet<QString> wordSet(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}

} // namespace

bool isReservedInTsql(const QString& word)
{
    static const QSet<QString> reserved = wordSet({
        "add", "all", "alter", "and", "any", "as", "asc", "authorization", "backup", "begin",
        "between", "break", "browse", "bulk", "by", "cascade", "case", "check", "checkpoint",
        "close", "clustered", "coalesce", "collate", "column", "commit", "compute", "constraint",
        "contains", "containstable", "continue", "convert", "create", "cross", "current",
        "current_date", "current_time", "current_timestamp", "current_user", "cursor",
        "database", "dbcc", "deallocate", "declare", "default", "delete", "deny", "desc", "disk",
        "distinct", "distributed", "double", "drop", "dump", "else", "end", "errlvl", "escape",
        "except", "exec", "execute", "exists", "exit", "external", "fetch", "file", "fillfactor",
        "for", "foreign", "freetext", "freetexttable", "from", "full", "function", "goto", "grant",
        "group", "having", "holdlock", "identity", "identity_insert", "identitycol", "if", "in",
        "index", "inner", "insert", "intersect", "into", "is", "join", "key", "kill", "left",
        "like", "lineno", "load", "merge", "national", "nocheck", "nonclustered", "not", "null",
        "nullif", "of", "off", "offsets", "on", "open", "opendatasource", "openquery",
        "openrowset", "openxml", "option", "or", "order", "outer", "over", "percent", "pivot",
        "plan", "precision", "primary", "print", "proc", "procedure", "public", "raiserror",
        "read", "readtext", "reconfigure", "references", "replication", "restore", "restrict",
        "return", "revert", "revoke", "right", "rollback", "rowcount", "rowguidcol", "rule",
        "save", "schema", "securityaudit", "select", "session_user", "set", "setuser",
        "shutdown", "some", "statistics", "system_user", "table", "tablesample", "textsize",
        "then", "to", "top", "tran", "transaction", "trigger", "truncate", "try_convert",
        "tsequal", "union", "unique", "unpivot", "update", "updatetext", "use", "user", "values",
        "varying", "view", "waitfor", "when", "where", "while", "with", "within", "writetext",
        // Not reserved, but keywords of a window's OVER clause.
        "partition", "rows", "range", "preceding", "following", "unbounded",
    });
    return reserved.contains(word.toLower());
}

bool needsQuotingForSqlite(const QString& word)
{
    const QByteArray latin = word.toLatin1();
    return sqlite3_keyword_check(latin.constData(), int(latin.size())) != 0
        && !isReservedInTsql(word);
}

} // namespace embedded
