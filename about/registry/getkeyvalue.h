#pragma once

#include "registryapi.h"

#include <string>

namespace registry {

// Larger values do not fit and count as absent.
constexpr std::uint32_t kValueBufferSize = 1024;

// Reads one value into keyVal and tells whether it was read. A string becomes its bytes less
// one final NUL (an inner NUL stays); a DWORD becomes its number in decimal; a value of any
// other type is read but leaves keyVal as it was. Any failure (no key, no value, no access,
// too large) gives false and an empty keyVal.
bool GetKeyValue(RegistryApi& api, RootKey keyRoot, const std::string& keyName,
                 const std::string& subKeyRef, std::string& keyVal);

} // namespace registry
