#pragma once

#include "registryapi.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace registry {

// Stands in for the registry where the platform has none: the keys and values of registry
// export files (.reg text, the "REGEDIT4" and the "Windows Registry Editor Version 5.00" forms),
// read into memory. Files are applied in the order loaded, as importing them one after the
// other would: a later file adds to and overrides an earlier one, and its "[-key]" and
// "name"=- lines delete. Names of keys and values match without regard to (ASCII) case.
//
// Value data come back as the platform's ANSI functions give them: strings as text of the
// local 8-bit encoding (UTF-8 here). A version 5 file keeps the string types of its hex(...)
// lines in UTF-16, which is converted on loading; a REGEDIT4 file keeps them as they are.
class RegExportRegistry final : public RegistryApi {
public:
    // The whole content of one export file: UTF-16LE with its byte-order mark (as the registry
    // editor writes the version 5 form), or UTF-8 with or without one.
    void loadText(const std::string& content, const std::string& sourceName);

    // False, with a warning, when the file cannot be read.
    bool loadFile(const std::string& path);

    // One line for each part of a file that was passed over, naming the file and line.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // Keys opened and not yet closed.
    std::size_t openHandleCount() const { return openKeys_.size(); }

    long openKey(RootKey root, const std::string& path, KeyHandle& handle) override;
    long queryValue(KeyHandle handle, const std::string& valueName, std::uint32_t& type,
                    unsigned char* data, std::uint32_t& size) override;
    void closeKey(KeyHandle handle) override;

private:
    struct Value {
        std::uint32_t type = TypeNone;
        std::vector<unsigned char> data;
    };
    using Key = std::map<std::string, Value>; // by lower-cased value name; "" is the default

    void warn(const std::string& source, std::size_t line, const std::string& what);
    void createKey(const std::string& fullPath);
    void deleteKey(const std::string& fullPath);

    std::map<std::string, Key> keys_; // by lower-cased full path, root included
    std::map<KeyHandle, std::string> openKeys_;
    KeyHandle nextHandle_ = 1;
    std::vector<std::string> warnings_;
};

} // namespace registry
