#pragma once

// The statements that talk to the session rather than to the data: SET, DECLARE and EXEC of
// the application-lock procedures.

#include "statementrewriter.h"

namespace embedded {

struct SessionCore;

void runSet(SessionCore& core, const SignificantTokens& tokens);
void runDeclare(SessionCore& core, const SignificantTokens& tokens);
void runExec(SessionCore& core, const SignificantTokens& tokens);

} // namespace embedded
