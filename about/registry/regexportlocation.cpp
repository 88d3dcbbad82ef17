#include "regexportlocation.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace registry {

namespace fs = std::filesystem;

std::string registryExportLocation()
{
    if (const char* named = std::getenv(kRegistryLocationVariable); named && *named)
        return named;
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = fs::path(home) / ".config";
    else
        return std::string();
    return (config / "Ferrowyn" / "registry").string();
}

std::vector<std::string> registryExportFiles(const std::string& location)
{
    std::vector<std::string> files;
    if (location.empty())
        return files;
    std::error_code error;
    const fs::path place(location);
    if (fs::is_regular_file(place, error)) {
        files.push_back(place.string());
        return files;
    }
    if (!fs::is_directory(place, error))
        return files;
    for (const auto& entry : fs::directory_iterator(place, error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".reg" && entry.is_regular_file(error))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace registry
