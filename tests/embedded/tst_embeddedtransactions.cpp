// Sessions and transactions: the login, a transaction over several databases that commits
// all or nothing, XACT_ABORT, the fault switch, the lock texts of the copy, the folder lock
// between sessions, and more databases in one folder than SQLite attaches at once.

#include "tempserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using embedded::Session;
using embedded::SqlError;

namespace {

const QString kSource = QStringLiteral("zkdata_001_2024");
const QString kDest = QStringLiteral("zkdata_001_2025");
const QString kSchema = QStringLiteral("CREATE TABLE T (id INTEGER, Text TEXT COLLATE CI_AS);\n"
                                       "INSERT INTO T VALUES (1, 'one');\n");

const QString kLockText = QStringLiteral(
    "declare @lockResult int;exec @lockResult = sp_getapplock @Resource = 'TemplateCopyScratchTables', "
    "@LockMode = 'Exclusive', @LockOwner = 'Transaction', @LockTimeout = 10000;select @lockResult");

class Fixture : public TempServer {
public:
    Fixture()
    {
        createDatabase(kSource, kSchema);
        createDatabase(kDest, kSchema);
    }
    // The ids of T in both databases, as another session sees them.
    QList<QVariantList> state() const
    {
        return rows(QStringLiteral("select 's', id from zkdata_001_2024..T union all "
                                   "select 'd', id from zkdata_001_2025..T order by 1, 2"));
    }
};

// Writes into both databases.
const QString kWriteBoth = QStringLiteral(
    "Insert Into zkdata_001_2024..T(id) values (2);delete from  zkdata_001_2025..T Where id='1'");
const QList<QVariantList> kInitial{{QStringLiteral("d"), 1LL}, {QStringLiteral("s"), 1LL}};
const QList<QVariantList> kWritten{{QStringLiteral("s"), 1LL}, {QStringLiteral("s"), 2LL}};

enum class Ending { Commit, Rollback, SessionDestroyed, RefusedWithXactAbort };

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestEmbeddedTransactions : public QObject {
    Q_OBJECT

private slots:
    void openRefusals_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("catalog");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << QStringLiteral("sa") << QStringLiteral("s3cret") << QStringLiteral("zksystem")
            << 18456 << QStringLiteral("Login failed for user 'sa'.");
        QTest::newRow("empty password") << QStringLiteral("sa") << QString() << QStringLiteral("zksystem")
            << 18456 << QStringLiteral("Login failed for user 'sa'.");
        QTest::newRow("other login") << QStringLiteral("admin") << TempServer::password() << QStringLiteral("zksystem")
            << 18456 << QStringLiteral("Login failed for user 'admin'.");
        QTest::newRow("missing catalog") << QStringLiteral("sa") << TempServer::password() << QStringLiteral("zkdata_009_2024")
            << 4060 << QStringLiteral("Cannot open database \"zkdata_009_2024\" requested by the login. The login failed.");
        QTest::newRow("catalog that is no name") << QStringLiteral("SA") << TempServer::password() << QStringLiteral("../zksystem")
            << 4060 << QStringLiteral("Cannot open database \"../zksystem\" requested by the login. The login failed.");
    }
    void openRefusals()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, catalog);
        QFETCH(int, number);
        QFETCH(QString, message);
        Fixture server;
        try {
            Session::open(server.folder(), login, password, catalog);
            QFAIL("opened");
        } catch (const SqlError& error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(error.number(), number);
        }
    }

    void folderThatIsNoServer()
    {
        QTemporaryDir empty;
        try {
            Session::open(empty.path(), QStringLiteral("sa"), TempServer::password(), QStringLiteral("zksystem"));
            QFAIL("opened");
        } catch (const SqlError& error) {
            QVERIFY2(error.message().contains(empty.path()), qPrintable(error.message()));
        }
    }

    void passwordIsStoredHashed()
    {
        Fixture server;
        QFile login(QDir(server.folder()).filePath(QStringLiteral("server.login")));
        QVERIFY(login.open(QIODevice::ReadOnly));
        const QByteArray stored = login.readAll();
        QVERIFY(!stored.contains(TempServer::password().toUtf8()));
        QVERIFY(stored.startsWith("sha512$"));
        // Salted: a second folder with the same password stores another hash.
        TempServer other;
        QFile otherLogin(QDir(other.folder()).filePath(QStringLiteral("server.login")));
        QVERIFY(otherLogin.open(QIODevice::ReadOnly));
        QVERIFY(otherLogin.readAll() != stored);
    }

    void transactionOverTwoDatabases_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QList<QVariantList>>("after");
        QTest::newRow("commit") << Ending::Commit << kWritten;
        QTest::newRow("rollback") << Ending::Rollback << kInitial;
        QTest::newRow("session destroyed") << Ending::SessionDestroyed << kInitial;
        QTest::newRow("refused with XACT_ABORT") << Ending::RefusedWithXactAbort << kInitial;
    }
    void transactionOverTwoDatabases()
    {
        QFETCH(Ending, ending);
        QFETCH(QList<QVariantList>, after);
        Fixture server;
        auto session = server.open();
        session->execute(QStringLiteral("SET XACT_ABORT ON"));
        session->beginTransaction();
        QVERIFY(session->inTransaction());
        session->execute(kWriteBoth);
        // Inside the transaction the session sees its own writes.
        QCOMPARE(rowsOf(*session, QStringLiteral("select count(*) from zkdata_001_2025..T"))[0][0], QVariant(0LL));
        switch (ending) {
        case Ending::Commit:
            session->commitTransaction();
            break;
        case Ending::Rollback:
            session->rollbackTransaction();
            break;
        case Ending::SessionDestroyed:
            session.reset();
            break;
        case Ending::RefusedWithXactAbort:
            QCOMPARE(refusal(*session, QStringLiteral("select * from zkdata_001_2024..Nothing")).number(), 208);
            QVERIFY(!session->inTransaction());
            QCOMPARE(refusal(*session, QStringLiteral("x")).number(), 102); // the session works on
            try {
                session->commitTransaction();
                QFAIL("committed");
            } catch (const SqlError& error) {
                QCOMPARE(error.number(), 3902);
            }
            break;
        }
        if (session)
            QVERIFY(!session->inTransaction());
        QCOMPARE(server.state(), after);
    }

    // Without XACT_ABORT only the refused statement is undone; the transaction goes on.
    void refusalWithoutXactAbortKeepsTheTransaction()
    {
        Fixture server;
        auto session = server.open();
        session->execute(QStringLiteral("SET XACT_ABORT ON;SET XACT_ABORT OFF"));
        session->beginTransaction();
        session->execute(QStringLiteral("Insert Into zkdata_001_2024..T(id) values (2)"));
        QCOMPARE(refusal(*session, QStringLiteral("Insert Into zkdata_001_2025..T(id) values (5);"
                                                  "Insert Into zkdata_001_2025..T(id) select Bogus from zkdata_001_2025..T")).number(), 207);
        QVERIFY(session->inTransaction());
        session->commitTransaction();
        QCOMPARE(server.state(), (QList<QVariantList>{{QStringLiteral("d"), 1LL}, {QStringLiteral("d"), 5LL},
                                                      {QStringLiteral("s"), 1LL}, {QStringLiteral("s"), 2LL}}));
    }

    // The nth statement from now is refused once, nothing of it done; the text stops there.
    void faultSwitch()
    {
        Fixture server;
        auto session = server.open();
        session->refuseStatementFromNow(2);
        const SqlError error = refusal(*session, QStringLiteral(
            "Insert Into zkdata_001_2024..T(id) values (2);Insert Into zkdata_001_2024..T(id) values (3);"
            "Insert Into zkdata_001_2024..T(id) values (4)"));
        QCOMPARE(error.message(), QStringLiteral("Statement refused by the fault switch."));
        QCOMPARE(server.rows(QStringLiteral("select id from zkdata_001_2024..T order by id")),
                 (QList<QVariantList>{{1LL}, {2LL}}));
        session->execute(QStringLiteral("Insert Into zkdata_001_2024..T(id) values (3)")); // once only
        QCOMPARE(server.rows(QStringLiteral("select count(*) from zkdata_001_2024..T"))[0][0], QVariant(3LL));
    }

    void faultSwitchInsideATransaction()
    {
        Fixture server;
        auto session = server.open();
        session->execute(QStringLiteral("SET XACT_ABORT ON"));
        session->beginTransaction();
        session->refuseStatementFromNow(1);
        QCOMPARE(refusal(*session, kWriteBoth).message(), QStringLiteral("Statement refused by the fault switch."));
        QVERIFY(!session->inTransaction());
        QCOMPARE(server.state(), kInitial);
    }

    // Child processes get the switch through the environment, read when a session opens.
    void faultSwitchFromTheEnvironment()
    {
        Fixture server;
        qputenv("EMBEDDED_REFUSE_STATEMENT", "3");
        auto session = server.open();
        qunsetenv("EMBEDDED_REFUSE_STATEMENT");
        session->execute(kWriteBoth);
        QCOMPARE(refusal(*session, kWriteBoth).number(), 50000);
        QCOMPARE(server.state(), kWritten);
        auto later = server.open();
        later->execute(kWriteBoth);
    }

    void appLockOfTheCopy()
    {
        Fixture server;
        auto session = server.open();
        const SqlError outside = refusal(*session, kLockText);
        QCOMPARE(outside.number(), 15626);
        QCOMPARE(outside.message(), QStringLiteral("You attempted to acquire a transactional application lock without an active transaction."));

        session->beginTransaction();
        const QList<embedded::ResultSet> results = session->execute(kLockText);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].rows, QList<QVariantList>{{0LL}});
        QCOMPARE(session->execute(kLockText)[0].rows, QList<QVariantList>{{0LL}}); // held already
        session->commitTransaction();
    }

    // A lock held elsewhere is not granted within the time-out: -1, as the server answers.
    void appLockNotGrantedInTime()
    {
        Fixture server;
        auto holder = server.open();
        holder->execute(QStringLiteral("declare @r int;exec @r = sp_getapplock @Resource = 'TemplateCopyScratchTables', "
                                       "@LockMode = 'Exclusive', @LockOwner = 'Session'"));
        auto session = server.open();
        session->beginTransaction();
        QElapsedTimer clock;
        clock.start();
        QString text = kLockText;
        text.replace(QStringLiteral("10000"), QStringLiteral("150"));
        QCOMPARE(session->execute(text)[0].rows, QList<QVariantList>{{-1LL}});
        QVERIFY(clock.elapsed() >= 140);
        session->rollbackTransaction();

        holder->execute(QStringLiteral("exec sp_releaseapplock @Resource = 'TemplateCopyScratchTables'"));
        session->beginTransaction();
        QCOMPARE(session->execute(text)[0].rows, QList<QVariantList>{{0LL}});
        session->rollbackTransaction();
    }

    void batchVariables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("declared, never set") << QStringLiteral("declare @v int;select @v") << 0;
        QTest::newRow("gone with its batch") << QStringLiteral("select @lockResult") << 137;
        QTest::newRow("declared twice") << QStringLiteral("declare @v int;declare @V int") << 134;
        QTest::newRow("unknown procedure") << QStringLiteral("declare @v int;exec @v = sp_who") << 2812;
        QTest::newRow("lock without a mode") << QStringLiteral("exec sp_getapplock @Resource = 'r'") << 201;
        QTest::newRow("lock with a bad mode") << QStringLiteral("exec sp_getapplock 'r', 'Forever'") << 15625;
    }
    void batchVariables()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        Fixture server;
        auto session = server.open();
        session->execute(QStringLiteral("declare @lockResult int"));
        if (number == 0)
            QCOMPARE(session->execute(text)[0].rows, QList<QVariantList>{{QVariant()}});
        else
            QCOMPARE(refusal(*session, text).number(), number);
    }

    // A session in a transaction holds the folder: another one waits no longer than its lock
    // time-out, then goes through once the first one is done.
    void secondSessionWaitsForTheTransaction()
    {
        Fixture server;
        auto first = server.open();
        first->beginTransaction();
        first->execute(QStringLiteral("Insert Into zkdata_001_2024..T(id) values (2)"));

        auto second = server.open();
        second->execute(QStringLiteral("SET LOCK_TIMEOUT 100"));
        QElapsedTimer clock;
        clock.start();
        const SqlError error = refusal(*second, QStringLiteral("select count(*) from zkdata_001_2024..T"));
        QCOMPARE(error.number(), 1222);
        QCOMPARE(error.message(), QStringLiteral("Lock request time out period exceeded."));
        QVERIFY(clock.elapsed() >= 90);
        QVERIFY(clock.elapsed() < 5000);
        try {
            second->beginTransaction();
            QFAIL("began");
        } catch (const SqlError& e) {
            QCOMPARE(e.number(), 1222);
        }
        QVERIFY(!second->inTransaction());

        first->commitTransaction();
        QCOMPARE(rowsOf(*second, QStringLiteral("select count(*) from zkdata_001_2024..T"))[0][0], QVariant(2LL));
    }

    // SQLite attaches ten files at most; a server may hold many more databases.
    void moreDatabasesThanAttachSlots()
    {
        TempServer server;
        QStringList databases;
        for (int i = 0; i < 14; ++i) {
            databases.append(QStringLiteral("zkdata_%1_2024").arg(i, 3, 10, QLatin1Char('0')));
            server.createDatabase(databases.last(), QStringLiteral("CREATE TABLE T (id INTEGER);"));
        }
        auto session = server.open();
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < databases.size(); ++i)
                session->execute(QStringLiteral("Insert Into %1..T(id) values (%2)").arg(databases[i]).arg(i));
        }
        for (int i = 0; i < databases.size(); ++i)
            QCOMPARE(rowsOf(*session, QStringLiteral("select sum(id) from %1..T").arg(databases[i]))[0][0],
                     QVariant(qlonglong(2 * i)));

        // One transaction reaches ten of them, all or nothing.
        session->beginTransaction();
        for (int i = 0; i < 10; ++i)
            session->execute(QStringLiteral("delete from  %1..T").arg(databases[i]));
        const SqlError full = refusal(*session, QStringLiteral("delete from  %1..T").arg(databases[10]));
        QVERIFY2(full.message().contains(QStringLiteral("at most 10")), qPrintable(full.message()));
        session->rollbackTransaction();
        for (const QString& database : databases)
            QCOMPARE(rowsOf(*session, QStringLiteral("select count(*) from %1..T").arg(database))[0][0], QVariant(2LL));
    }
};

QTEST_GUILESS_MAIN(TestEmbeddedTransactions)
#include "tst_embeddedtransactions.moc"
