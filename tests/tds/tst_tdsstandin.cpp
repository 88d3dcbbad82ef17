#include "accountlists.h"
#include "connection.h"
#include "dberror.h"
#include "module1.h"
#include "recordinglist.h"
#include "recordingmessagebox.h"
#include "serverbuilder.h"
#include "systemconnection.h"
#include "tdsstandin.h"
#include "userinterface.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using serverbuilder::AccountSet;

namespace {

const QString saPassword = QStringLiteral("Sa;pw=1'\"{x}} y");

// A server folder with Chinese names and NULLs in the system tables, served over TDS.
struct ServedFolder {
    explicit ServedFolder(const QString& password = saPassword)
    {
        folder = dir.path() + QStringLiteral("/server");
        serverbuilder::createServer(
            folder, password,
            {AccountSet{QStringLiteral("001"), QStringLiteral("演示账套（一）"),
                        {qlonglong(2024), qlonglong(2023), qlonglong(9999)}},
             AccountSet{QStringLiteral("002"), QVariant(), {qlonglong(2025)}},
             AccountSet{QVariant(), QStringLiteral("无编号账套"), {}}});
        standIn = std::make_unique<TdsStandIn>(folder);
    }

    ConnectionSettings settings(const QString& password = saPassword) const
    {
        ConnectionSettings s;
        s.provider = QStringLiteral("SQLOLEDB.1");
        s.password = password;
        s.userId = QStringLiteral("sa");
        s.initialCatalog = QStringLiteral("zksystem");
        s.dataSource = standIn->dataSource();
        return s;
    }

    std::unique_ptr<Connection> connect(int timeoutSeconds = 10) const
    {
        auto connection = std::make_unique<Connection>();
        connection->setConnectionTimeout(timeoutSeconds);
        connection->open(settings());
        return connection;
    }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<TdsStandIn> standIn;
};

qlonglong countOf(Connection& connection, const QString& table)
{
    const QList<ResultTable> results =
        connection.execute(QStringLiteral("select count(*) from ") + table);
    if (results.size() != 1 || results.first().rows.size() != 1)
        return -1;
    return results.first().rows.first().first().toLongLong();
}

} // namespace

class TestTdsStandIn : public QObject {
    Q_OBJECT

private slots:
    void opens_data();
    void opens();
    void listsAccountsAndYears();
    void valuesKeepTheirTypesAndNulls();
    void severalStatementsAndARefusedOne();
    void largeResultsCrossPackets();
    void transactionCommitsAndRollsBack();
    void vanishedClientIsRolledBack();
    void freeTdsCommandLineClientQueries();
};

void TestTdsStandIn::opens_data()
{
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("timeoutSeconds");
    QTest::addColumn<bool>("expectOpen");

    QTest::newRow("right sa password, every special character in it")
        << saPassword << false << 10 << true;
    QTest::newRow("wrong sa password") << QStringLiteral("Sa;pw=1") << false << 10 << false;
    QTest::newRow("empty sa password") << QString() << false << 10 << false;
    QTest::newRow("server accepts and never answers") << saPassword << true << 2 << false;
}

void TestTdsStandIn::opens()
{
    QFETCH(QString, typedPassword);
    QFETCH(bool, silent);
    QFETCH(int, timeoutSeconds);
    QFETCH(bool, expectOpen);

    ServedFolder served;
    served.standIn->setSilent(silent);
    QVERIFY(served.standIn->start());

    Connection connection;
    connection.setConnectionTimeout(timeoutSeconds);
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        connection.open(served.settings(typedPassword));
    } catch (const DbError& e) {
        message = e.message();
    }
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(connection.state() == Connection::adStateOpen, expectOpen);
    QCOMPARE(message.isEmpty(), expectOpen);
    QCOMPARE(served.standIn->connectionsAccepted(), 1);
    if (silent) {
        QVERIFY2(elapsed >= 1500 && elapsed < 15000, qPrintable(QString::number(elapsed)));
    } else {
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
        QCOMPARE(served.standIn->loginsAccepted(), expectOpen ? 1 : 0);
        QCOMPARE(served.standIn->loginsRefused(), expectOpen ? 0 : 1);
        if (!expectOpen)
            QVERIFY2(message.contains(QLatin1String("18456")) || message.contains(QLatin1String("Login failed")),
                     qPrintable(message));
    }
}

