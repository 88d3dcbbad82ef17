#include "regexportregistry.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace registry {

namespace {

const char* const kHeaderVersion4 = "REGEDIT4";
const char* const kHeaderVersion5 = "Windows Registry Editor Version 5.00";

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

void appendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// UTF-16LE bytes to UTF-8; a lone surrogate becomes U+FFFD, an odd last byte is dropped.
std::string utf16leToUtf8(const unsigned char* bytes, std::size_t count)
{
    std::string out;
    const std::size_t units = count / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t unit = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const std::uint32_t next = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF)
            unit = 0xFFFD;
        appendUtf8(out, unit);
    }
    return out;
}

std::string decodeFile(const std::string& content)
{
    if (content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0xFF
        && static_cast<unsigned char>(content[1]) == 0xFE)
        return utf16leToUtf8(reinterpret_cast<const unsigned char*>(content.data()) + 2,
                             content.size() - 2);
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return content.substr(3);
    return content;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::optional<std::string> canonicalRoot(const std::string& name)
{
    static const std::pair<const char*, const char*> roots[] = {
        {"hkey_classes_root", "hkey_classes_root"}, {"hkcr", "hkey_classes_root"},
        {"hkey_current_user", "hkey_current_user"}, {"hkcu", "hkey_current_user"},
        {"hkey_local_machine", "hkey_local_machine"}, {"hklm", "hkey_local_machine"},
        {"hkey_users", "hkey_users"}, {"hku", "hkey_users"},
        {"hkey_current_config", "hkey_current_config"}, {"hkcc", "hkey_current_config"},
    };
    const std::string key = lowered(name);
    for (const auto& [alias, canonical] : roots)
        if (key == alias)
            return std::string(canonical);
    return std::nullopt;
}

std::string rootName(RootKey root)
{
    switch (root) {
    case RootKey::ClassesRoot: return "hkey_classes_root";
    case RootKey::CurrentUser: return "hkey_current_user";
    case RootKey::LocalMachine: return "hkey_local_machine";
    case RootKey::Users: return "hkey_users";
    case RootKey::CurrentConfig: return "hkey_current_config";
    }
    return std::string();
}

// "Root\a\b" lower-cased, without empty components; nullopt for an unknown root.
std::optional<std::string> canonicalKeyPath(const std::string& written)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(written);
    while (std::getline(stream, part, '\\'))
        if (!part.empty())
            parts.push_back(lowered(part));
    if (parts.empty())
        return std::nullopt;
    const auto root = canonicalRoot(parts.front());
    if (!root)
        return std::nullopt;
    std::string path = *root;
    for (std::size_t i = 1; i < parts.size(); ++i)
        path += '\\' + parts[i];
    return path;
}

// A quoted text starting at text[pos] (the opening quote), with \" and \\ as escapes.
// Leaves pos just past the closing quote.
std::optional<std::string> readQuoted(const std::string& text, std::size_t& pos)
{
    if (pos >= text.size() || text[pos] != '"')
        return std::nullopt;
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '\\' && pos + 1 < text.size()) {
            out += text[++pos];
        } else if (c == '"') {
            ++pos;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<unsigned char>> readHexBytes(const std::string& text)
{
    std::vector<unsigned char> bytes;
    std::string item;
    std::istringstream stream(text);
    while (std::getline(stream, item, ',')) {
        item = trimmed(item);
        if (item.empty())
            continue;
        if (item.size() > 2 || !std::isxdigit(static_cast<unsigned char>(item[0]))
            || (item.size() == 2 && !std::isxdigit(static_cast<unsigned char>(item[1]))))
            return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(std::stoul(item, nullptr, 16)));
    }
    return bytes;
}

bool isStringType(std::uint32_t type)
{
    return type == TypeString || type == TypeExpandString || type == TypeMultiString;
}

} // namespace

void RegExportRegistry::warn(const std::string& source, std::size_t line, const std::string& what)
{
    warnings_.push_back(source + ":" + std::to_string(line) + ": " + what);
}

void RegExportRegistry::createKey(const std::string& fullPath)
{
    // Importing a key makes its parents too.
    for (std::size_t pos = fullPath.find('\\'); pos != std::string::npos;
         pos = fullPath.find('\\', pos + 1))
        keys_[fullPath.substr(0, pos)];
    keys_[fullPath];
}

void RegExportRegistry::deleteKey(const std::string& fullPath)
{
    const std::string childPrefix = fullPath + '\\';
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (it->first == fullPath || it->first.compare(0, childPrefix.size(), childPrefix) == 0)
            it = keys_.erase(it);
        else
            ++it;
    }
}

