#include "odbcconnectionstring.h"

#include "dberror.h"

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace {

const QString freeTdsDriver = QStringLiteral("FreeTDS");
constexpr int defaultSqlServerPort = 1433;

QString keyValue(const QString& key, const QString& value)
{
    return key + QLatin1Char('=') + value + QLatin1Char(';');
}

} // namespace

SqlServerAddress parseSqlServerName(const QString& serverName)
{
    // Blanks around a typed server name are no part of it, as the suite's own client reads it.
    const QString text = serverName.trimmed();
    SqlServerAddress address;
    QString hostPart = text;

    const int comma = text.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        const int port = text.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && port > 0 && port <= 65535) {
            address.port = port;
            hostPart = text.left(comma).trimmed();
        }
        // Anything else after the comma stays in the host, so that the open fails on it
        // instead of silently reaching the default port.
    }

    const int backslash = hostPart.indexOf(QLatin1Char('\\'));
    if (backslash >= 0) {
        address.host = hostPart.left(backslash).trimmed();
        address.instance = hostPart.mid(backslash + 1).trimmed();
    } else {
        address.host = hostPart;
    }
    return address;
}

QString odbcBracedValue(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

std::optional<QString> freeTdsBracedValue(const QString& value)
{
    if (value.contains(QLatin1String("};")))
        return std::nullopt;
    return QLatin1Char('{') + value + QLatin1Char('}');
}

QString buildOdbcConnectionString(const ConnectionSettings& settings, const QString& driverName)
{
    const bool freeTds = driverName == freeTdsDriver;
    const auto braced = [freeTds](const QString& value, const char* what) {
        if (!freeTds)
            return odbcBracedValue(value);
        const std::optional<QString> text = freeTdsBracedValue(value);
        if (!text)
            throw DbError(QStringLiteral("The %1 holds \"};\", which the FreeTDS driver cannot take.")
                              .arg(QLatin1String(what)));
        return *text;
    };

    QString text = keyValue(QStringLiteral("DRIVER"), braced(driverName, "driver name"));
    const SqlServerAddress address = parseSqlServerName(settings.dataSource);

    if (freeTds) {
        // FreeTDS asks the server's browser for an instance's port only when no port is given.
        if (address.port > 0) {
            text += keyValue(QStringLiteral("SERVER"), braced(address.host, "server name"));
            text += keyValue(QStringLiteral("PORT"), QString::number(address.port));
        } else if (!address.instance.isEmpty()) {
            text += keyValue(QStringLiteral("SERVER"),
                             braced(address.host + QLatin1Char('\\') + address.instance, "server name"));
        } else {
            text += keyValue(QStringLiteral("SERVER"), braced(address.host, "server name"));
            text += keyValue(QStringLiteral("PORT"), QString::number(defaultSqlServerPort));
        }
    } else {
        // The platform's drivers read every form of a server name themselves.
        text += keyValue(QStringLiteral("SERVER"), odbcBracedValue(settings.dataSource.trimmed()));
    }

    text += keyValue(QStringLiteral("DATABASE"), braced(settings.initialCatalog, "catalog"));
    text += keyValue(QStringLiteral("UID"), braced(settings.userId, "user name"));
    text += keyValue(QStringLiteral("PWD"), braced(settings.password, "password"));

    if (freeTds) {
        text += keyValue(QStringLiteral("TDS_Version"), QStringLiteral("7.4"));
        text += keyValue(QStringLiteral("ClientCharset"), QStringLiteral("UTF-8"));
    } else if (driverName.startsWith(QLatin1String("ODBC Driver 18"))) {
        // Version 18 insists on an encrypted, certificate-checked link by default; the servers
        // this tool meets are reached the way the older clients reached them.
        text += keyValue(QStringLiteral("Encrypt"), QStringLiteral("no"));
    }
    return text;
}

QString preferredSqlServerOdbcDriver(const QStringList& installedDrivers)
{
    static const QStringList newestFirst = {
        QStringLiteral("ODBC Driver 18 for SQL Server"),
        QStringLiteral("ODBC Driver 17 for SQL Server"),
    };
    for (const QString& driver : newestFirst) {
        if (installedDrivers.contains(driver, Qt::CaseInsensitive))
            return driver;
    }
    return QStringLiteral("SQL Server");
}

QString sqlServerOdbcDriverName()
{
#ifdef Q_OS_WIN
    // The driver manager lists its drivers under this key, each as a value "Installed".
    QSettings registry(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers"),
                       QSettings::NativeFormat);
    QStringList installed;
    for (const QString& name : registry.childKeys()) {
        if (registry.value(name).toString() == QLatin1String("Installed"))
            installed << name;
    }
    return preferredSqlServerOdbcDriver(installed);
#else
    return freeTdsDriver;
#endif
}
