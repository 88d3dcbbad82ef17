#include "embeddedserver.h"

#include "filelock.h"
#include "serverfolder.h"
#include "servererrors.h"
#include "sessionimpl.h"
#include "sqliteconnection.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace embedded {

namespace {

const QLatin1String kLogin("sa");
const char kRefuseVariable[] = "EMBEDDED_REFUSE_STATEMENT";

void requireServerFolder(const QString& folder)
{
    if (!folder::isServerFolder(folder))
        throw errors::noServerFolder(folder);
}

QByteArray readLoginFile(const QString& folder)
{
    QFile file(folder::loginFile(folder));
    if (!file.open(QIODevice::ReadOnly))
        throw errors::noServerFolder(folder);
    return file.readAll();
}

} // namespace

std::unique_ptr<Session> Session::open(const QString& folder, const QString& login,
                                       const QString& password, const QString& catalog)
{
    requireServerFolder(folder);
    const QByteArray stored = readLoginFile(folder);
    // The password is checked even for an unknown login, so the time taken tells nothing.
    const bool passwordOk = folder::passwordMatches(stored, password);
    if (login.compare(kLogin, Qt::CaseInsensitive) != 0 || !passwordOk)
        throw errors::loginFailed(login);
    const QString catalogFile = folder::findDatabaseFile(folder, catalog);
    if (catalogFile.isEmpty())
        throw errors::cannotOpenDatabase(catalog);

    auto impl = std::make_unique<SessionImpl>(folder, catalog, catalogFile);
    bool ok = false;
    const int refuse = qEnvironmentVariableIntValue(kRefuseVariable, &ok);
    if (ok && refuse > 0)
        impl->refuseStatementFromNow(refuse);
    return std::unique_ptr<Session>(new Session(std::move(impl)));
}

Session::Session(std::unique_ptr<SessionImpl> impl) : m_impl(std::move(impl)) {}

Session::~Session() = default;

QList<ResultSet> Session::execute(const QString& text)
{
    return m_impl->execute(text);
}

void Session::beginTransaction()
{
    m_impl->beginTransaction();
}

void Session::commitTransaction()
{
    m_impl->commitTransaction();
}

void Session::rollbackTransaction()
{
    m_impl->rollbackTransaction();
}

bool Session::inTransaction() const
{
    return m_impl->inTransaction();
}

void Session::refuseStatementFromNow(int n)
{
    m_impl->refuseStatementFromNow(n);
}

void createServerFolder(const QString& folder, const QString& saPassword)
{
    if (!QDir().mkpath(folder))
        throw errors::internalError(QStringLiteral("Cannot create the folder '%1'.").arg(folder));
    if (folder::isServerFolder(folder))
        throw errors::internalError(
            QStringLiteral("The folder '%1' is a server folder already.").arg(folder));
    QSaveFile file(folder::loginFile(folder));
    if (!file.open(QIODevice::WriteOnly) || file.write(folder::hashPassword(saPassword) + '\n') < 0
        || !file.commit())
        throw errors::internalError(
            QStringLiteral("Cannot write the login file in '%1'.").arg(folder));
    // Every server of the suite has its system database and its tempdb.
    createDatabase(folder, QStringLiteral("zksystem"));
    createDatabase(folder, QStringLiteral("tempdb"));
}

void createDatabase(const QString& folder, const QString& database)
{
    requireServerFolder(folder);
    if (!folder::isValidDatabaseName(database))
        throw errors::internalError(
            QStringLiteral("'%1' is no valid database name: letters, digits and '_' only.")
                .arg(database));
    if (!folder::findDatabaseFile(folder, database).isEmpty())
        throw errors::databaseExists(database);
    SqliteConnection connection(folder::newDatabaseFile(folder, database), true,
                                kDefaultLockTimeoutMs);
    // Writes the file's header, so that it is a database file from now on.
    connection.execScript(QStringLiteral("PRAGMA user_version = 1"));
}

void runAdminScript(const QString& folder, const QString& database, const QString& script)
{
    requireServerFolder(folder);
    const QString file = folder::findDatabaseFile(folder, database);
    if (file.isEmpty())
        throw errors::databaseMissing(database);
    // Waits for the sessions' transactions like any other client.
    FileLock serverLock(folder::serverLockFile(folder));
    if (!serverLock.acquire(kDefaultLockTimeoutMs))
        throw errors::lockTimeout();
    SqliteConnection connection(file, false, kDefaultLockTimeoutMs);
    connection.execScript(script);
}

} // namespace embedded
