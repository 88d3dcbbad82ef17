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

// Another copy holds the scratch tables: nothing was written.
class CopyBusyError : public DbError {
public:
    using DbError::DbError;
};

// Runs the batch for the shared state's identifiers and offset, all or nothing: on any
// refusal the destination is left as it was and the error is thrown (CopyBusyError when
// another copy holds the scratch tables).
void CopyDisplayTemplate(Module1& m);
void CopyPrintTemplate(Module1& m);
