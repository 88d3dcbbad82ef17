#include "getkeyvalue.h"

#include <vector>

namespace registry {

bool GetKeyValue(RegistryApi& api, RootKey keyRoot, const std::string& keyName,
                 const std::string& subKeyRef, std::string& keyVal)
{
    KeyHandle handle = 0;
    if (api.openKey(keyRoot, keyName, handle) != kSuccess) {
        keyVal.clear();
        return false;
    }

    std::vector<unsigned char> buffer(kValueBufferSize, 0);
    std::uint32_t size = kValueBufferSize;
    std::uint32_t type = TypeNone;
    if (api.queryValue(handle, subKeyRef, type, buffer.data(), size) != kSuccess) {
        keyVal.clear();
        api.closeKey(handle);
        return false;
    }
    if (size > buffer.size())
        size = static_cast<std::uint32_t>(buffer.size());

    switch (type) {
    case TypeString: {
        // The stored size alone marks the end: a string kept without its terminator is taken
        // whole, and an earlier NUL does not cut it short.
        std::size_t length = size;
        if (length > 0 && buffer[length - 1] == 0)
            --length;
        keyVal.assign(reinterpret_cast<const char*>(buffer.data()), length);
        break;
    }
    case TypeDword: {
        // Least significant byte first; the buffer is zeroed, so a short value reads as padded.
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | buffer[static_cast<std::size_t>(i)];
        keyVal = std::to_string(number);
        break;
    }
    default:
        break;
    }

    api.closeKey(handle);
    return true;
}

} // namespace registry