void RegExportRegistry::loadText(const std::string& content, const std::string& sourceName)
{
    const std::vector<std::string> lines = splitLines(decodeFile(content));

    std::size_t index = 0;
    while (index < lines.size() && trimmed(lines[index]).empty())
        ++index;
    bool version5 = false;
    if (index < lines.size() && trimmed(lines[index]) == kHeaderVersion5) {
        version5 = true;
    } else if (index >= lines.size() || trimmed(lines[index]) != kHeaderVersion4) {
        warn(sourceName, index + 1, "not a registry export file (no REGEDIT4 or version 5.00 header)");
        return;
    }

    Key* currentKey = nullptr; // null before the first key and after a deleted or unknown one
    for (++index; index < lines.size(); ++index) {
        const std::size_t lineNumber = index + 1;
        std::string line = trimmed(lines[index]);
        // Long hex data continue on the next line after a trailing backslash.
        while (!line.empty() && line.back() == '\\' && line.front() != '['
               && index + 1 < lines.size()) {
            line.pop_back();
            line += trimmed(lines[++index]);
        }
        if (line.empty() || line.front() == ';')
            continue;

        if (line.front() == '[') {
            currentKey = nullptr;
            if (line.back() != ']') {
                warn(sourceName, lineNumber, "key line without its closing bracket");
                continue;
            }
            std::string written = line.substr(1, line.size() - 2);
            const bool deletion = !written.empty() && written.front() == '-';
            if (deletion)
                written.erase(0, 1);
            const auto path = canonicalKeyPath(written);
            if (!path) {
                warn(sourceName, lineNumber, "unknown root key in [" + written + "]");
                continue;
            }
            if (deletion) {
                deleteKey(*path);
            } else {
                createKey(*path);
                currentKey = &keys_[*path];
            }
            continue;
        }

        std::size_t pos = 0;
        std::string name;
        if (line.front() == '@') {
            pos = 1;
        } else if (auto quoted = readQuoted(line, pos)) {
            name = *quoted;
        } else {
            warn(sourceName, lineNumber, "neither a key nor a value: " + line);
            continue;
        }
        const std::string rest = trimmed(line.substr(pos));
        if (rest.empty() || rest.front() != '=') {
            warn(sourceName, lineNumber, "value without '='");
            continue;
        }
        const std::string data = trimmed(rest.substr(1));
        if (!currentKey) {
            warn(sourceName, lineNumber, "value outside a key");
            continue;
        }

        if (data == "-") {
            currentKey->erase(lowered(name));
            continue;
        }

        Value value;
        if (!data.empty() && data.front() == '"') {
            std::size_t quotePos = 0;
            const auto text = readQuoted(data, quotePos);
            if (!text || quotePos != data.size()) {
                warn(sourceName, lineNumber, "string value without its closing quote");
                continue;
            }
            value.type = TypeString;
            value.data.assign(text->begin(), text->end());
            value.data.push_back(0);
        } else if (lowered(data.substr(0, 6)) == "dword:") {
            const std::string digits = data.substr(6);
            if (digits.empty() || digits.size() > 8
                || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                warn(sourceName, lineNumber, "dword value that is not 1 to 8 hex digits");
                continue;
            }
            const unsigned long number = std::stoul(digits, nullptr, 16);
            value.type = TypeDword;
            for (int i = 0; i < 4; ++i)
                value.data.push_back(static_cast<unsigned char>((number >> (8 * i)) & 0xFF));
        } else if (lowered(data.substr(0, 3)) == "hex") {
            std::size_t colon = data.find(':');
            std::uint32_t type = TypeBinary;
            bool typed = true;
            if (colon == std::string::npos) {
                typed = false;
            } else if (colon > 3) {
                const std::string typeCode = data.substr(3, colon - 3); // "(2)"
                if (typeCode.size() < 3 || typeCode.front() != '(' || typeCode.back() != ')'
                    || typeCode.find_first_not_of("0123456789abcdefABCDEF", 1) != typeCode.size() - 1) {
                    typed = false;
                } else {
                    type = static_cast<std::uint32_t>(
                        std::stoul(typeCode.substr(1, typeCode.size() - 2), nullptr, 16));
                }
            }
            const auto bytes = typed ? readHexBytes(data.substr(colon + 1)) : std::nullopt;
            if (!bytes) {
                warn(sourceName, lineNumber, "hex value that cannot be read: " + data);
                continue;
            }
            value.type = type;
            if (version5 && isStringType(type)) {
                const std::string text = utf16leToUtf8(bytes->data(), bytes->size());
                value.data.assign(text.begin(), text.end());
            } else {
                value.data = *bytes;
            }
        } else {
            warn(sourceName, lineNumber, "value of a form not known: " + data);
            continue;
        }
        (*currentKey)[lowered(name)] = std::move(value);
    }
}

bool RegExportRegistry::loadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        warn(path, 0, "cannot be read");
        return false;
    }
    const std::string content{std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>()};
    loadText(content, path);
    return true;
}

long RegExportRegistry::openKey(RootKey root, const std::string& path, KeyHandle& handle)
{
    const auto fullPath = canonicalKeyPath(rootName(root) + '\\' + path);
    if (!fullPath || keys_.find(*fullPath) == keys_.end())
        return kFileNotFound;
    handle = nextHandle_++;
    openKeys_[handle] = *fullPath;
    return kSuccess;
}

long RegExportRegistry::queryValue(KeyHandle handle, const std::string& valueName,
                                   std::uint32_t& type, unsigned char* data, std::uint32_t& size)
{
    const auto open = openKeys_.find(handle);
    if (open == openKeys_.end())
        return kInvalidHandle;
    const auto key = keys_.find(open->second);
    if (key == keys_.end())
        return kFileNotFound;
    const auto value = key->second.find(lowered(valueName));
    if (value == key->second.end())
        return kFileNotFound;

    const std::uint32_t needed = static_cast<std::uint32_t>(value->second.data.size());
    type = value->second.type;
    if (needed > size) {
        size = needed;
        return kMoreData;
    }
    if (needed > 0)
        std::memcpy(data, value->second.data.data(), needed);
    size = needed;
    return kSuccess;
}

void RegExportRegistry::closeKey(KeyHandle handle)
{
    openKeys_.erase(handle);
}

} // namespace registry
