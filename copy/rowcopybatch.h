#pragma once

#include "dberror.h"
#include "templatekind.h"

#include <QString>
#include <QStringList>

struct Module1;

// The values the copy statements are built from, as they enter the texts: database names
// bare, identifiers as quoted literals, the label offset as a number.
struct RowCopyValues {
    QString sourceDb;
    QString destDb;
    QString sourceVtId;
    QString destVtId;
    QString labelOffset;
};

// The 24 statements that replace the destination template's rows by the source's, in the
// order they run.
QStringList buildRowCopyStatements(TemplateKind kind, const RowCopyValues& values);

// The statement that lets explicit identity values into the destination's fixed labels, or
// stops them again.
QString identityInsertText(const QString& destDb, bool on);

// Runs the 24 statements for the shared state's identifiers and offset on cnSystem; the first
// refused one throws DbError. The caller holds the copy's transaction around them.
void CopyDisplayTemplate(Module1& m);
void CopyPrintTemplate(Module1& m);
