#include "platformregistry.h"

#ifdef _WIN32
#include "win32registry.h"
#else
#include "regexportlocation.h"
#include "regexportregistry.h"

#include <iostream>
#endif

namespace registry {

std::unique_ptr<RegistryApi> makePlatformRegistry()
{
#ifdef _WIN32
    return std::make_unique<Win32Registry>();
#else
    auto standIn = std::make_unique<RegExportRegistry>();
    for (const std::string& file : registryExportFiles(registryExportLocation()))
        standIn->loadFile(file);
    for (const std::string& warning : standIn->warnings())
        std::cerr << "registry export file: " << warning << '\n';
    return standIn;
#endif
}

} // namespace registry
