#pragma once

#include <QString>

#include <stdexcept>

class ProgramStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts another program without waiting for it. Tests put their own in its place.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;

    // commandLine is the bare path of the program, the whole command line: no quotes, no
    // arguments. Throws (ProgramStartError or another std::exception) when nothing started.
    virtual void start(const QString& commandLine) = 0;
};

// Windows: a new process in a normal window with the focus. Elsewhere: a detached process,
// the path (backslashes taken as separators) as the program and no arguments.
class PlatformProgramStarter final : public ProgramStarter {
public:
    void start(const QString& commandLine) override;
};
