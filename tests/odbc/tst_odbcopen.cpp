#include "dberror.h"
#include "odbcbackend.h"
#include "silentlistener.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTest>

namespace {

ConnectionSettings localSettings(quint16 port, int timeoutSeconds)
{
    ConnectionSettings s;
    s.provider = QStringLiteral("SQLOLEDB.1");
    s.password = QStringLiteral("secret");
    s.userId = QStringLiteral("sa");
    s.initialCatalog = QStringLiteral("zksystem");
    s.dataSource = QStringLiteral("127.0.0.1,%1").arg(port);
    s.timeoutSeconds = timeoutSeconds;
    return s;
}

quint16 closedLocalPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestOdbcOpen : public QObject {
    Q_OBJECT

private slots:
    void closedPortFailsAtOnce();
    void silentServerFailsOnceLoginTimeoutPassed();
    void eachBackendHasItsOwnConnectionName();
};

void TestOdbcOpen::closedPortFailsAtOnce()
{
    const quint16 port = closedLocalPort();
    QVERIFY(port != 0);

    OdbcBackend backend;
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        backend.open(localSettings(port, 30));
        QFAIL("open succeeded against a closed port");
    } catch (const DbError& e) {
        message = e.message();
    }
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!backend.isOpen());
    QVERIFY(!message.isEmpty());
}

void TestOdbcOpen::silentServerFailsOnceLoginTimeoutPassed()
{
    SilentListener listener;
    QVERIFY(listener.port() != 0);

    OdbcBackend backend;
    QElapsedTimer clock;
    clock.start();
    bool threw = false;
    try {
        backend.open(localSettings(listener.port(), 2));
    } catch (const DbError&) {
        threw = true;
    }
    const qint64 elapsed = clock.elapsed();
    QVERIFY(threw);
    QVERIFY(!backend.isOpen());
    // The client reached the listener and spoke first, then waited out its login timeout.
    QVERIFY(listener.acceptedCount() >= 1);
    QTRY_VERIFY(listener.bytesReceived() > 0);
    QVERIFY2(elapsed >= 1500, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
}

void TestOdbcOpen::eachBackendHasItsOwnConnectionName()
{
    const int before = QSqlDatabase::connectionNames().size();
    {
        OdbcBackend first;
        OdbcBackend second;
        QCOMPARE(QSqlDatabase::connectionNames().size(), before + 2);
        try {
            first.open(localSettings(closedLocalPort(), 5));
        } catch (const DbError&) {
        }
        QVERIFY(!first.isOpen());
        QVERIFY(!second.isOpen());
    }
    QCOMPARE(QSqlDatabase::connectionNames().size(), before);
}

QTEST_GUILESS_MAIN(TestOdbcOpen)
#include "tst_odbcopen.moc"
