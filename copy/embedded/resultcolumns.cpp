#include "resultcolumns.h"

namespace embedded {

namespace {

struct Range {
    int first;
    int end;
};

// The items of the first select list, split on commas outside parentheses.
QList<Range> selectItems(const SignificantTokens& sig)
{
    QList<Range> items;
    int i = 1;
    if (sig.keywordAt(i, "distinct") || sig.keywordAt(i, "all"))
        ++i;
    int depth = 0;
    int start = i;
    for (; i < sig.size(); ++i) {
        const Token& token = sig[i];
        if (token.isPunct(QLatin1Char('(')))
            ++depth;
        else if (token.isPunct(QLatin1Char(')')))
            --depth;
        else if (depth == 0 && token.isPunct(QLatin1Char(','))) {
            items.append({start, i});
            start = i + 1;
        } else if (depth == 0 && (token.isKeyword("from") || token.isKeyword("into")
                                  || token.isKeyword("where") || token.isKeyword("union")
                                  || token.isKeyword("order") || token.isKeyword("group"))) {
            break;
        }
    }
    items.append({start, i});
    return items;
}

bool isNameChain(const SignificantTokens& sig, const Range& item)
{
    for (int i = item.first; i < item.end; ++i) {
        if (!sig[i].isName() && !sig[i].isPunct(QLatin1Char('.')))
            return false;
    }
    return item.end > item.first && sig[item.end - 1].isName();
}

// The token before an alias: AS, or the end of an expression (not an operator).
bool endsExpression(const Token& token)
{
    return token.isKeyword("as") || token.isPunct(QLatin1Char(')')) || token.isName()
        || token.kind == TokenKind::Number || token.kind == TokenKind::String;
}

} // namespace

QStringList resultColumnNames(const SignificantTokens& sig, const QStringList& sqliteNames)
{
    const QList<Range> items = selectItems(sig);
    if (items.size() != sqliteNames.size())
        return sqliteNames;
    QStringList names;
    for (const Range& item : items) {
        const int length = item.end - item.first;
        if (length <= 0)
            return sqliteNames;
        const Token& last = sig[item.end - 1];
        if (last.isPunct(QLatin1Char('*')))
            return sqliteNames;
        if (isNameChain(sig, item))
            names.append(last.nameValue());
        else if (length >= 2 && last.isName() && endsExpression(sig[item.end - 2]))
            names.append(last.nameValue()); // expr AS alias, or expr alias
        else if (last.kind == TokenKind::String && length >= 2 && sig[item.end - 2].isKeyword("as"))
            names.append(last.stringValue()); // expr AS 'alias'
        else
            names.append(QString());
    }
    return names;
}

} // namespace embedded
