#pragma once

#include "connectionsettings.h"
#include "resulttable.h"

#include <QList>
#include <QString>

// What a server connection must offer the client. Every failure throws DbError with the
// server's message.
class DbBackend {
public:
    virtual ~DbBackend() = default;

    virtual void open(const ConnectionSettings& settings) = 0;
    virtual bool isOpen() const = 0;

    // Runs a text of one or more statements; returns the results that carry rows, in order.
    virtual QList<ResultTable> execute(const QString& text) = 0;

    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;

    // Fault tests: the nth statement from now is refused by the server (embedded server only).
    virtual void refuseStatementFromNow(int n);
};
