#include "sysinfolauncher.h"

#include "getkeyvalue.h"
#include "platformregistry.h"
#include "userinterface.h"

#include <memory>
#include <string>

namespace {

// The program's full path; a value that names the folder holding it; its file name.
const char* const kProgramKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char* const kProgramValue = "PATH";
const char* const kFolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const char* const kFolderValue = "MSINFO";
const char* const kProgramFileName = "\\MSINFO32.EXE";

// Registry strings are text of the system's ANSI code page, the local 8-bit encoding.
QString fromRegistryText(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// Finds the program to start; false when the registry names none that may be tried.
// A file test that cannot examine its path throws.
bool locateProgram(SysInfoEnvironment& environment, QString& program)
{
    std::string pathText;
    // A first value that was read decides, even when it is empty or names no file.
    if (registry::GetKeyValue(environment.registry, registry::RootKey::LocalMachine, kProgramKey,
                              kProgramValue, pathText)) {
        program = fromRegistryText(pathText);
        return true;
    }
    if (!registry::GetKeyValue(environment.registry, registry::RootKey::LocalMachine, kFolderKey,
                               kFolderValue, pathText))
        return false;
    // Plain concatenation: a folder ending in a backslash gives two of them.
    const QString joined = fromRegistryText(pathText + kProgramFileName);
    if (!environment.files.isOrdinaryFile(joined))
        return false;
    program = joined;
    return true;
}

} // namespace

void startSystemInformation(SysInfoEnvironment& environment, MessageBoxInterface& messages)
{
    try {
        QString program;
        if (locateProgram(environment, program)) {
            environment.starter.start(program);
            return;
        }
    } catch (...) {
        // Any failure on the way (the file test, the start) ends in the one message below.
    }
    messages.show(QStringLiteral("此时系统信息不可用"));
}

void startSystemInformation(MessageBoxInterface& messages)
{
    const std::unique_ptr<registry::RegistryApi> registry = registry::makePlatformRegistry();
    PlatformFileExistenceTest files;
    PlatformProgramStarter starter;
    SysInfoEnvironment environment{*registry, files, starter};
    startSystemInformation(environment, messages);
}
