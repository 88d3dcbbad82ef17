#pragma once

#include <cstdint>
#include <string>

// The three registry operations the value reader needs, shaped as the platform's own functions
// (open a key, query a value into a caller's buffer, close the key), so that one reader serves
// the real registry and the export-file stand-in alike. Plain C++: no Qt here.

namespace registry {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// Value type codes as the registry stores them.
enum ValueType : std::uint32_t {
    TypeNone = 0,
    TypeString = 1,
    TypeExpandString = 2,
    TypeBinary = 3,
    TypeDword = 4,
    TypeDwordBigEndian = 5,
    TypeLink = 6,
    TypeMultiString = 7,
    TypeQword = 11,
};

// Result codes: 0 is success; the others are the platform's codes for the same cases.
constexpr long kSuccess = 0;
constexpr long kFileNotFound = 2;
constexpr long kInvalidHandle = 6;
constexpr long kMoreData = 234;

using KeyHandle = std::uintptr_t;

class RegistryApi {
public:
    virtual ~RegistryApi() = default;

    virtual long openKey(RootKey root, const std::string& path, KeyHandle& handle) = 0;

    // size: the buffer's capacity going in; the bytes stored (or, with kMoreData, the bytes
    // needed) coming out. Strings come back as text of the system's ANSI code page.
    virtual long queryValue(KeyHandle handle, const std::string& valueName, std::uint32_t& type,
                            unsigned char* data, std::uint32_t& size) = 0;

    virtual void closeKey(KeyHandle handle) = 0;
};

} // namespace registry
