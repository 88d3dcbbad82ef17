#pragma once

#include "connection.h"
#include "recordset.h"

#include <QString>
#include <array>
#include <memory>

// The state that the windows and the copy engine share. One object lives for the whole run;
// each procedure takes its inputs from here and leaves its results here.
struct Module1 {
    std::unique_ptr<Connection> cnSystem;
    std::unique_ptr<Recordset> rsAccounts;
    std::unique_ptr<Recordset> rsYears;
    std::unique_ptr<Recordset> rsWork;
    QString strConnect;
    QString strServer;
    QString strSaPassword;
    std::array<QString, 41> strSql;
    QString strSourceAccount;
    QString strDestAccount;
    QString strSourceYear;
    QString strDestYear;
    QString strSourceDb;
    QString strDestDb;
    QString strTemplateGroup;
    QString strTemplateName;
    QString strSourceVtId;
    QString strDestVtId;
    QString strFoundVtId;
    QString strLabelAutoId;
    QString strSourceMinAutoId;

    // True when the last connection made is open; a missing connection counts as closed.
    bool isConnected() const
    {
        return cnSystem && cnSystem->state() == Connection::adStateOpen;
    }
};
