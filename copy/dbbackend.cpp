#include "dbbackend.h"

#include "dberror.h"

void DbBackend::refuseStatementFromNow(int)
{
    throw DbError(QStringLiteral("Refusing a chosen statement is not supported by this server."));
}
