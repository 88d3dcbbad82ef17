#include "serverfixture.h"

#include "connection.h"
#include "systemconnection.h"

#include "templatetables.h"

#include <QSet>
#include <QTest>

ServerFixture::ServerFixture(const QList<serverbuilder::AccountSet>& accounts)
    : m_dir(std::make_unique<QTemporaryDir>()), m_folder(m_dir->path())
{
    serverbuilder::createServer(folder(), saPassword(), accounts);
}

void ServerFixture::connect(Module1& m) const
{
    m.strServer = serverName();
    m.strSaPassword = saPassword();
    OpenSystemConnection(m);
    QVERIFY(m.isConnected());
}

void ServerFixture::createAccountYear(const QString& database) const
{
    serverbuilder::createAccountYear(folder(), database);
}

void ServerFixture::addTemplate(const QString& database, const serverbuilder::Template& t) const
{
    serverbuilder::addTemplate(folder(), database, t);
}

void ServerFixture::runSql(const QString& database, const QString& script) const
{
    serverbuilder::runSql(folder(), database, script);
}

ResultTable ServerFixture::query(const QString& database, const QString& selectSql) const
{
    // A connection of its own, so that reading never disturbs the connection under test.
    Connection reader;
    ConnectionSettings settings;
    settings.dataSource = serverName();
    settings.userId = QStringLiteral("sa");
    settings.password = saPassword();
    settings.initialCatalog = database;
    reader.open(settings);
    const QList<ResultTable> results = reader.execute(selectSql);
    return results.isEmpty() ? ResultTable() : results.first();
}

namespace {

QStringList fiveTables(bool print)
{
    const TemplateKind kind = print ? TemplateKind::Print : TemplateKind::Display;
    return {templatetables::headerTable(), templatetables::headerLangTable(),
            templatetables::itemTable(kind), templatetables::itemLangTable(kind),
            templatetables::fixedLabelTable()};
}

int columnIndex(const ResultTable& table, const char* name)
{
    for (int i = 0; i < table.columns.size(); ++i) {
        if (table.columns.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Compares row by row; the named column must hold destId, and `changed` (if any) is left to
// the caller.
void compareRekeyed(const char* what, const ResultTable& source, const ResultTable& dest,
                    const QString& destId, const QList<int>& skipped)
{
    QCOMPARE(dest.columns, source.columns);
    QVERIFY2(dest.rows.size() == source.rows.size(),
             qPrintable(QStringLiteral("%1: %2 rows, source %3").arg(QLatin1String(what))
                            .arg(dest.rows.size()).arg(source.rows.size())));
    const int idColumn = columnIndex(source, "VT_ID");
    for (int r = 0; r < source.rows.size(); ++r) {
        QCOMPARE(dest.rows.at(r).at(idColumn).toString(), destId);
        for (int c = 0; c < source.columns.size(); ++c) {
            if (c == idColumn || skipped.contains(c))
                continue;
            if (dest.rows.at(r).at(c) != source.rows.at(r).at(c))
                QFAIL(qPrintable(QStringLiteral("%1 row %2 column %3 differs").arg(QLatin1String(what))
                                     .arg(r).arg(source.columns.at(c))));
        }
    }
}

} // namespace

serverbuilder::Template templateWith(int id, const QString& name, bool print,
                                     const QList<qlonglong>& labels, int items)
{
    serverbuilder::Template t;
    t.vtId = id;
    t.name = name;
    t.print = print;
    t.controlStyle = 2 + id % 3;
    t.printTemplId = 100 + id;
    t.itemCount = items;
    for (qlonglong autoId : labels)
        t.labels.append({autoId, QStringLiteral("标签%1").arg(autoId)});
    return t;
}

TemplateRows templateRows(const ServerFixture& server, const QString& database, bool print,
                          const QString& vtId)
{
    const QStringList tables = fiveTables(print);
    auto read = [&](int i, const char* order) {
        return server.query(database, QStringLiteral("select * from %1 where VT_ID = %2 order by %3")
                                          .arg(tables.at(i), vtId, QLatin1String(order)));
    };
    return {read(0, "rowid"), read(1, "rowid"), read(2, "rowid"), read(3, "rowid"), read(4, "autoid")};
}

QList<QList<QVariantList>> otherTemplatesRows(const ServerFixture& server, const QString& database,
                                              bool print, const QString& vtId)
{
    QList<QList<QVariantList>> all;
    for (const QString& table : fiveTables(print))
        all.append(server.rows(database, QStringLiteral("select * from %1 where VT_ID <> %2 order by rowid")
                                             .arg(table, vtId)));
    return all;
}

void verifyCopied(const TemplateRows& source, const TemplateRows& dest, const QString& destId,
                  qlonglong offset)
{
    compareRekeyed("header", source.header, dest.header, destId, {});
    compareRekeyed("header language", source.headerLang, dest.headerLang, destId, {});
    compareRekeyed("items", source.items, dest.items, destId, {});

    const int guid = columnIndex(source.itemLang, "GUID");
    compareRekeyed("item language", source.itemLang, dest.itemLang, destId, {guid});
    QSet<QString> guids;
    for (const QVariantList& row : source.itemLang.rows)
        guids.insert(row.at(guid).toString());
    for (const QVariantList& row : dest.itemLang.rows) {
        const QString value = row.at(guid).toString();
        QCOMPARE(value.size(), 36);
        QVERIFY2(!guids.contains(value), "a GUID was copied or repeated");
        guids.insert(value);
    }

    const int autoId = columnIndex(source.labels, "autoid");
    compareRekeyed("fixed labels", source.labels, dest.labels, destId, {autoId});
    for (int r = 0; r < source.labels.rows.size(); ++r)
        QCOMPARE(dest.labels.rows.at(r).at(autoId).toLongLong(),
                 source.labels.rows.at(r).at(autoId).toLongLong() + offset);
}

QStringList scratchTables(const ServerFixture& server)
{
    QStringList names;
    for (const QVariantList& row : server.rows(QStringLiteral("zksystem"),
                                               QStringLiteral("select name from tempdb..sysobjects")))
        names.append(row.first().toString());
    return names;
}
