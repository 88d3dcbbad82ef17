#include "win32registry.h"

#include <windows.h>

namespace registry {

namespace {

HKEY predefinedKey(RootKey root)
{
    switch (root) {
    case RootKey::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RootKey::CurrentUser: return HKEY_CURRENT_USER;
    case RootKey::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RootKey::Users: return HKEY_USERS;
    case RootKey::CurrentConfig: return HKEY_CURRENT_CONFIG;
    }
    return HKEY_LOCAL_MACHINE;
}

HKEY toHkey(KeyHandle handle)
{
    return reinterpret_cast<HKEY>(handle);
}

} // namespace

long Win32Registry::openKey(RootKey root, const std::string& path, KeyHandle& handle)
{
    HKEY opened = nullptr;
    const LONG result = RegOpenKeyExA(predefinedKey(root), path.c_str(), 0, KEY_READ, &opened);
    if (result == ERROR_SUCCESS)
        handle = reinterpret_cast<KeyHandle>(opened);
    return result;
}

long Win32Registry::queryValue(KeyHandle handle, const std::string& valueName,
                               std::uint32_t& type, unsigned char* data, std::uint32_t& size)
{
    DWORD storedType = 0;
    DWORD storedSize = size;
    const LONG result =
        RegQueryValueExA(toHkey(handle), valueName.c_str(), nullptr, &storedType, data, &storedSize);
    type = storedType;
    size = storedSize;
    return result;
}

void Win32Registry::closeKey(KeyHandle handle)
{
    RegCloseKey(toHkey(handle));
}

} // namespace registry
