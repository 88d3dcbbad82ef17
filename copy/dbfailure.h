#pragma once

#include <QString>

class DbError;
class MessageBoxInterface;
struct Module1;

// One message box for a statement the server refused: what failed, then the server's own
// message, with the sa password scrubbed should a driver ever echo it.
void reportDatabaseFailure(MessageBoxInterface& box, const Module1& m, const QString& whatFailed,
                           const DbError& error);