void TestTdsStandIn::listsAccountsAndYears()
{
    ServedFolder served;
    QVERIFY(served.standIn->start());

    Module1 m;
    m.strServer = served.standIn->dataSource();
    m.strSaPassword = saPassword;
    OpenSystemConnection(m);
    QCOMPARE(m.cnSystem->state(), Connection::adStateOpen);

    RecordingList comzt;
    RecordingList comzt2;
    RecordingMessageBox box;
    FillAccountCombos(m, comzt, comzt2, box);
    QCOMPARE(box.texts(), QStringList());
    const QStringList accounts = {QStringLiteral("001--演示账套（一）"), QStringLiteral("002--"),
                                  QStringLiteral("--无编号账套")};
    QCOMPARE(comzt.items, accounts);
    QCOMPARE(comzt2.items, accounts);

    m.strSourceAccount = QStringLiteral("001");
    RecordingList comn1;
    FillSourceYears(m, comn1, box);
    QCOMPARE(comn1.items, (QStringList{QStringLiteral("2023"), QStringLiteral("2024")}));
    QCOMPARE(box.texts(), QStringList());
    QCOMPARE(served.standIn->refusedRpcCount(), 0);
}

void TestTdsStandIn::valuesKeepTheirTypesAndNulls()
{
    ServedFolder served;
    QVERIFY(served.standIn->start());
    std::unique_ptr<Connection> connection = served.connect();

    const QList<ResultTable> results = connection->execute(
        QStringLiteral("select cacc_id, cacc_name, iyear, imonth from qe_account order by cacc_name"));
    QCOMPARE(results.size(), 1);
    const ResultTable& table = results.first();
    QCOMPARE(table.columns.size(), 4);
    QCOMPARE(table.columns.at(1).toLower(), QStringLiteral("cacc_name"));
    QCOMPARE(table.rows.size(), 3);

    QVariant nullName;
    QVariant nullId;
    for (const QVariantList& row : table.rows) {
        if (row.at(0).toString() == QLatin1String("002"))
            nullName = row.at(1);
        if (row.at(1).toString() == QStringLiteral("无编号账套"))
            nullId = row.at(0);
        if (row.at(0).toString() == QLatin1String("001")) {
            QCOMPARE(row.at(1).typeId(), int(QMetaType::QString));
            QCOMPARE(row.at(1).toString(), QStringLiteral("演示账套（一）"));
        }
    }
    QVERIFY(nullName.isNull());
    QVERIFY(!nullName.isValid());
    QVERIFY(nullId.isNull());
    QVERIFY(!nullId.isValid());

    const QList<ResultTable> years = connection->execute(
        QStringLiteral("select iyear from qe_account_sub where cacc_id = '001' order by iyear"));
    QCOMPARE(years.size(), 1);
    QCOMPARE(years.first().rows.size(), 3);
    QCOMPARE(years.first().rows.first().first().typeId(), int(QMetaType::LongLong));
    QCOMPARE(years.first().rows.first().first().toLongLong(), qlonglong(2023));
    QCOMPARE(served.standIn->refusedRpcCount(), 0);
}

void TestTdsStandIn::severalStatementsAndARefusedOne()
{
    ServedFolder served;
    QVERIFY(served.standIn->start());
    std::unique_ptr<Connection> connection = served.connect();

    // Every result of one text comes back, rows and row-less statements in between.
    const QList<ResultTable> results = connection->execute(QStringLiteral(
        "insert into qe_account_sub (cacc_id, iyear) values ('002', 2026); "
        "select iyear from qe_account_sub where cacc_id = '002' order by iyear; "
        "delete from qe_account_sub where iyear = 2026; "
        "select count(*) from qe_account_sub where cacc_id = '002'"));
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).rows.size(), 2);
    QCOMPARE(results.at(0).rows.at(1).first().toLongLong(), qlonglong(2026));
    QCOMPARE(results.at(1).rows.first().first().toLongLong(), qlonglong(1));

    // A statement refused after one that returned rows is still a failure with the server's
    // message, and the connection stays usable.
    QString message;
    try {
        connection->execute(QStringLiteral("select count(*) from qe_account; select * from no_such_table"));
    } catch (const DbError& e) {
        message = e.message();
    }
    QVERIFY2(message.contains(QLatin1String("no_such_table")), qPrintable(message));

    // An error after rows have come: the rows do not hide it.
    served.standIn->failAfterResultsOfBatchContaining(QStringLiteral("from qe_account_sub"));
    message.clear();
    try {
        connection->execute(QStringLiteral("select iyear from qe_account_sub"));
    } catch (const DbError& e) {
        message = e.message();
    }
    QVERIFY2(message.contains(QLatin1String("Divide by zero")), qPrintable(message));

    served.standIn->refuseStatementFromNow(1);
    QVERIFY_THROWS_EXCEPTION(DbError, connection->execute(QStringLiteral("select count(*) from qe_account")));
    QCOMPARE(countOf(*connection, QStringLiteral("qe_account")), qlonglong(3));
    QCOMPARE(served.standIn->refusedRpcCount(), 0);
}

