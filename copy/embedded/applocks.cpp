#include "applocks.h"

#include "serverfolder.h"

namespace embedded {

bool AppLocks::acquire(const QString& resource, FileLock::Mode mode, Owner owner, int timeoutMs)
{
    if (m_held.count(resource))
        return true;
    auto lock = std::make_unique<FileLock>(folder::appLockFile(m_folder, resource));
    if (!lock->acquire(timeoutMs, mode))
        return false;
    m_held[resource] = Held{std::move(lock), owner};
    return true;
}

bool AppLocks::release(const QString& resource)
{
    return m_held.erase(resource) > 0;
}

void AppLocks::releaseTransactionLocks()
{
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (it->second.owner == Owner::Transaction)
            it = m_held.erase(it);
        else
            ++it;
    }
}

void AppLocks::releaseAll()
{
    m_held.clear();
}

} // namespace embedded
