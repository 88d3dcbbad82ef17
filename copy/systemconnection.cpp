#include "systemconnection.h"

#include "module1.h"

QString connectionFailureMessage()
{
    return QStringLiteral("数据连接不成功,请重新运行'连接设置'并检查服务器名称及sa口令");
}

QString buildConnectionString(const QString& saPassword, const QString& server)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + saPassword
        + QStringLiteral(";Persist Security Info=True;User ID=sa;Initial Catalog=zksystem;Data Source=")
        + server;
}

void OpenSystemConnection(Module1& m)
{
    m.cnSystem = std::make_unique<Connection>();
    m.strConnect = buildConnectionString(m.strSaPassword, m.strServer);
    m.cnSystem->setConnectionString(m.strConnect);
    m.cnSystem->setConnectionTimeout(30);
    // No server name means no connection dialog has passed its checks: try nothing.
    if (m.strServer.isEmpty())
        return;

    // The string above is kept as the suite writes it; the open takes the typed values
    // themselves, so a ';' or '=' in a password or server name can never become a key.
    ConnectionSettings settings;
    settings.provider = QStringLiteral("SQLOLEDB.1");
    settings.password = m.strSaPassword;
    settings.userId = QStringLiteral("sa");
    settings.initialCatalog = QStringLiteral("zksystem");
    settings.dataSource = m.strServer;
    try {
        m.cnSystem->open(settings);
    } catch (...) {
        // A failed open reports nothing: the caller reads the state.
    }
}