void TestTdsStandIn::largeResultsCrossPackets()
{
    ServedFolder served;
    QString script = QStringLiteral("CREATE TABLE big (n INTEGER, t TEXT COLLATE CI_AS);\n");
    for (int i = 0; i < 3000; ++i)
        script += QStringLiteral("INSERT INTO big VALUES (%1, '行%1 row %1');\n").arg(i);
    const QString longText = QString(4500, QChar(0x6587)) + QStringLiteral("end");
    script += QStringLiteral("CREATE TABLE longtext (t TEXT COLLATE CI_AS);\nINSERT INTO longtext VALUES ('%1');\n")
                  .arg(longText);
    serverbuilder::runSql(served.folder, QStringLiteral("zksystem"), script);
    QVERIFY(served.standIn->start());
    std::unique_ptr<Connection> connection = served.connect();

    const QList<ResultTable> rows = connection->execute(QStringLiteral("select n, t from big order by n"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().rows.size(), 3000);
    QCOMPARE(rows.first().rows.at(2999).at(1).toString(), QStringLiteral("行2999 row 2999"));

    const QList<ResultTable> text = connection->execute(QStringLiteral("select t from longtext"));
    QCOMPARE(text.size(), 1);
    QCOMPARE(text.first().rows.first().first().toString(), longText);
}

void TestTdsStandIn::transactionCommitsAndRollsBack()
{
    ServedFolder served;
    QVERIFY(served.standIn->start());
    std::unique_ptr<Connection> writer = served.connect();

    writer->beginTransaction();
    writer->execute(QStringLiteral("delete from qe_account_sub where cacc_id = '001'"));
    QCOMPARE(countOf(*writer, QStringLiteral("qe_account_sub")), qlonglong(1));
    writer->rollbackTransaction();
    QCOMPARE(countOf(*writer, QStringLiteral("qe_account_sub")), qlonglong(4));

    writer->beginTransaction();
    writer->execute(QStringLiteral("delete from qe_account_sub where cacc_id = '002'"));
    writer->commitTransaction();
    writer.reset();

    std::unique_ptr<Connection> reader = served.connect();
    QCOMPARE(countOf(*reader, QStringLiteral("qe_account_sub")), qlonglong(3));
    QCOMPARE(served.standIn->refusedRpcCount(), 0);
}

void TestTdsStandIn::vanishedClientIsRolledBack()
{
    ServedFolder served;
    QVERIFY(served.standIn->start());
    std::unique_ptr<Connection> writer = served.connect();
    writer->beginTransaction();
    writer->execute(QStringLiteral("delete from qe_account"));

    served.standIn->closeAllConnections();
    QElapsedTimer clock;
    clock.start();
    QVERIFY_THROWS_EXCEPTION(DbError, writer->execute(QStringLiteral("select count(*) from qe_account")));
    QVERIFY(clock.elapsed() < 5000);

    std::unique_ptr<Connection> reader = served.connect();
    QCOMPARE(countOf(*reader, QStringLiteral("qe_account")), qlonglong(3));
}

void TestTdsStandIn::freeTdsCommandLineClientQueries()
{
    const QString tsql = QStandardPaths::findExecutable(QStringLiteral("tsql"));
    if (tsql.isEmpty())
        QSKIP("tsql (freetds-bin) is not installed");
    ServedFolder served;
    QVERIFY(served.standIn->start());

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TDSVER"), QStringLiteral("7.4"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    client.setProcessEnvironment(env);
    client.start(tsql, {QStringLiteral("-H"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                        QString::number(served.standIn->port()), QStringLiteral("-U"),
                        QStringLiteral("sa"), QStringLiteral("-P"), saPassword,
                        QStringLiteral("-D"), QStringLiteral("zksystem")});
    QVERIFY(client.waitForStarted(5000));
    client.write("select cacc_id, cacc_name from qe_account where cacc_id = '001'\ngo\nexit\n");
    client.closeWriteChannel();
    if (!client.waitForFinished(20000)) {
        client.kill();
        client.waitForFinished(2000);
        QFAIL("tsql did not finish");
    }
    const QString out = QString::fromUtf8(client.readAllStandardOutput());
    const QString err = QString::fromUtf8(client.readAllStandardError());
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QVERIFY2(out.contains(QStringLiteral("演示账套（一）")), qPrintable(out + err));
    QCOMPARE(served.standIn->loginsAccepted(), 1);
}

QTEST_GUILESS_MAIN(TestTdsStandIn)
#include "tst_tdsstandin.moc"
