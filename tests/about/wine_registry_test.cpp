// The Windows registry reader, file test and program start against the real platform:
// cross-compiled, and run under Wine by run_wine_registry_test.sh. Plain C++, no Qt.
//
// Usage: wine_registry_test.exe MARKER_PROGRAM
// MARKER_PROGRAM is a program, in a folder whose name has a blank, that leaves a file
// "<its path>.ran" when it runs.

#include "getkeyvalue.h"
#include "win32registry.h"
#include "win32shell.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void check(bool condition, const std::string& what)
{
    if (!condition) {
        ++failures;
        std::printf("FAIL: %s\n", what.c_str());
    } else {
        std::printf("ok:   %s\n", what.c_str());
    }
}

std::string printable(const std::string& text)
{
    std::string out;
    for (char c : text.substr(0, 40))
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return text.size() > 40 ? out + "... (" + std::to_string(text.size()) + " bytes)" : out;
}

// Counts opens and closes, so that every opened key is seen to be closed again.
class CountingRegistry final : public registry::RegistryApi {
public:
    int open = 0;

    long openKey(registry::RootKey root, const std::string& path, registry::KeyHandle& handle) override
    {
        const long result = real_.openKey(root, path, handle);
        if (result == registry::kSuccess)
            ++open;
        return result;
    }
    long queryValue(registry::KeyHandle handle, const std::string& name, std::uint32_t& type,
                    unsigned char* data, std::uint32_t& size) override
    {
        return real_.queryValue(handle, name, type, data, size);
    }
    void closeKey(registry::KeyHandle handle) override
    {
        --open;
        real_.closeKey(handle);
    }

private:
    registry::Win32Registry real_;
};

const char* const kTestKey = "Software\\FerrowynRegistryTest";

void setValue(HKEY key, const char* name, DWORD type, const void* data, DWORD size)
{
    const LONG result = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    check(result == ERROR_SUCCESS, std::string("writing ") + name);
}

void expectValue(CountingRegistry& reg, registry::RootKey root, const char* key, const char* name,
                 bool expectedOk, const std::string& expectedValue)
{
    std::string value = "before";
    const bool ok = registry::GetKeyValue(reg, root, key, name, value);
    check(ok == expectedOk && value == expectedValue && reg.open == 0,
          std::string(key) + " / " + name + ": got " + (ok ? "true" : "false") + " \""
              + printable(value) + "\", want " + (expectedOk ? "true" : "false") + " \""
              + printable(expectedValue) + "\"");
}

void registryCases()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    HKEY key = nullptr;
    check(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) == ERROR_SUCCESS,
          "creating the test key");

    setValue(key, "WithNul", REG_SZ, "AB", 3);
    setValue(key, "WithoutNul", REG_SZ, "AB", 2);
    setValue(key, "Inner", REG_SZ, "a\0b\0", 4);
    setValue(key, "Empty", REG_SZ, "", 0);
    const DWORD number = 42;
    setValue(key, "Number", REG_DWORD, &number, sizeof number);
    const DWORD allBits = 0xFFFFFFFFu;
    setValue(key, "AllBits", REG_DWORD, &allBits, sizeof allBits);
    const char expand[] = "%SystemRoot%\\system32\\msinfo32.exe";
    setValue(key, "Expand", REG_EXPAND_SZ, expand, sizeof expand);
    const std::string fits(1023, 'f');
    setValue(key, "Fits", REG_SZ, fits.c_str(), 1024);
    const std::string large(1500, 'l');
    setValue(key, "Large", REG_SZ, large.c_str(), static_cast<DWORD>(large.size() + 1));
    const std::string largeBinary(2000, '\x01');
    setValue(key, "LargeBinary", REG_BINARY, largeBinary.data(), 2000);
    RegCloseKey(key);

    CountingRegistry reg;
    const auto user = registry::RootKey::CurrentUser;
    expectValue(reg, user, kTestKey, "WithNul", true, "AB");
    expectValue(reg, user, kTestKey, "WithoutNul", true, "AB");
    expectValue(reg, user, kTestKey, "Inner", true, std::string("a\0b", 3));
    expectValue(reg, user, kTestKey, "Empty", true, "");
    expectValue(reg, user, kTestKey, "Number", true, "42");
    expectValue(reg, user, kTestKey, "AllBits", true, "4294967295");
    expectValue(reg, user, kTestKey, "Expand", true, "before");
    expectValue(reg, user, kTestKey, "Fits", true, fits);
    expectValue(reg, user, kTestKey, "Large", false, "");
    expectValue(reg, user, kTestKey, "LargeBinary", false, "");
    expectValue(reg, user, kTestKey, "Missing", false, "");
    expectValue(reg, user, "Software\\FerrowynRegistryTest\\Missing", "WithNul", false, "");

    // The machine-wide root, which the system-information button reads.
    const char* const machineKey = "SOFTWARE\\FerrowynRegistryTest";
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, machineKey);
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, machineKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
        const char path[] = "C:\\windows\\system32\\msinfo32.exe";
        setValue(key, "PATH", REG_SZ, path, sizeof path);
        RegCloseKey(key);
        expectValue(reg, registry::RootKey::LocalMachine, machineKey, "PATH", true, path);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, machineKey);
    } else {
        check(false, "creating a key under HKEY_LOCAL_MACHINE");
    }

    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
}

