// One copy of a large template (5,000 item rows, 5,000 item language rows, 1,000 fixed
// labels) through the tool on the embedded server, beside the same work done with plain
// SQLite statements on the same files, attached to one connection.

#include "copydriver.h"
#include "module1.h"
#include "recordingmessagebox.h"
#include "serverfixture.h"
#include "systemconnection.h"
#include "templatekind.h"
#include "templatetables.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

const QString kSource = QStringLiteral("zkdata_001_2024");
const QString kDest = QStringLiteral("zkdata_001_2025");
const QString kName = QStringLiteral("大模版");

ServerFixture& largeTemplateServer()
{
    static ServerFixture* server = [] {
        auto* s = new ServerFixture;
        s->createAccountYear(kSource);
        s->createAccountYear(kDest);
        serverbuilder::Template t;
        t.vtId = 30;
        t.name = kName;
        t.itemCount = 5000;
        for (int i = 0; i < 1000; ++i)
            t.labels.append({100 + i, QStringLiteral("标签")});
        s->addTemplate(kSource, t);
        t.vtId = 12;
        t.itemCount = 10;
        t.labels = {{5000, QStringLiteral("旧")}};
        s->addTemplate(kDest, t);
        return s;
    }();
    return *server;
}

void BM_CopyThroughTheTool(benchmark::State& state)
{
    ServerFixture& server = largeTemplateServer();
    Module1 m;
    m.strServer = server.serverName();
    m.strSaPassword = ServerFixture::saPassword();
    OpenSystemConnection(m);
    if (!m.isConnected())
        state.SkipWithError("no connection");
    m.strSourceDb = kSource;
    m.strDestDb = kDest;
    m.strTemplateName = kName;
    m.strTemplateGroup = displayKindLabel();
    for (auto _ : state) {
        RecordingMessageBox box;
        CopyTemplate(m, box);
        if (box.texts() != QStringList{QStringLiteral("复制成功，请登陆软件进行检查。")})
            state.SkipWithError(qPrintable(box.texts().join(QLatin1Char('|'))));
    }
}

int collateCaseless(void*, int leftLength, const void* left, int rightLength, const void* right)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(left), leftLength);
    const QString b = QString::fromUtf8(static_cast<const char*>(right), rightLength);
    return a.compare(b, Qt::CaseInsensitive);
}

void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

qlonglong scalar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    qlonglong value = 0;
    if (sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// SQLite reserves some of the suite's column names (IsNull), so plain SQLite wants them quoted.
QString quoted(const QStringList& names)
{
    QStringList all;
    for (const QString& name : names)
        all.append(name.contains(QLatin1Char('(')) ? name : QLatin1Char('"') + name + QLatin1Char('"'));
    return all.join(QLatin1Char(','));
}

void BM_SameStatementsOnPlainSqlite(benchmark::State& state)
{
    using namespace templatetables;
    ServerFixture& server = largeTemplateServer();
    sqlite3* db = nullptr;
    sqlite3_open((server.folder() + QStringLiteral("/zksystem.sqlite")).toUtf8().constData(), &db);
    sqlite3_create_collation(db, "CI_AS", SQLITE_UTF8, nullptr, collateCaseless);
    for (const QString& name : {kSource, kDest, QStringLiteral("tempdb")})
        exec(db, QStringLiteral("ATTACH '%1/%2.sqlite' AS %2").arg(server.folder(), name));
    const TemplateKind kind = TemplateKind::Display;
    const QString S = kSource, D = kDest;
    auto viaScratch = [&](const QString& table, const QStringList& insert, const QStringList& select) {
        return QStringLiteral("DROP TABLE IF EXISTS tempdb.scratch;"
                              "CREATE TABLE tempdb.scratch AS SELECT * FROM %1.%2 WHERE VT_ID=30;"
                              "UPDATE tempdb.scratch SET VT_ID=12;"
                              "INSERT INTO %3.%2(%4) SELECT %5 FROM tempdb.scratch;"
                              "DROP TABLE tempdb.scratch;")
            .arg(S, table, D, quoted(insert), quoted(select));
    };
    QStringList langSelect = itemLangSelectColumns();
    langSelect.last() = QStringLiteral("lower(hex(randomblob(16)))");
    const QString copyRows =
        QStringLiteral("DELETE FROM %1.%2 WHERE VT_ID=12;DELETE FROM %1.%3 WHERE VT_ID=12;"
                       "DELETE FROM %1.%4 WHERE VT_ID=12;DELETE FROM %1.%5 WHERE VT_ID=12;")
            .arg(D, itemTable(kind), itemLangTable(kind), headerTable(), headerLangTable())
        + viaScratch(itemTable(kind), itemInsertColumns(), itemSelectColumns(kind))
        + viaScratch(itemLangTable(kind), itemLangInsertColumns(), langSelect)
        + viaScratch(headerTable(), headerColumns(), headerColumns())
        + viaScratch(headerLangTable(), headerLangColumns(), headerLangColumns())
        + QStringLiteral("DELETE FROM %1.%2 WHERE VT_ID=12;").arg(D, fixedLabelTable());
    for (auto _ : state) {
        exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        const qlonglong next = scalar(db, "select max(autoid) from zkdata_001_2025.VoucherFiexdLabel_Lang") + 1;
        const qlonglong lowest = scalar(db, "select min(autoid) from zkdata_001_2024.VoucherFiexdLabel_Lang where VT_ID=30");
        exec(db, copyRows
                     + QStringLiteral("INSERT INTO %1.%2(%3) SELECT autoid+%4,12,%5 FROM %6.%2 WHERE VT_ID=30;")
                           .arg(D, fixedLabelTable(), quoted(fixedLabelInsertColumns()))
                           .arg(next - lowest)
                           .arg(quoted(fixedLabelCopiedColumns()), S));
        exec(db, QStringLiteral("COMMIT"));
    }
    sqlite3_close(db);
}

BENCHMARK(BM_CopyThroughTheTool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameStatementsOnPlainSqlite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
