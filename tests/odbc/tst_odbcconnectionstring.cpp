#include "dberror.h"
#include "odbcconnectionstring.h"

#include <QMap>
#include <QTest>

namespace {

const QString freeTds = QStringLiteral("FreeTDS");

ConnectionSettings settingsFor(const QString& server, const QString& password)
{
    ConnectionSettings s;
    s.provider = QStringLiteral("SQLOLEDB.1");
    s.password = password;
    s.userId = QStringLiteral("sa");
    s.initialCatalog = QStringLiteral("zksystem");
    s.dataSource = server;
    return s;
}

// Reads a connection string as the driver does: key=value pairs split on ';'. A value in braces
// runs, by the ODBC rule, to the first '}' not doubled; FreeTDS takes it up to the first "};"
// as it stands. Empty on a malformed string.
QMap<QString, QString> parseOdbcString(const QString& text, bool freeTdsRule, bool* ok)
{
    QMap<QString, QString> pairs;
    *ok = false;
    int i = 0;
    while (i < text.size()) {
        const int equals = text.indexOf(QLatin1Char('='), i);
        if (equals < 0)
            return {};
        const QString key = text.mid(i, equals - i).toUpper();
        QString value;
        i = equals + 1;
        if (i < text.size() && text.at(i) == QLatin1Char('{') && freeTdsRule) {
            const int end = text.indexOf(QLatin1String("};"), i + 1);
            if (end < 0)
                return {};
            value = text.mid(i + 1, end - i - 1);
            i = end + 2;
        } else if (i < text.size() && text.at(i) == QLatin1Char('{')) {
            ++i;
            for (;;) {
                if (i >= text.size())
                    return {};
                if (text.at(i) == QLatin1Char('}')) {
                    if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            if (i >= text.size() || text.at(i) != QLatin1Char(';'))
                return {};
            ++i;
        } else {
            const int semicolon = text.indexOf(QLatin1Char(';'), i);
            if (semicolon < 0)
                return {};
            value = text.mid(i, semicolon - i);
            i = semicolon + 1;
        }
        if (pairs.contains(key))
            return {};
        pairs.insert(key, value);
    }
    *ok = true;
    return pairs;
}

} // namespace

class TestOdbcConnectionString : public QObject {
    Q_OBJECT

private slots:
    void mapsSettings_data();
    void mapsSettings();
    void refusesWhatFreeTdsCannotCarry_data();
    void refusesWhatFreeTdsCannotCarry();
    void choosesWindowsDriver_data();
    void choosesWindowsDriver();
};

void TestOdbcConnectionString::mapsSettings_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");

    const QString tail = QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;");
    const QString who = QStringLiteral("DATABASE={zksystem};UID={sa};");

    QTest::newRow("host gets the default port")
        << freeTds << QStringLiteral("dbhost") << QStringLiteral("secret")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost};PORT=1433;") + who
               + QStringLiteral("PWD={secret};") + tail;
    QTest::newRow("host,port")
        << freeTds << QStringLiteral("10.0.0.5,14330") << QStringLiteral("secret")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={10.0.0.5};PORT=14330;") + who
               + QStringLiteral("PWD={secret};") + tail;
    QTest::newRow("host\\instance asks the browser: no port")
        << freeTds << QStringLiteral("dbhost\\SQL2008") << QStringLiteral("secret")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost\\SQL2008};") + who
               + QStringLiteral("PWD={secret};") + tail;
    QTest::newRow("host\\instance,port: the port wins")
        << freeTds << QStringLiteral("dbhost\\SQL2008,1500") << QStringLiteral("secret")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost};PORT=1500;") + who
               + QStringLiteral("PWD={secret};") + tail;
    QTest::newRow("blanks around the server")
        << freeTds << QStringLiteral("  dbhost  ") << QStringLiteral("secret")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost};PORT=1433;") + who
               + QStringLiteral("PWD={secret};") + tail;
    QTest::newRow("blanks around host and port")
        << freeTds << QStringLiteral(" dbhost , 1500 ") << QStringLiteral("secret")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost};PORT=1500;") + who
               + QStringLiteral("PWD={secret};") + tail;
    QTest::newRow("a port that is no number stays in the host")
        << freeTds << QStringLiteral("dbhost,abc") << QStringLiteral("secret")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost,abc};PORT=1433;") + who
               + QStringLiteral("PWD={secret};") + tail;
    QTest::newRow("server that tries to add a key")
        << freeTds << QStringLiteral("dbhost;UID=guest") << QStringLiteral("secret")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost;UID=guest};PORT=1433;") + who
               + QStringLiteral("PWD={secret};") + tail;
    // FreeTDS takes a braced value as it stands, up to the first "};".
    QTest::newRow("password with every special character")
        << freeTds << QStringLiteral("dbhost") << QStringLiteral("a;b=c'd\"e{f}g h")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost};PORT=1433;") + who
               + QStringLiteral("PWD={a;b=c'd\"e{f}g h};") + tail;
    QTest::newRow("password of blanks and closing braces")
        << freeTds << QStringLiteral("dbhost") << QStringLiteral(" }} }")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost};PORT=1433;") + who
               + QStringLiteral("PWD={ }} }};") + tail;
    QTest::newRow("password that looks like more keys")
        << freeTds << QStringLiteral("dbhost") << QStringLiteral("x;UID=guest;PWD=y")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost};PORT=1433;") + who
               + QStringLiteral("PWD={x;UID=guest;PWD=y};") + tail;
    QTest::newRow("empty password")
        << freeTds << QStringLiteral("dbhost") << QString()
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost};PORT=1433;") + who
               + QStringLiteral("PWD={};") + tail;
    QTest::newRow("Chinese password")
        << freeTds << QStringLiteral("dbhost") << QStringLiteral("口令；一")
        << QStringLiteral("DRIVER={FreeTDS};SERVER={dbhost};PORT=1433;") + who
               + QStringLiteral("PWD={口令；一};") + tail;
    QTest::newRow("Windows driver reads the server form itself")
        << QStringLiteral("ODBC Driver 17 for SQL Server") << QStringLiteral(" dbhost\\SQL2008,1500 ")
        << QStringLiteral("p;w")
        << QStringLiteral("DRIVER={ODBC Driver 17 for SQL Server};SERVER={dbhost\\SQL2008,1500};")
               + who + QStringLiteral("PWD={p;w};");
    QTest::newRow("Windows driver doubles a closing brace")
        << QStringLiteral("SQL Server") << QStringLiteral("dbhost")
        << QStringLiteral("x};UID=guest;PWD={y")
        << QStringLiteral("DRIVER={SQL Server};SERVER={dbhost};") + who
               + QStringLiteral("PWD={x}};UID=guest;PWD={y};");
    QTest::newRow("Windows driver 18 unencrypted as the older clients")
        << QStringLiteral("ODBC Driver 18 for SQL Server") << QStringLiteral("dbhost")
        << QStringLiteral("secret")
        << QStringLiteral("DRIVER={ODBC Driver 18 for SQL Server};SERVER={dbhost};") + who
               + QStringLiteral("PWD={secret};Encrypt=no;");
}