std::wstring tempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    std::wstring folder = std::wstring(buffer) + L"ferrowyn-files-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

void makeFile(const std::wstring& path, DWORD attributes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    check(file != INVALID_HANDLE_VALUE, "creating a test file");
    CloseHandle(file);
    if (attributes != FILE_ATTRIBUTE_NORMAL)
        check(SetFileAttributesW(path.c_str(), attributes) != 0, "setting file attributes");
}

void expectFile(const std::wstring& path, bool expected, const char* what)
{
    bool result = !expected;
    try {
        result = win32::isOrdinaryFile(path);
    } catch (const std::exception& error) {
        check(false, std::string(what) + ": raised " + error.what());
        return;
    }
    check(result == expected, what);
}

void expectFileRaises(const std::wstring& path, const char* what)
{
    try {
        win32::isOrdinaryFile(path);
        check(false, std::string(what) + ": did not raise");
    } catch (const std::exception&) {
        check(true, what);
    }
}

void fileCases()
{
    const std::wstring folder = tempFolder();
    makeFile(folder + L"\\MSINFO32.EXE", FILE_ATTRIBUTE_NORMAL);
    makeFile(folder + L"\\hidden.exe", FILE_ATTRIBUTE_HIDDEN);
    makeFile(folder + L"\\system.exe", FILE_ATTRIBUTE_SYSTEM);
    CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);

    expectFile(folder + L"\\MSINFO32.EXE", true, "an ordinary file counts");
    expectFile(folder + L"\\msinfo32.exe", true, "file names match in any case");
    expectFile(folder + L"\\sub", false, "a folder does not count");
    expectFile(folder + L"\\hidden.exe", false, "a hidden file does not count");
    expectFile(folder + L"\\system.exe", false, "a system file does not count");
    expectFile(folder + L"\\none.exe", false, "a missing file does not count");
    expectFile(folder + L"\\gone\\none.exe", false, "a file below a missing folder does not count");
    expectFileRaises(folder + L"\\bad<name>|.exe", "a name that is not valid raises");
    expectFileRaises(std::wstring(L"C:\\a\0b", 6), "a path with a NUL raises");

    for (const wchar_t* name : {L"\\MSINFO32.EXE", L"\\hidden.exe", L"\\system.exe"}) {
        SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((folder + name).c_str());
    }
    RemoveDirectoryW((folder + L"\\sub").c_str());
    RemoveDirectoryW(folder.c_str());
}

void startCases(const std::wstring& marker)
{
    try {
        win32::startProgram(L"C:\\Gone\\none.exe");
        check(false, "starting a missing program raises");
    } catch (const std::exception&) {
        check(true, "starting a missing program raises");
    }
    try {
        win32::startProgram(L"");
        check(false, "starting an empty path raises");
    } catch (const std::exception&) {
        check(true, "starting an empty path raises");
    }

    const std::wstring mark = marker + L".ran";
    DeleteFileW(mark.c_str());
    try {
        // The bare path, blank and all, unquoted.
        win32::startProgram(marker);
    } catch (const std::exception& error) {
        check(false, std::string("starting a program by its bare path: raised ") + error.what());
        return;
    }
    bool ran = false;
    for (int i = 0; i < 100 && !ran; ++i) {
        ran = GetFileAttributesW(mark.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!ran)
            Sleep(100);
    }
    check(ran, "a program started by its bare path runs");
    DeleteFileW(mark.c_str());
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    registryCases();
    fileCases();
    if (argc > 1)
        startCases(argv[1]);
    else
        check(false, "no marker program given");
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
