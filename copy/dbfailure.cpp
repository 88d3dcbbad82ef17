#include "dbfailure.h"

#include "dberror.h"
#include "module1.h"
#include "userinterface.h"

void reportDatabaseFailure(MessageBoxInterface& box, const Module1& m, const QString& whatFailed,
                           const DbError& error)
{
    QString serverMessage = error.message();
    if (!m.strSaPassword.isEmpty())
        serverMessage.replace(m.strSaPassword, QStringLiteral("******"));
    box.show(whatFailed + QStringLiteral("\n服务器返回的信息：") + serverMessage,
             QStringLiteral("提示"));
}
