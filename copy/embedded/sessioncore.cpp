#include "sessioncore.h"

#include "serverfolder.h"

namespace embedded {

SessionCore::SessionCore(const QString& folderPath, const QString& catalogName,
                         const QString& catalogFile)
    : folder(folderPath), catalog(catalogName),
      connection(catalogFile, false, kDefaultLockTimeoutMs),
      attacher(folderPath, catalogName, connection),
      serverLock(folder::serverLockFile(folderPath)), appLocks(folderPath)
{
}

} // namespace embedded
