// The embedded server beside plain SQLite on the row copy's three bulk statements, 10,000 rows
// between two databases: select-into a tempdb scratch table, re-key it (update), insert-select
// into the destination. Both sides use the same files layout, journal mode and collation; the
// difference is what the server adds: tokenizing and rewriting, name checks, the statement
// savepoint and the folder lock.

#include "embeddedserver.h"
#include "serverfunctions.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kRows = 10000;
const QString kPassword = QStringLiteral("bench");
const char kColumns[] = "VT_ID,CardNum,FieldName,TableName,Caption,Width,Height,IsMain,Format,Memo";

QString schema()
{
    return QStringLiteral(
        "CREATE TABLE Items (VT_ID INTEGER, CardNum TEXT COLLATE CI_AS, FieldName TEXT COLLATE CI_AS, "
        "TableName TEXT COLLATE CI_AS, Caption TEXT COLLATE CI_AS, Width INTEGER, Height INTEGER, "
        "IsMain INTEGER, Format TEXT COLLATE CI_AS, Memo TEXT COLLATE CI_AS);");
}

QString sourceRows()
{
    return QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Items SELECT 30, 'card' || i, 'field_' || i, 'table ' || (i % 50), '名称' || i, "
        "i % 400, 20, i % 2, 'a..b; -- ' || i, NULL FROM n;").arg(kRows);
}

// One folder for the server, with the source filled once.
struct Folders {
    QTemporaryDir dir;
    QString server;
    QString plain;
    Folders()
    {
        server = QDir(dir.path()).filePath(QStringLiteral("server"));
        embedded::createServerFolder(server, kPassword);
        for (const char* db : {"zkdata_001_2024", "zkdata_001_2025"})
            embedded::createDatabase(server, QString::fromLatin1(db));
        embedded::runAdminScript(server, QStringLiteral("zkdata_001_2024"), schema() + sourceRows());
        embedded::runAdminScript(server, QStringLiteral("zkdata_001_2025"), schema());

        plain = QDir(dir.path()).filePath(QStringLiteral("plain"));
        QDir().mkpath(plain);
    }
};

Folders& folders()
{
    static Folders f;
    return f;
}

// Plain SQLite: the three files attached to one connection, the same collation registered.
class PlainSqlite {
public:
    PlainSqlite()
    {
        const QString dir = folders().plain;
        sqlite3_open(QDir(dir).filePath(QStringLiteral("main.sqlite")).toUtf8().constData(), &m_db);
        embedded::registerServerFunctions(m_db);
        exec("PRAGMA journal_mode=DELETE");
        for (const char* db : {"src", "dst", "tmp"}) {
            const QString file = QDir(dir).filePath(QString::fromLatin1(db) + QStringLiteral(".sqlite"));
            exec(QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(file, QString::fromLatin1(db)));
        }
        exec("DROP TABLE IF EXISTS src.Items; DROP TABLE IF EXISTS dst.Items");
        exec(QStringLiteral("CREATE TABLE src.") + schema().mid(13));
        exec(QStringLiteral("CREATE TABLE dst.") + schema().mid(13));
        exec(sourceRows().replace(QStringLiteral("INSERT INTO Items"), QStringLiteral("INSERT INTO src.Items")));
    }
    ~PlainSqlite() { sqlite3_close(m_db); }

    void exec(const QString& sql) { exec(sql.toUtf8().constData()); }
    void exec(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "sqlite error";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

private:
    sqlite3* m_db = nullptr;
};

std::unique_ptr<embedded::Session> openServer()
{
    return embedded::Session::open(folders().server, QStringLiteral("sa"), kPassword,
                                   QStringLiteral("zksystem"));
}

const QString kDropScratch = QStringLiteral(
    "if exists (select * from  tempdb..sysobjects where name ='tmpVoucherPob') drop table tempdb..tmpVoucherPob");
const QString kSelectInto = QStringLiteral(
    "Select * into tempdb..tmpVoucherPob from zkdata_001_2024..Items Where VT_ID='30'");
const QString kRekey = QStringLiteral("Update tempdb..tmpVoucherPob set VT_ID='12'");
const QString kInsertSelect = QStringLiteral("Insert Into zkdata_001_2025..Items(%1) Select %1 from tempdb..tmpVoucherPob")
                                  .arg(QLatin1String(kColumns));
const QString kClearDest = QStringLiteral("delete from  zkdata_001_2025..Items Where VT_ID='12'");

const char kPlainDropScratch[] = "DROP TABLE IF EXISTS tmp.tmpVoucherPob";
const char kPlainSelectInto[] = "CREATE TABLE tmp.tmpVoucherPob AS SELECT * FROM src.Items WHERE VT_ID='30'";
const char kPlainRekey[] = "UPDATE tmp.tmpVoucherPob SET VT_ID='12'";
const QString kPlainInsertSelect = QStringLiteral("INSERT INTO dst.Items(%1) SELECT %1 FROM tmp.tmpVoucherPob")
                                       .arg(QLatin1String(kColumns));
const char kPlainClearDest[] = "DELETE FROM dst.Items WHERE VT_ID='12'";

void serverSelectInto(benchmark::State& state)
{
    auto session = openServer();
    for (auto _ : state) {
        state.PauseTiming();
        session->execute(kDropScratch);
        state.ResumeTiming();
        session->execute(kSelectInto);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void plainSelectInto(benchmark::State& state)
{
    PlainSqlite db;
    for (auto _ : state) {
        state.PauseTiming();
        db.exec(kPlainDropScratch);
        state.ResumeTiming();
        db.exec(kPlainSelectInto);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void serverRekey(benchmark::State& state)
{
    auto session = openServer();
    session->execute(kDropScratch + QLatin1Char(';') + kSelectInto);
    for (auto _ : state)
        session->execute(kRekey);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void plainRekey(benchmark::State& state)
{
    PlainSqlite db;
    db.exec(kPlainDropScratch);
    db.exec(kPlainSelectInto);
    for (auto _ : state)
        db.exec(kPlainRekey);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void serverInsertSelect(benchmark::State& state)
{
    auto session = openServer();
    session->execute(kDropScratch + QLatin1Char(';') + kSelectInto + QLatin1Char(';') + kRekey);
    for (auto _ : state) {
        state.PauseTiming();
        session->execute(kClearDest);
        state.ResumeTiming();
        session->execute(kInsertSelect);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void plainInsertSelect(benchmark::State& state)
{
    PlainSqlite db;
    db.exec(kPlainDropScratch);
    db.exec(kPlainSelectInto);
    db.exec(kPlainRekey);
    for (auto _ : state) {
        state.PauseTiming();
        db.exec(kPlainClearDest);
        state.ResumeTiming();
        db.exec(kPlainInsertSelect);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(serverSelectInto)->Unit(benchmark::kMillisecond);
BENCHMARK(plainSelectInto)->Unit(benchmark::kMillisecond);
BENCHMARK(serverRekey)->Unit(benchmark::kMillisecond);
BENCHMARK(plainRekey)->Unit(benchmark::kMillisecond);
BENCHMARK(serverInsertSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(plainInsertSelect)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
