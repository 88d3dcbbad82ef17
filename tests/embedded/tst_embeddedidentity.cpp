// SET IDENTITY_INSERT with the server's rules: explicit identity values only while it is on
// for that table, and then required; one table per session at a time; a session setting
// that no rollback undoes.

#include "tempserver.h"

#include <QTest>

using embedded::SqlError;

namespace {

const QString kSchema = QStringLiteral(
    "CREATE TABLE VoucherFiexdLabel_Lang (autoid INTEGER PRIMARY KEY AUTOINCREMENT, "
    "VT_ID INTEGER, X INTEGER, Text TEXT COLLATE CI_AS);\n"
    "CREATE TABLE OtherLabels (autoid INTEGER PRIMARY KEY AUTOINCREMENT, Text TEXT);\n"
    "CREATE TABLE Plain (id INTEGER PRIMARY KEY, Text TEXT);\n");

class Fixture : public TempServer {
public:
    Fixture()
    {
        for (const QString& database : {QStringLiteral("zkdata_001_2024"), QStringLiteral("zkdata_001_2025")})
            createDatabase(database, kSchema);
        run(QStringLiteral("zkdata_001_2024"), QStringLiteral(
            "INSERT INTO VoucherFiexdLabel_Lang VALUES (17, 30, 1, 'l17'), (18, 30, 2, 'l18'), "
            "(25, 30, 3, 'l25'), (40, 31, 4, 'other');\n"));
        run(QStringLiteral("zkdata_001_2025"), QStringLiteral(
            "INSERT INTO VoucherFiexdLabel_Lang VALUES (900, 5, 9, 'dest');\n"));
    }

    QList<QVariantList> destLabels() const
    {
        return rows(QStringLiteral("select autoid, VT_ID, X, Text from zkdata_001_2025..VoucherFiexdLabel_Lang order by autoid"));
    }
};

const QString kOn = QStringLiteral("SET IDENTITY_INSERT zkdata_001_2025..VoucherFiexdLabel_Lang ON");
const QString kOff = QStringLiteral("SET IDENTITY_INSERT zkdata_001_2025..VoucherFiexdLabel_Lang Off");
const QString kExplicit = QStringLiteral(
    "Insert Into zkdata_001_2025..VoucherFiexdLabel_lang (autoid,VT_ID,X,Text) values (950, 6, 0, 'x')");
const QString kImplicit = QStringLiteral(
    "Insert Into zkdata_001_2025..VoucherFiexdLabel_lang (VT_ID,X,Text) values (6, 0, 'x')");

} // namespace

class TestEmbeddedIdentity : public QObject {
    Q_OBJECT

private slots:
    // The fixed-label insert of the row copy, one text of three statements, with the offsets
    // it computes: positive, and negative written as "+-".
    void fixedLabelCopy_data()
    {
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QList<QVariantList>>("copied");
        QTest::newRow("above") << QStringLiteral("884")
            << QList<QVariantList>{{901LL, 12LL, 1LL, QStringLiteral("l17")}, {902LL, 12LL, 2LL, QStringLiteral("l18")},
                                   {909LL, 12LL, 3LL, QStringLiteral("l25")}};
        QTest::newRow("below") << QStringLiteral("-16")
            << QList<QVariantList>{{1LL, 12LL, 1LL, QStringLiteral("l17")}, {2LL, 12LL, 2LL, QStringLiteral("l18")},
                                   {9LL, 12LL, 3LL, QStringLiteral("l25")}};
    }
    void fixedLabelCopy()
    {
        QFETCH(QString, offset);
        QFETCH(QList<QVariantList>, copied);
        Fixture server;
        auto session = server.open();
        session->execute(QStringLiteral(
            "SET IDENTITY_INSERT zkdata_001_2025..VoucherFiexdLabel_Lang ON;"
            "Insert Into zkdata_001_2025..VoucherFiexdLabel_lang (autoid,VT_ID,X,Text) select autoid+")
            + offset + QStringLiteral(",'12',X,Text from zkdata_001_2024..VoucherFiexdLabel_lang Where VT_ID='30';"
            "SET IDENTITY_INSERT zkdata_001_2025..VoucherFiexdLabel_Lang Off"));
        QList<QVariantList> expected = copied;
        expected.append({900LL, 5LL, 9LL, QStringLiteral("dest")});
        std::sort(expected.begin(), expected.end(),
                  [](const QVariantList& a, const QVariantList& b) { return a[0].toLongLong() < b[0].toLongLong(); });
        QCOMPARE(server.destLabels(), expected);
        // Off again: the next insert may not name the identity column.
        QCOMPARE(refusal(*session, kExplicit).number(), 544);
    }

