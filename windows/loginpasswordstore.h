#pragma once

#include <QString>

#include <cstddef>

class QSettings;

// The tool's own login password: kept only as a salted Argon2id hash in the tool's settings.
// The password itself is never stored, logged or shown.
class LoginPasswordStore {
public:
    enum class Check { NotSet, Match, Mismatch };

    // Production cost: the library's interactive limits.
    static unsigned long long interactiveOpsLimit();
    static std::size_t interactiveMemLimit();

    // The settings object stays owned by the caller and must outlive the store.
    explicit LoginPasswordStore(QSettings& settings,
                                unsigned long long opsLimit = interactiveOpsLimit(),
                                std::size_t memLimit = interactiveMemLimit());

    bool isSet() const;
    // Hashes and stores the password; false when hashing failed (out of memory).
    bool set(const QString& password);
    // Exact comparison: case and blanks count, nothing is trimmed.
    Check check(const QString& typed) const;

    // How a user sets the password; shown when none is set.
    static QString howToSetMessage();

private:
    QSettings& m_settings;
    unsigned long long m_opsLimit;
    std::size_t m_memLimit;
};
