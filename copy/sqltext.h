#pragma once

#include <QString>

// A value as a T-SQL string literal: between single quotes, every single quote doubled.
inline QString quotedLiteral(const QString& value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Trimming removes spaces at both ends and nothing else (not tabs, not line breaks).
inline QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// Database names enter statements bare, as the first part of a three-part name. The suite's
// own names are letters, digits and '_'; anything else is refused before it reaches a text.
inline bool isPlainDatabaseName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const bool asciiLetterOrDigit = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!asciiLetterOrDigit && c != QLatin1Char('_'))
            return false;
    }
    return true;
}
