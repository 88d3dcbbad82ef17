#include "serverfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace embedded::folder {

namespace {

const char kHashScheme[] = "sha512";
constexpr int kSaltBytes = 16;

QByteArray digest(const QByteArray& salt, const QString& password)
{
    // The password as UTF-16 little-endian code units, then the salt.
    QByteArray input;
    input.reserve(password.size() * 2 + salt.size());
    for (QChar c : password) {
        input.append(char(c.unicode() & 0xff));
        input.append(char(c.unicode() >> 8));
    }
    input.append(salt);
    return QCryptographicHash::hash(input, QCryptographicHash::Sha512);
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

QString loginFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("server.login"));
}

QString serverLockFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("server.lock"));
}

QString appLockFile(const QString& folder, const QString& resource)
{
    // Resource names compare as binary on the server, so the file is named by their hash.
    const QByteArray hash =
        QCryptographicHash::hash(resource.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(folder).filePath(QStringLiteral("applock-%1.lock").arg(QLatin1String(hash)));
}

bool isServerFolder(const QString& folder)
{
    return QFileInfo(loginFile(folder)).isFile();
}

bool isValidDatabaseName(const QString& database)
{
    if (database.isEmpty() || database.size() > 128)
        return false;
    for (QChar c : database) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

QString findDatabaseFile(const QString& folder, const QString& database)
{
    if (!isValidDatabaseName(database))
        return {};
    const QString exact = newDatabaseFile(folder, database);
    if (QFileInfo(exact).isFile())
        return exact;
    const QString wanted = database + QLatin1String(".sqlite");
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.sqlite")}, QDir::Files)) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return {};
}

QString newDatabaseFile(const QString& folder, const QString& database)
{
    return QDir(folder).filePath(database.toLower() + QLatin1String(".sqlite"));
}

QByteArray hashPassword(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QByteArray(kHashScheme) + '$' + salt.toHex() + '$' + digest(salt, password).toHex();
}

bool passwordMatches(const QByteArray& storedLine, const QString& password)
{
    const QList<QByteArray> parts = storedLine.trimmed().split('$');
    if (parts.size() != 3 || parts[0] != kHashScheme)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[1]);
    const QByteArray expected = QByteArray::fromHex(parts[2]);
    return constantTimeEqual(digest(salt, password), expected);
}

} // namespace embedded::folder
