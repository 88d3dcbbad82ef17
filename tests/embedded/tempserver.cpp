#include "tempserver.h"

#include <QTest>
#include <stdexcept>

TempServer::TempServer()
{
    embedded::createServerFolder(folder(), password());
}

void TempServer::createDatabase(const QString& database, const QString& script) const
{
    embedded::createDatabase(folder(), database);
    if (!script.isEmpty())
        run(database, script);
}

void TempServer::run(const QString& database, const QString& script) const
{
    embedded::runAdminScript(folder(), database, script);
}

std::unique_ptr<embedded::Session> TempServer::open(const QString& catalog) const
{
    return embedded::Session::open(folder(), QStringLiteral("sa"), password(), catalog);
}

QList<QVariantList> TempServer::rows(const QString& sql, const QString& catalog) const
{
    auto session = open(catalog);
    return rowsOf(*session, sql);
}

QList<QVariantList> rowsOf(embedded::Session& session, const QString& sql)
{
    const QList<embedded::ResultSet> results = session.execute(sql);
    if (results.size() != 1)
        throw std::runtime_error("expected one result set");
    return results.first().rows;
}

embedded::SqlError refusal(embedded::Session& session, const QString& text)
{
    try {
        session.execute(text);
    } catch (const embedded::SqlError& error) {
        return error;
    }
    QTest::qFail(qPrintable(QStringLiteral("not refused: ") + text), __FILE__, __LINE__);
    return embedded::SqlError(0, 0, QString());
}
