#pragma once

#include "registryapi.h"

#include <memory>

namespace registry {

// The registry of this platform, read afresh: on Windows the real one; elsewhere the
// export-file stand-in loaded from its location now (see regexportlocation.h), with what it
// passed over written to standard error.
std::unique_ptr<RegistryApi> makePlatformRegistry();

} // namespace registry
