// The system connection and the account-set and year lists, on small server folders.

#include "accountlists.h"
#include "module1.h"
#include "recordinglist.h"
#include "recordingmessagebox.h"
#include "serverfixture.h"
#include "systemconnection.h"

#include <QTest>

using serverbuilder::AccountSet;

class TestConnectionAndLists : public QObject {
    Q_OBJECT

private slots:
    void connectionString()
    {
        QCOMPARE(buildConnectionString(QStringLiteral("pw"), QStringLiteral(" srv ")),
                 QStringLiteral("Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;"
                                "Initial Catalog=zksystem;Data Source= srv "));
    }

    void noServerNameTriesNothing()
    {
        Module1 m;
        m.strSaPassword = QStringLiteral("x");
        OpenSystemConnection(m);
        QVERIFY(m.cnSystem);
        QCOMPARE(m.cnSystem->state(), Connection::adStateClosed);
        QCOMPARE(m.cnSystem->connectionTimeout(), 30);
        QCOMPARE(m.strConnect, buildConnectionString(QStringLiteral("x"), QString()));
    }

    void password_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("exact, with ; = ' { } and a blank") << ServerFixture::saPassword() << true;
        QTest::newRow("cut at the first ;") << QStringLiteral("s") << false;
        QTest::newRow("other case") << ServerFixture::saPassword().toUpper() << false;
        QTest::newRow("trailing blank") << ServerFixture::saPassword() + QLatin1Char(' ') << false;
        QTest::newRow("empty") << QString() << false;
    }

    void password()
    {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        ServerFixture server;
        Module1 m;
        m.strServer = server.serverName();
        m.strSaPassword = typed;
        OpenSystemConnection(m);
        QCOMPARE(m.isConnected(), opens);
        QCOMPARE(m.strConnect, buildConnectionString(typed, server.serverName()));
    }

    // A password that carries connection keys must stay a password: it may not point the
    // connection at another server whose sa password is the part before the ';'.
    void passwordCannotAddKeys()
    {
        ServerFixture target;
        ServerFixture other;
        serverbuilder::createServer(other.folder() + QStringLiteral("/x"), QStringLiteral("wrong"), {});
        Module1 m;
        m.strServer = target.serverName();
        m.strSaPassword = QStringLiteral("wrong;Data Source=file:") + other.folder() + QStringLiteral("/x");
        OpenSystemConnection(m);
        QVERIFY(!m.isConnected());
    }

    void secondCallReplacesConnection()
    {
        ServerFixture server;
        Module1 m;
        server.connect(m);
        m.strSaPassword = QStringLiteral("wrong");
        OpenSystemConnection(m);
        QVERIFY(!m.isConnected());
        m.strSaPassword = ServerFixture::saPassword();
        OpenSystemConnection(m);
        QVERIFY(m.isConnected());
    }

    void accountLists_data()
    {
        QTest::addColumn<QList<AccountSet>>("accounts");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("two sets, in the server's order")
            << QList<AccountSet>{{QStringLiteral("002"), QStringLiteral("乙公司"), {}},
                                 {QStringLiteral("001"), QStringLiteral("甲公司"), {}}}
            << QStringList{QStringLiteral("002--乙公司"), QStringLiteral("001--甲公司")};
        QTest::newRow("null name and null number")
            << QList<AccountSet>{{QStringLiteral("003"), QVariant(), {}}, {QVariant(), QStringLiteral("无号"), {}}}
            << QStringList{QStringLiteral("003--"), QStringLiteral("--无号")};
    }

    void accountLists()
    {
        QFETCH(QList<AccountSet>, accounts);
        QFETCH(QStringList, entries);
        ServerFixture server(accounts);
        Module1 m;
        server.connect(m);
        RecordingList comzt, comzt2;
        RecordingMessageBox box;
        FillAccountCombos(m, comzt, comzt2, box);
        QCOMPARE(comzt.items, entries);
        QCOMPARE(comzt2.items, entries);
        QCOMPARE(comzt.clears, 1);
        QCOMPARE(comzt2.clears, 0);
        QVERIFY(box.shown().isEmpty());
        QCOMPARE(m.strSql[1], QStringLiteral("select cacc_id,cacc_name,iyear,imonth from qe_account"));
    }

    void noAccountSets()
    {
        ServerFixture server;
        Module1 m;
        server.connect(m);
        RecordingList comzt, comzt2;
        RecordingMessageBox box;
        FillAccountCombos(m, comzt, comzt2, box);
        QCOMPARE(box.texts(), QStringList{QStringLiteral("无账套")});
        QCOMPARE(box.shown().first().title, QStringLiteral("提示"));
        QVERIFY(comzt.items.isEmpty() && comzt2.items.isEmpty());
    }

    void years()
    {
        ServerFixture server({{QStringLiteral("001"), QStringLiteral("甲"),
                               {qlonglong(2025), qlonglong(2024), qlonglong(2025), qlonglong(9999)}},
                              {QStringLiteral("0'1"), QStringLiteral("引号"), {qlonglong(2030)}},
                              {QStringLiteral("002"), QStringLiteral("乙"), {qlonglong(2023)}}});
        Module1 m;
        server.connect(m);
        RecordingList comn1, comn2;
        RecordingMessageBox box;
        m.strSourceAccount = QStringLiteral("001");
        FillSourceYears(m, comn1, box);
        QCOMPARE(comn1.items, (QStringList{QStringLiteral("2024"), QStringLiteral("2025")}));
        QCOMPARE(m.strSql[2], QStringLiteral("select distinct cacc_id,iyear from qe_account_sub   where  iyear <> '9999' and cacc_id ='001' order by iyear"));

        m.strDestAccount = QStringLiteral("0'1");
        FillDestYears(m, comn2, box);
        QCOMPARE(comn2.items, QStringList{QStringLiteral("2030")});
        QVERIFY(m.strSql[2].contains(QStringLiteral("cacc_id ='0''1'")));

        m.strSourceAccount = QStringLiteral("009");
        RecordingList empty;
        FillSourceYears(m, empty, box);
        QVERIFY(empty.items.isEmpty());
        QVERIFY(box.shown().isEmpty());
    }

    // A refused statement: one box that says what failed and what the server said, and
    // never the sa password.
    void refusedStatement()
    {
        ServerFixture server({{QStringLiteral("001"), QStringLiteral("甲"), {qlonglong(2024)}}});
        server.runSql(QStringLiteral("zksystem"), QStringLiteral("DROP TABLE qe_account_sub;"));
        Module1 m;
        server.connect(m);
        RecordingList comn1;
        RecordingMessageBox box;
        m.strSourceAccount = QStringLiteral("001");
        FillSourceYears(m, comn1, box);
        QCOMPARE(box.shown().size(), 1);
        const QString text = box.shown().first().text;
        QVERIFY2(text.contains(QStringLiteral("Invalid object name 'qe_account_sub'")), qPrintable(text));
        QVERIFY(!text.contains(ServerFixture::saPassword()));
        QVERIFY(comn1.items.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConnectionAndLists)
#include "tst_connectionandlists.moc"
