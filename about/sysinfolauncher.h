#pragma once

#include "fileexistence.h"
#include "programstarter.h"
#include "registryapi.h"

class MessageBoxInterface;

// What starting the system-information program reaches outside the tool.
struct SysInfoEnvironment {
    registry::RegistryApi& registry;
    FileExistenceTest& files;
    ProgramStarter& starter;
};

// Finds the system-information program through the registry and starts it, or says that
// system information is unavailable. Reads the registry afresh on every call.
void startSystemInformation(SysInfoEnvironment& environment, MessageBoxInterface& messages);

// The same with this platform's registry, file test and program start.
void startSystemInformation(MessageBoxInterface& messages);
