// The T-SQL the tool sends, run on the embedded server: literals untouched by the rewriting,
// names in every form the tool writes, select-into and the scratch-table drop, the suite's
// text comparison, and refusals that leave nothing done.

#include "tempserver.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using embedded::Session;
using embedded::SqlError;

namespace {

const QString kSource = QStringLiteral("zkdata_001_2024");
const QString kDest = QStringLiteral("zkdata_001_2025");

// Items has a column whose name SQLite reads as a keyword; the server takes it as a name.
const QString kAccountYearSchema = QStringLiteral(
    "CREATE TABLE Items (VT_ID INTEGER, Name TEXT COLLATE CI_AS, Note TEXT COLLATE CI_AS, "
    "\"IsNull\" INTEGER, Width REAL);\n"
    "CREATE TABLE Templates_base (VT_ID INTEGER, VT_TemplateMode INTEGER, VT_ControlStyle INTEGER);\n"
    "CREATE TABLE Templates_lang (vt_id INTEGER, vt_name TEXT COLLATE CI_AS);\n"
    "CREATE VIEW VoucherTemplates AS SELECT b.VT_ID AS vt_id, l.vt_name AS vt_name, "
    "b.VT_TemplateMode AS vt_templatemode, b.VT_ControlStyle AS vt_controlstyle "
    "FROM Templates_base b JOIN Templates_lang l ON l.vt_id = b.VT_ID;\n"
    "CREATE TABLE VoucherFiexdLabel_Lang (autoid INTEGER PRIMARY KEY AUTOINCREMENT, "
    "VT_ID INTEGER, Text TEXT COLLATE CI_AS);\n"
    "CREATE TABLE Keys (k INTEGER PRIMARY KEY);\n"
    "CREATE TABLE x (a INTEGER);\n");

const QString kItemsOfSource = QStringLiteral("select VT_ID, Name, Note, IsNull, Width from "
                                              "zkdata_001_2024..Items order by VT_ID, Name");

class Fixture : public TempServer {
public:
    Fixture()
    {
        run(QStringLiteral("zksystem"), QStringLiteral(
            "CREATE TABLE qe_account (cacc_id TEXT COLLATE CI_AS, cacc_name TEXT COLLATE CI_AS, "
            "iyear INTEGER, imonth INTEGER);\n"
            "CREATE TABLE qe_account_sub (cacc_id TEXT COLLATE CI_AS, iyear INTEGER);\n"
            "INSERT INTO qe_account VALUES ('001', '演示账套', 2024, 1), ('002', NULL, 2024, 1);\n"
            "INSERT INTO qe_account_sub VALUES ('001', 2025), ('001', 2024), ('001', 2025), "
            "('001', 9999), ('002', 2023);\n"));
        for (const QString& database : {kSource, kDest})
            createDatabase(database, kAccountYearSchema);
        run(kSource, QStringLiteral(
            "INSERT INTO Items VALUES (30, 'Alpha', 'a..b; -- x', 1, 1.5), (30, 'Beta', NULL, NULL, 2), "
            "(12, '名称', '中文', 0, 0);\n"
            "INSERT INTO Templates_base VALUES (30, 0, 1), (31, 0, 3), (32, 1, 5), (40, 0, 2);\n"
            "INSERT INTO Templates_lang VALUES (30, 'Voucher'), (31, 'Voucher'), (32, 'Voucher'), "
            "(40, 'It''s');\n"
            "INSERT INTO VoucherFiexdLabel_Lang VALUES (17, 30, 'l17'), (18, 30, 'l18'), "
            "(25, 30, 'l25'), (900, 40, 'l900');\n"));
    }
};

QVariantList firstColumn(const QList<QVariantList>& rows)
{
    QVariantList values;
    for (const QVariantList& row : rows)
        values.append(row.value(0));
    return values;
}

} // namespace

