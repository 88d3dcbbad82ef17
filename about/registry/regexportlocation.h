#pragma once

#include <string>
#include <vector>

namespace registry {

// Where the export-file stand-in finds its files. The environment variable FERROWYN_REGISTRY
// names one .reg file or a folder; without it the folder is "Ferrowyn/registry" under the
// user's configuration folder ($XDG_CONFIG_HOME, else $HOME/.config). A folder contributes
// every file ending in ".reg" (any case), in order of name.
constexpr const char* kRegistryLocationVariable = "FERROWYN_REGISTRY";

std::string registryExportLocation();

// The files of the location, in the order they are applied; none when it does not exist.
std::vector<std::string> registryExportFiles(const std::string& location);

} // namespace registry