    void explicitValuesOnlyWhileOn_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("off, explicit") << false << kExplicit << 544
            << QStringLiteral("Cannot insert explicit value for identity column in table 'VoucherFiexdLabel_Lang' when IDENTITY_INSERT is set to OFF.");
        QTest::newRow("off, implicit") << false << kImplicit << 0 << QString();
        QTest::newRow("on, explicit") << true << kExplicit << 0 << QString();
        QTest::newRow("on, implicit") << true << kImplicit << 545
            << QStringLiteral("Explicit value must be specified for identity column in table 'VoucherFiexdLabel_Lang' either when "
                              "IDENTITY_INSERT is set to ON or when a replication user is inserting into a NOT FOR REPLICATION identity column.");
        QTest::newRow("on, no column list") << true
            << QStringLiteral("Insert Into zkdata_001_2025..VoucherFiexdLabel_Lang values (951, 1, 1, 'y')") << 8101
            << QStringLiteral("An explicit value for the identity column in table 'VoucherFiexdLabel_Lang' can only be specified when a column list is used and IDENTITY_INSERT is ON.");
        QTest::newRow("on, column in other case") << true
            << QStringLiteral("Insert Into zkdata_001_2025..voucherfiexdlabel_lang ([AUTOID],VT_ID) values (952, 1)") << 0 << QString();
    }
    void explicitValuesOnlyWhileOn()
    {
        QFETCH(bool, on);
        QFETCH(QString, insert);
        QFETCH(int, number);
        QFETCH(QString, message);
        Fixture server;
        auto session = server.open();
        if (on)
            session->execute(kOn);
        const auto before = server.destLabels();
        if (number == 0) {
            session->execute(insert);
            QCOMPARE(server.destLabels().size(), before.size() + 1);
            return;
        }
        const SqlError error = refusal(*session, insert);
        QCOMPARE(error.message(), message);
        QCOMPARE(error.number(), number);
        QCOMPARE(server.destLabels(), before);
    }

    void oneTableAtATime()
    {
        Fixture server;
        auto session = server.open(QStringLiteral("zkdata_001_2025"));
        session->execute(kOn);
        session->execute(kOn); // on again for the same table, in another spelling of its name
        session->execute(QStringLiteral("SET IDENTITY_INSERT dbo.voucherfiexdlabel_lang ON"));
        const SqlError error = refusal(*session, QStringLiteral("SET IDENTITY_INSERT OtherLabels ON"));
        QCOMPARE(error.number(), 8107);
        QCOMPARE(error.message(), QStringLiteral("IDENTITY_INSERT is already ON for table 'zkdata_001_2025.dbo.VoucherFiexdLabel_Lang'. "
                                                 "Cannot perform SET operation for table 'OtherLabels'."));
        // The same table of another database is another table.
        QCOMPARE(refusal(*session, QStringLiteral("SET IDENTITY_INSERT zkdata_001_2024..VoucherFiexdLabel_Lang ON")).number(), 8107);
        session->execute(QStringLiteral("SET IDENTITY_INSERT OtherLabels OFF")); // not on: nothing to do
        session->execute(kOff);
        session->execute(QStringLiteral("SET IDENTITY_INSERT OtherLabels ON;Insert Into OtherLabels(autoid,Text) values (5,'x')"));
        QCOMPARE(server.rows(QStringLiteral("select autoid from OtherLabels"), QStringLiteral("zkdata_001_2025")),
                 QList<QVariantList>{{5LL}});
    }

    void tablesItCannotBeSetFor_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("no identity") << QStringLiteral("SET IDENTITY_INSERT zkdata_001_2025..Plain ON") << 8106
            << QStringLiteral("Table 'zkdata_001_2025..Plain' does not have the identity property. Cannot perform SET operation.");
        QTest::newRow("no table") << QStringLiteral("SET IDENTITY_INSERT zkdata_001_2025..Nothing ON") << 208
            << QStringLiteral("Invalid object name 'zkdata_001_2025..Nothing'.");
        QTest::newRow("no database") << QStringLiteral("SET IDENTITY_INSERT zkdata_009_2025..Plain ON") << 911
            << QStringLiteral("Database 'zkdata_009_2025' does not exist. Make sure that the name is entered correctly.");
        QTest::newRow("neither on nor off") << QStringLiteral("SET IDENTITY_INSERT zkdata_001_2025..VoucherFiexdLabel_Lang maybe") << 102
            << QStringLiteral("Incorrect syntax near 'maybe'.");
    }
    void tablesItCannotBeSetFor()
    {
        QFETCH(QString, sql);
        QFETCH(int, number);
        QFETCH(QString, message);
        Fixture server;
        auto session = server.open();
        const SqlError error = refusal(*session, sql);
        QCOMPARE(error.message(), message);
        QCOMPARE(error.number(), number);
        QCOMPARE(refusal(*session, kExplicit).number(), 544); // and nothing was switched on
    }

    // The setting belongs to the session: a rollback keeps it, another session never sees it.
    void settingSurvivesRollbackAndStaysInItsSession()
    {
        Fixture server;
        auto session = server.open();
        session->beginTransaction();
        session->execute(kOn);
        session->rollbackTransaction();
        session->execute(kExplicit);
        QCOMPARE(server.destLabels().last().value(0), QVariant(950LL));

        auto other = server.open();
        QCOMPARE(refusal(*other, kExplicit).number(), 544);
        other->execute(kImplicit); // the identity goes on after the highest value given
        QCOMPARE(server.destLabels().last().value(0), QVariant(951LL));
    }

    void identityColumnIsNotUpdated()
    {
        Fixture server;
        auto session = server.open();
        const SqlError error = refusal(*session, QStringLiteral(
            "Update zkdata_001_2025..VoucherFiexdLabel_Lang set X = 1, autoid = autoid + 1"));
        QCOMPARE(error.number(), 8102);
        QCOMPARE(error.message(), QStringLiteral("Cannot update identity column 'autoid'."));
        session->execute(QStringLiteral("Update zkdata_001_2025..VoucherFiexdLabel_Lang set X = 7"));
        QCOMPARE(server.destLabels().first().value(2), QVariant(7LL));
    }
};

QTEST_GUILESS_MAIN(TestEmbeddedIdentity)
#include "tst_embeddedidentity.moc"
