#include "win32shell.h"

#include <windows.h>

#include <vector>

namespace win32 {

namespace {

[[noreturn]] void throwLastError(const char* what, DWORD error)
{
    throw std::runtime_error(std::string(what) + " failed, error " + std::to_string(error));
}

} // namespace

bool isOrdinaryFile(const std::wstring& path)
{
    if (path.find(L'\0') != std::wstring::npos)
        throwLastError("examining a path", ERROR_INVALID_NAME);

    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return false;
        throwLastError("examining a path", error);
    }
    const DWORD notOrdinary =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (attributes & notOrdinary) == 0;
}

void startProgram(const std::wstring& commandLine)
{
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        throwLastError("starting a program", GetLastError());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace win32
