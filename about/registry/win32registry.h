#pragma once

#include "registryapi.h"

namespace registry {

// The real registry through advapi32's ANSI functions. Keys are opened for reading only:
// asking for write rights to read a value fails for ordinary accounts.
class Win32Registry final : public RegistryApi {
public:
    long openKey(RootKey root, const std::string& path, KeyHandle& handle) override;
    long queryValue(KeyHandle handle, const std::string& valueName, std::uint32_t& type,
                    unsigned char* data, std::uint32_t& size) override;
    void closeKey(KeyHandle handle) override;
};

} // namespace registry
