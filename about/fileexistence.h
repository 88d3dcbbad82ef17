#pragma once

#include <QString>

#include <stdexcept>

class PathExamineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether an ordinary file stands at a path. Tests put their own in its place.
class FileExistenceTest {
public:
    virtual ~FileExistenceTest() = default;

    // True only for an ordinary file: a folder, a hidden or a system file does not count.
    // Throws (PathExamineError or another std::exception) for a path that cannot be examined.
    virtual bool isOrdinaryFile(const QString& path) = 0;
};

// Windows: the file's attributes. Elsewhere: a regular file whose name does not start with
// "." (the hidden files of those systems); a backslash in the path counts as a separator.
class PlatformFileExistenceTest final : public FileExistenceTest {
public:
    bool isOrdinaryFile(const QString& path) override;
};
