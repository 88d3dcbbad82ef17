#pragma once

#include <stdexcept>
#include <string>

// The file test and the program start as the system-information button needs them on Windows.
// Plain C++, so that it builds with the cross compiler and its test runs under Wine.

namespace win32 {

// True only for an ordinary file: a folder, a hidden or a system file does not count; no such
// file or folder gives false. A path that cannot be examined (not a valid name, a drive that
// is not ready, no access) throws std::runtime_error.
bool isOrdinaryFile(const std::wstring& path);

// Starts commandLine (taken whole, as the platform parses a bare path) in a normal window with
// the focus and returns at once; throws std::runtime_error when nothing could be started.
void startProgram(const std::wstring& commandLine);

} // namespace win32
