// Two processes on one server folder serialise as two clients of one server: while a child
// process holds a transaction, this one waits (or gives up after its lock time-out), and a
// child that dies mid-transaction leaves nothing of it behind.
//
// The child is this program again, started with --hold-transaction.

#include "tempserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <cstdio>

using embedded::SqlError;

namespace {

const char kChildSwitch[] = "--hold-transaction";
const QString kAccountYear = QStringLiteral("zkdata_001_2024");

// Child: one transaction that writes a row, says so through the marker file, holds on for a
// while, writes another row and commits.
int holdTransaction(const QString& folder, const QString& marker, int holdMs)
{
    try {
        auto session = embedded::Session::open(folder, QStringLiteral("sa"), TempServer::password(),
                                               QStringLiteral("zksystem"));
        session->beginTransaction();
        session->execute(QStringLiteral("Insert Into zkdata_001_2024..T(who) values ('child-first')"));
        QFile file(marker);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.close();
        QThread::msleep(holdMs);
        session->execute(QStringLiteral("Insert Into zkdata_001_2024..T(who) values ('child-last')"));
        session->commitTransaction();
        return 0;
    } catch (const SqlError& error) {
        std::fprintf(stderr, "child: %s\n", error.what());
        return 1;
    }
}

class Child {
public:
    Child(const QString& folder, int holdMs)
        : m_marker(QDir(folder).filePath(QStringLiteral("child.marker")))
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kChildSwitch), folder, m_marker, QString::number(holdMs)});
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // True once the child holds its transaction.
    bool waitUntilHolding()
    {
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(m_marker) && clock.elapsed() < 10000) {
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(10);
        }
        return QFile::exists(m_marker);
    }
    QProcess& process() { return m_process; }

private:
    QString m_marker;
    QProcess m_process;
};

class Fixture : public TempServer {
public:
    Fixture()
    {
        createDatabase(kAccountYear,
                       QStringLiteral("CREATE TABLE T (seq INTEGER PRIMARY KEY AUTOINCREMENT, who TEXT);"));
    }
    QVariantList writers() const
    {
        QVariantList who;
        for (const QVariantList& row : rows(QStringLiteral("select who from zkdata_001_2024..T order by seq")))
            who.append(row.value(0));
        return who;
    }
};

} // namespace

class TestEmbeddedProcesses : public QObject {
    Q_OBJECT

private slots:
    // This process writes after the child's transaction, never inside it.
    void waitsForTheOtherProcess()
    {
        Fixture server;
        Child child(server.folder(), 600);
        QVERIFY(child.waitUntilHolding());
        auto session = server.open();
        QElapsedTimer clock;
        clock.start();
        session->execute(QStringLiteral("Insert Into zkdata_001_2024..T(who) values ('parent')"));
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(child.process().waitForFinished(10000));
        QCOMPARE(child.process().exitCode(), 0);
        QCOMPARE(server.writers(), (QVariantList{QStringLiteral("child-first"), QStringLiteral("child-last"),
                                                 QStringLiteral("parent")}));
    }

    // With a short lock time-out this process gives up, writing nothing.
    void givesUpAfterItsLockTimeout_data()
    {
        QTest::addColumn<bool>("transaction");
        QTest::newRow("single statement") << false;
        QTest::newRow("transaction") << true;
    }
    void givesUpAfterItsLockTimeout()
    {
        QFETCH(bool, transaction);
        Fixture server;
        Child child(server.folder(), 1500);
        QVERIFY(child.waitUntilHolding());
        auto session = server.open();
        session->execute(QStringLiteral("SET LOCK_TIMEOUT 150"));
        try {
            if (transaction)
                session->beginTransaction();
            session->execute(QStringLiteral("Insert Into zkdata_001_2024..T(who) values ('parent')"));
            QFAIL("not refused");
        } catch (const SqlError& error) {
            QCOMPARE(error.number(), 1222);
        }
        QVERIFY(!session->inTransaction());
        QVERIFY(child.process().waitForFinished(10000));
        QCOMPARE(child.process().exitCode(), 0);
        QCOMPARE(server.writers(), (QVariantList{QStringLiteral("child-first"), QStringLiteral("child-last")}));
    }

    // A client that dies mid-transaction: its lock goes with it and its writes are undone.
    void deadProcessLeavesNothing()
    {
        Fixture server;
        Child child(server.folder(), 30000);
        QVERIFY(child.waitUntilHolding());
        child.process().kill();
        QVERIFY(child.process().waitForFinished(5000));
        auto session = server.open();
        session->execute(QStringLiteral("SET LOCK_TIMEOUT 2000;Insert Into zkdata_001_2024..T(who) values ('parent')"));
        QCOMPARE(server.writers(), QVariantList{QStringLiteral("parent")});
    }
};

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], kChildSwitch) == 0)
        return holdTransaction(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               QByteArray(argv[4]).toInt());
    QCoreApplication app(argc, argv);
    TestEmbeddedProcesses test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_embeddedprocesses.moc"
