#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

// One result of a statement that returns rows: column names and every row, values as QVariant
// (a null QVariant for SQL NULL).
struct ResultTable {
    QStringList columns;
    QList<QVariantList> rows;
};
