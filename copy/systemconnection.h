#pragma once

#include <QString>

struct Module1;

// The connection-failure message that every caller of OpenSystemConnection shows.
QString connectionFailureMessage();

// The connection string exactly as the suite's tools write it.
QString buildConnectionString(const QString& saPassword, const QString& server);

// Replaces cnSystem by a new connection to zksystem and tries to open it; reports nothing.
// Callers read the outcome from the connection's state.
void OpenSystemConnection(Module1& m);