class TestEmbeddedStatements : public QObject {
    Q_OBJECT

private slots:
    // A literal goes in and comes back exactly as written, whatever it holds, and nothing of
    // what it holds is run.
    void literalsPassUntouched_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("national");
        QTest::newRow("dots and a statement") << QStringLiteral("a..b; drop table x") << false;
        QTest::newRow("quote") << QStringLiteral("it's 'quoted'") << false;
        QTest::newRow("line comment") << QStringLiteral("-- not a comment") << false;
        QTest::newRow("block comment") << QStringLiteral("/* nor this */") << false;
        QTest::newRow("into") << QStringLiteral("select 1 into tempdb..x from zkdata_001_2024..Items") << false;
        QTest::newRow("semicolon only") << QStringLiteral(";") << false;
        QTest::newRow("names and variables") << QStringLiteral("[x].dbo.y @v N'z'") << false;
        QTest::newRow("chinese") << QStringLiteral("显示模版名称：采购订单") << true;
        QTest::newRow("trailing blanks") << QStringLiteral("v12   ") << false;
        QTest::newRow("national with quote") << QStringLiteral("名称'行1 ") << true;
        QTest::newRow("empty") << QString() << false;
    }
    void literalsPassUntouched()
    {
        QFETCH(QString, value);
        QFETCH(bool, national);
        Fixture server;
        auto session = server.open();
        QString literal = value;
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        literal = (national ? QStringLiteral("N'") : QStringLiteral("'")) + literal + QLatin1Char('\'');
        session->execute(QStringLiteral("Insert Into zkdata_001_2025..Items(VT_ID,Name) values (7, ")
                         + literal + QStringLiteral(");Update zkdata_001_2025..Items set Note=")
                         + literal + QStringLiteral(" where VT_ID=7"));
        const QList<QVariantList> rows = rowsOf(
            *session, QStringLiteral("select Name, Note from zkdata_001_2025..Items where VT_ID = 7"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString(), value);
        QCOMPARE(rows[0][1].toString(), value);
        QCOMPARE(rowsOf(*session, QStringLiteral("select count(*) from zkdata_001_2025..x"))[0][0],
                 QVariant(0LL)); // the table a literal names is still there
    }

    void tableNameForms_data()
    {
        QTest::addColumn<QString>("catalog");
        QTest::addColumn<QString>("name");
        QTest::newRow("db..table") << QStringLiteral("zksystem") << QStringLiteral("zkdata_001_2024..Items");
        QTest::newRow("db.dbo.table") << QStringLiteral("zksystem") << QStringLiteral("zkdata_001_2024.dbo.Items");
        QTest::newRow("other case") << QStringLiteral("zksystem") << QStringLiteral("ZKDATA_001_2024..ITEMS");
        QTest::newRow("brackets") << QStringLiteral("zksystem") << QStringLiteral("[zkdata_001_2024].[dbo].[Items]");
        QTest::newRow("own catalog, three parts") << kSource << QStringLiteral("zkdata_001_2024..items");
        QTest::newRow("dbo.table") << kSource << QStringLiteral("dbo.Items");
        QTest::newRow("one part") << kSource << QStringLiteral("Items");
    }
    void tableNameForms()
    {
        QFETCH(QString, catalog);
        QFETCH(QString, name);
        Fixture server;
        auto session = server.open(catalog);
        const QList<QVariantList> rows = rowsOf(
            *session, QStringLiteral("select Name from ") + name + QStringLiteral(" where VT_ID = 30 order by Name"));
        QCOMPARE(firstColumn(rows), (QVariantList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    }

    // One-part names stay in the session's catalog, even when another attached database has
    // a table of that name.
    void onePartNamesStayInTheCatalog()
    {
        Fixture server;
        auto session = server.open(kDest);
        rowsOf(*session, QStringLiteral("select count(*) from zkdata_001_2024..Items"));
        QCOMPARE(rowsOf(*session, QStringLiteral("select count(*) from Items"))[0][0], QVariant(0LL));
        const SqlError error = refusal(*session, QStringLiteral("select * from qe_account"));
        QCOMPARE(error.number(), 208);
        QCOMPARE(error.message(), QStringLiteral("Invalid object name 'qe_account'."));
    }

    // The statements of the lists and look-ups, as the tool writes them.
    void toolQueries_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<QVariantList>>("expected");
        QTest::newRow("accounts") << QStringLiteral("select cacc_id,cacc_name,iyear,imonth from qe_account")
            << QList<QVariantList>{{QStringLiteral("001"), QStringLiteral("演示账套"), 2024LL, 1LL},
                                   {QStringLiteral("002"), QVariant(), 2024LL, 1LL}};
        QTest::newRow("years") << QStringLiteral("select distinct cacc_id,iyear from qe_account_sub   "
                                                 "where  iyear <> '9999' and cacc_id ='001' order by iyear")
            << QList<QVariantList>{{QStringLiteral("001"), 2024LL}, {QStringLiteral("001"), 2025LL}};
        QTest::newRow("by name") << QStringLiteral("select vt_id  from zkdata_001_2024..VoucherTemplates  "
                                                   "where vt_name ='voucher'  and vt_templatemode='0' "
                                                   "order by vt_controlstyle desc")
            << QList<QVariantList>{{31LL}, {30LL}};
        QTest::newRow("name with quote") << QStringLiteral("select vt_id  from zkdata_001_2024..VoucherTemplates  "
                                                           "where vt_name ='It''s'  and vt_templatemode='0' "
                                                           "order by vt_controlstyle desc")
            << QList<QVariantList>{{40LL}};
        QTest::newRow("next id") << QStringLiteral("select max(VT_ID) as VT_ID  from zkdata_001_2024..VoucherTemplates")
            << QList<QVariantList>{{40LL}};
        QTest::newRow("next label") << QStringLiteral("select max(autoid)  from zkdata_001_2024..VoucherFiexdLabel_Lang")
            << QList<QVariantList>{{900LL}};
        QTest::newRow("min label") << QStringLiteral("select min(autoid)  from zkdata_001_2024..VoucherFiexdLabel_Lang where vt_id ='30'")
            << QList<QVariantList>{{17LL}};
        QTest::newRow("no labels") << QStringLiteral("select min(autoid)  from zkdata_001_2025..VoucherFiexdLabel_Lang where vt_id ='30'")
            << QList<QVariantList>{{QVariant()}};
        QTest::newRow("keyword column and real") << QStringLiteral("select IsNull, Width from zkdata_001_2024..Items where Name = 'alpha'")
            << QList<QVariantList>{{1LL, 1.5}};
    }
    void toolQueries()
    {
        QFETCH(QString, sql);
        QFETCH(QList<QVariantList>, expected);
        Fixture server;
        auto session = server.open();
        const QList<QVariantList> rows = rowsOf(*session, sql);
        QCOMPARE(rows, expected);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c)
                QCOMPARE(rows[r][c].typeId(), expected[r][c].typeId());
        }
    }

    void columnNamesAsTheSelectGivesThem()
    {
        Fixture server;
        auto session = server.open();
        const QList<embedded::ResultSet> results = session->execute(
            QStringLiteral("select max(VT_ID) as VT_ID  from zkdata_001_2024..VoucherTemplates;"
                           "select vt_id, VT_NAME from zkdata_001_2024..VoucherTemplates where 1 = 0;"
                           "select max(autoid)  from zkdata_001_2024..VoucherFiexdLabel_Lang"));
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[2].columns, QStringList{QString()}); // an expression without a name
        QCOMPARE(results[0].columns, QStringList{QStringLiteral("VT_ID")});
        QCOMPARE(results[1].columns, (QStringList{QStringLiteral("vt_id"), QStringLiteral("VT_NAME")}));
        QVERIFY(results[1].rows.isEmpty());
    }

    // Names match without regard to case; text compares as the suite's collation does:
    // case-insensitive, trailing blanks ignored.
    void suiteTextComparison_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qlonglong>("count");
        QTest::newRow("other case") << QStringLiteral("select count(*) from zkdata_001_2024..Items where Name = 'ALPHA'") << 1LL;
        QTest::newRow("trailing blanks") << QStringLiteral("select count(*) from zkdata_001_2024..Items where Name = 'alpha   '") << 1LL;
        QTest::newRow("leading blank counts") << QStringLiteral("select count(*) from zkdata_001_2024..Items where Name = ' alpha'") << 0LL;
        QTest::newRow("chinese") << QStringLiteral("select count(*) from zkdata_001_2024..Items where Name = N'名称 '") << 1LL;
        QTest::newRow("names in any case") << QStringLiteral("SELECT COUNT(*) FROM ZKDATA_001_2024..items WHERE vt_id = 30 AND NAME <> 'BETA'") << 1LL;
        QTest::newRow("distinct") << QStringLiteral("select count(*) from (select distinct Name from zkdata_001_2024..Items where VT_ID = 30 "
                                                    "union all select 'ALPHA ' union all select 'beta')") << 4LL;
        QTest::newRow("in list") << QStringLiteral("select count(*) from zkdata_001_2024..Items where Name in ('alpha', 'BETA  ')") << 2LL;
    }
    void suiteTextComparison()
    {
        QFETCH(QString, sql);
        QFETCH(qlonglong, count);
        Fixture server;
        QCOMPARE(server.rows(sql)[0][0], QVariant(count));
    }

    void groupingFollowsTheCollation()
    {
        Fixture server;
        server.run(kDest, QStringLiteral("INSERT INTO Items(VT_ID, Name) VALUES (1, 'Abc'), (2, 'ABC  '), (3, 'abd');"));
        const QList<QVariantList> rows = server.rows(QStringLiteral(
            "select count(*) from zkdata_001_2025..Items group by Name order by Name"));
        QCOMPARE(firstColumn(rows), (QVariantList{2LL, 1LL}));
    }

    // The scratch-table cycle of the row copy: drop if there, select into, re-key, insert into
    // the destination, drop again.
    void scratchTableCycle()
    {
        Fixture server;
        auto session = server.open();
        const QString drop = QStringLiteral("if exists (select * from  tempdb..sysobjects where name ='tmpVoucherPob') "
                                            "drop table tempdb..tmpVoucherPob");
        session->execute(drop); // not there yet: nothing happens
        session->execute(QStringLiteral("Select * into tempdb..tmpVoucherPob from zkdata_001_2024..Items Where VT_ID='30'"));
        QCOMPARE(server.rows(QStringLiteral("select count(*) from sysobjects where name = 'TMPVOUCHERPOB' and xtype = 'U'"),
                             QStringLiteral("tempdb"))[0][0], QVariant(1LL));

        const SqlError exists = refusal(*session, QStringLiteral(
            "Select * into tempdb..tmpVoucherPob from zkdata_001_2024..Items Where VT_ID='12'"));
        QCOMPARE(exists.number(), 2714);
        QCOMPARE(exists.message(), QStringLiteral("There is already an object named 'tmpVoucherPob' in the database."));

        // The scratch table compares text as any table of the server does.
        QCOMPARE(rowsOf(*session, QStringLiteral("select count(*) from tempdb..tmpVoucherPob where Name = 'ALPHA '"))[0][0],
                 QVariant(1LL));
        session->execute(QStringLiteral("Update tempdb..tmpVoucherPob set VT_ID='12'"));
        session->execute(QStringLiteral("Insert Into zkdata_001_2025..Items(VT_ID,Name,Note,IsNull,Width) "
                                        "Select VT_ID,Name,Note,isnull,width from tempdb..tmpVoucherPob"));
        session->execute(drop);
        QCOMPARE(rowsOf(*session, QStringLiteral("select count(*) from  tempdb..sysobjects where name ='tmpVoucherPob'"))[0][0],
                 QVariant(0LL));

        const QList<QVariantList> copied = rowsOf(*session, QStringLiteral(
            "select VT_ID, Name, Note, IsNull, Width from zkdata_001_2025..Items order by Name"));
        const QList<QVariantList> expected{{12LL, QStringLiteral("Alpha"), QStringLiteral("a..b; -- x"), 1LL, 1.5},
                                           {12LL, QStringLiteral("Beta"), QVariant(), QVariant(), 2.0}};
        QCOMPARE(copied, expected);
    }

    void selectIntoKeepsColumnTypes()
    {
        Fixture server;
        auto session = server.open();
        session->execute(QStringLiteral("select VT_ID, Name, Width, VT_ID + 1 as Next into tempdb..scratch "
                                        "from zkdata_001_2024..Items where Name = 'alpha'"));
        QCOMPARE(rowsOf(*session, QStringLiteral("select VT_ID, Name, Width, Next from tempdb..scratch")),
                 (QList<QVariantList>{{30LL, QStringLiteral("Alpha"), 1.5, 31LL}}));
        // An integer column stays one: a quoted number written into it is a number again.
        session->execute(QStringLiteral("Update tempdb..scratch set VT_ID='12'"));
        QCOMPARE(rowsOf(*session, QStringLiteral("select VT_ID from tempdb..scratch"))[0][0], QVariant(12LL));
    }

    // Every new GUID differs from the others and has the server's form.
    void newIdGivesDistinctGuids()
    {
        Fixture server;
        auto session = server.open();
        session->execute(QStringLiteral("select newid() as g into tempdb..guids from zkdata_001_2024..VoucherFiexdLabel_Lang"));
        session->execute(QStringLiteral("Insert Into tempdb..guids(g) Select newid() from tempdb..guids"));
        const QVariantList guids = firstColumn(rowsOf(*session, QStringLiteral("select g from tempdb..guids")));
        QCOMPARE(guids.size(), 8);
        const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        QSet<QString> distinct;
        for (const QVariant& guid : guids) {
            QVERIFY2(form.match(guid.toString()).hasMatch(), qPrintable(guid.toString()));
            distinct.insert(guid.toString());
        }
        QCOMPARE(distinct.size(), 8);
    }

    // A refused statement throws in the server's words and leaves nothing of itself behind.
    void refusedStatements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing database") << QStringLiteral("delete from  zkdata_999_2024..Items Where VT_ID='30'") << 911
            << QStringLiteral("Database 'zkdata_999_2024' does not exist. Make sure that the name is entered correctly.");
        QTest::newRow("missing table") << QStringLiteral("Insert Into zkdata_001_2024..Items(VT_ID) Select VT_ID from zkdata_001_2025..Nothing") << 208
            << QStringLiteral("Invalid object name 'zkdata_001_2025..Nothing'.");
        QTest::newRow("missing column in update") << QStringLiteral("Update zkdata_001_2024..Items set Bogus = 1") << 207
            << QStringLiteral("Invalid column name 'Bogus'.");
        QTest::newRow("missing column in insert list") << QStringLiteral("Insert Into zkdata_001_2024..Items(VT_ID,Bogus) Select VT_ID,Name from zkdata_001_2024..Items") << 207
            << QStringLiteral("Invalid column name 'Bogus'.");
        QTest::newRow("missing column in select") << QStringLiteral("Insert Into zkdata_001_2024..Items(VT_ID,Name) Select VT_ID,[Bogus] from zkdata_001_2024..Items") << 207
            << QStringLiteral("Invalid column name 'Bogus'.");
        QTest::newRow("select into a missing database") << QStringLiteral("Select * into nodb..t from zkdata_001_2024..Items") << 911
            << QStringLiteral("Database 'nodb' does not exist. Make sure that the name is entered correctly.");
        QTest::newRow("drop of a missing table") << QStringLiteral("drop table zkdata_001_2024..tmpNothing") << 3701
            << QStringLiteral("Cannot drop the table 'zkdata_001_2024..tmpNothing', because it does not exist or you do not have permission.");
        QTest::newRow("create table") << QStringLiteral("create table zkdata_001_2024..t (a int)") << 102
            << QStringLiteral("Incorrect syntax near 'create'.");
        QTest::newRow("sqlite's own statement") << QStringLiteral("pragma writable_schema = 1") << 102
            << QStringLiteral("Incorrect syntax near 'pragma'.");
        QTest::newRow("attach") << QStringLiteral("attach database '/tmp/x.sqlite' as x") << 102
            << QStringLiteral("Incorrect syntax near 'attach'.");
        QTest::newRow("sqlite's catalogue") << QStringLiteral("delete from zkdata_001_2024..sqlite_master") << 208
            << QStringLiteral("Invalid object name 'zkdata_001_2024..sqlite_master'.");
        QTest::newRow("other schema") << QStringLiteral("delete from zkdata_001_2024.guest.Items") << 208
            << QStringLiteral("Invalid object name 'zkdata_001_2024.guest.Items'.");
        QTest::newRow("unclosed literal") << QStringLiteral("delete from zkdata_001_2024..Items where Name = 'Alpha") << 105
            << QStringLiteral("Unclosed quotation mark after the character string 'Alpha'.");
        QTest::newRow("undeclared variable") << QStringLiteral("delete from zkdata_001_2024..Items where VT_ID = @id") << 137
            << QStringLiteral("Must declare the scalar variable \"@id\".");
        // Fails after the new table is made: the table goes too.
        QTest::newRow("select into failing half way") << QStringLiteral("Select VT_ID, abs(VT_ID - 9223372036854775807 - 31) as x "
                                                                        "into tempdb..tmpVoucherPob from zkdata_001_2024..Items") << 8115
            << QStringLiteral("Arithmetic overflow error converting expression to data type bigint.");
        QTest::newRow("duplicate key half way") << QStringLiteral("Insert Into zkdata_001_2024..Keys(k) Select VT_ID from zkdata_001_2024..Items") << 2627
            << QStringLiteral("Violation of PRIMARY KEY constraint. Cannot insert duplicate key in object 'dbo.Keys'.");
    }
    void refusedStatements()
    {
        QFETCH(QString, sql);
        QFETCH(int, number);
        QFETCH(QString, message);
        Fixture server;
        const auto before = server.rows(kItemsOfSource);
        auto session = server.open();
        const SqlError error = refusal(*session, sql);
        QCOMPARE(error.message(), message);
        QCOMPARE(error.number(), number);
        QCOMPARE(server.rows(kItemsOfSource), before);
        QCOMPARE(server.rows(QStringLiteral("select count(*) from zkdata_001_2024..Keys"))[0][0], QVariant(0LL));
        QCOMPARE(server.rows(QStringLiteral("select count(*) from sysobjects"), QStringLiteral("tempdb"))[0][0], QVariant(0LL));
    }

    // The statements before a refused one stay done; the ones after it do not run.
    void textStopsAtTheFirstRefusal()
    {
        Fixture server;
        auto session = server.open();
        const SqlError error = refusal(*session, QStringLiteral(
            "delete from  zkdata_001_2024..Items Where VT_ID='12';"
            "select * from zkdata_001_2024..Nothing;"
            "delete from  zkdata_001_2024..Items"));
        QCOMPARE(error.number(), 208);
        QCOMPARE(firstColumn(server.rows(QStringLiteral("select distinct VT_ID from zkdata_001_2024..Items"))),
                 QVariantList{30LL});
    }
};

QTEST_GUILESS_MAIN(TestEmbeddedStatements)
#include "tst_embeddedstatements.moc"