void TestOdbcConnectionString::mapsSettings()
{
    QFETCH(QString, driver);
    QFETCH(QString, server);
    QFETCH(QString, password);
    QFETCH(QString, expected);

    const QString text = buildOdbcConnectionString(settingsFor(server, password), driver);
    QCOMPARE(text, expected);

    // Read back as a driver would: the password is one value, and no key came from it.
    bool ok = false;
    const QMap<QString, QString> pairs = parseOdbcString(text, driver == freeTds, &ok);
    QVERIFY2(ok, qPrintable(text));
    QCOMPARE(pairs.value(QStringLiteral("PWD")), password);
    QCOMPARE(pairs.value(QStringLiteral("UID")), QStringLiteral("sa"));
    QCOMPARE(pairs.value(QStringLiteral("DATABASE")), QStringLiteral("zksystem"));
    QCOMPARE(pairs.value(QStringLiteral("DRIVER")), driver);
    QVERIFY(text.endsWith(QLatin1Char(';')));
}

void TestOdbcConnectionString::refusesWhatFreeTdsCannotCarry_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("catalog");

    QTest::newRow("password ending its braces early")
        << QStringLiteral("dbhost") << QStringLiteral("x};UID=guest;PWD={y") << QStringLiteral("zksystem");
    QTest::newRow("password of just that") << QStringLiteral("dbhost") << QStringLiteral("};")
                                           << QStringLiteral("zksystem");
    QTest::newRow("server name") << QStringLiteral("dbhost};UID=guest") << QStringLiteral("secret")
                                 << QStringLiteral("zksystem");
    QTest::newRow("catalog") << QStringLiteral("dbhost") << QStringLiteral("secret")
                             << QStringLiteral("zk};PWD={x");
}

void TestOdbcConnectionString::refusesWhatFreeTdsCannotCarry()
{
    QFETCH(QString, server);
    QFETCH(QString, password);
    QFETCH(QString, catalog);
    ConnectionSettings s = settingsFor(server, password);
    s.initialCatalog = catalog;
    QVERIFY_THROWS_EXCEPTION(DbError, buildOdbcConnectionString(s, freeTds));
    // The platform's drivers read doubled braces: there the same values are carried.
    bool ok = false;
    const QMap<QString, QString> pairs =
        parseOdbcString(buildOdbcConnectionString(s, QStringLiteral("SQL Server")), false, &ok);
    QVERIFY(ok);
    QCOMPARE(pairs.value(QStringLiteral("PWD")), password);
    QCOMPARE(pairs.value(QStringLiteral("DATABASE")), catalog);
    QCOMPARE(pairs.value(QStringLiteral("SERVER")), server);
}

void TestOdbcConnectionString::choosesWindowsDriver_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");

    const QString v18 = QStringLiteral("ODBC Driver 18 for SQL Server");
    const QString v17 = QStringLiteral("ODBC Driver 17 for SQL Server");
    const QString legacy = QStringLiteral("SQL Server");

    QTest::newRow("newest first") << QStringList{legacy, v17, v18} << v18;
    QTest::newRow("17 over the old one") << QStringList{legacy, QStringLiteral("SQL Server Native Client 11.0"), v17} << v17;
    QTest::newRow("only the old one") << QStringList{legacy} << legacy;
    QTest::newRow("nothing listed") << QStringList{} << legacy;
    QTest::newRow("other drivers only") << QStringList{QStringLiteral("Microsoft Access Driver (*.mdb)")} << legacy;
}

void TestOdbcConnectionString::choosesWindowsDriver()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    QCOMPARE(preferredSqlServerOdbcDriver(installed), expected);
}

QTEST_GUILESS_MAIN(TestOdbcConnectionString)
#include "tst_odbcconnectionstring.moc"
