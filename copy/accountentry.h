#pragma once

#include "sqltext.h"

#include <QString>

// The account number of an account entry ("001--name"): its first three characters once the
// blanks at its ends are gone.
inline QString accountNumberOf(const QString& entry)
{
    return trimSpaces(entry).left(3);
}

// The account-year database of an account number and a year.
inline QString accountYearDatabaseName(const QString& account, const QString& year)
{
    return QStringLiteral("zkdata_") + trimSpaces(account) + QLatin1Char('_') + trimSpaces(year);
}
