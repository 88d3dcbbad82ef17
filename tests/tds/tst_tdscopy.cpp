// Whole copies over the real client stack: the tool's connection through Qt's ODBC driver and
// FreeTDS to the TDS stand-in, which runs every statement on an embedded server folder.

#include "copydriver.h"
#include "module1.h"
#include "recordingmessagebox.h"
#include "serverfixture.h"
#include "systemconnection.h"
#include "tdsstandin.h"
#include "templatekind.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

const QString kSource = QStringLiteral("zkdata_001_2024");
const QString kDest = QStringLiteral("zkdata_001_2025");
const QString kName = QStringLiteral("网络模版");
const QString kSuccess = QStringLiteral("复制成功，请登陆软件进行检查。");
const QString kFailed = QStringLiteral("复制失败，目的账套保持原样，没有任何改动。");

// A source and a destination template of the kind (and one of the other kind in the
// destination), served over TDS, with the copy's inputs in the shared state.
struct TdsCopy {
    explicit TdsCopy(bool print) : print(print), standIn(server.folder())
    {
        server.createAccountYear(kSource);
        server.createAccountYear(kDest);
        server.addTemplate(kSource, templateWith(30, kName, print, {17, 18, 25}, 5));
        server.addTemplate(kDest, templateWith(12, kName, print, {5, 6}, 3));
        server.addTemplate(kDest, templateWith(13, kName, !print, {7}, 2));
        m.strSourceDb = kSource;
        m.strDestDb = kDest;
        m.strTemplateName = kName;
        m.strTemplateGroup = print ? printKindLabel() : displayKindLabel();
    }

    bool connect()
    {
        if (!standIn.start())
            return false;
        m.strServer = standIn.dataSource();
        m.strSaPassword = ServerFixture::saPassword();
        OpenSystemConnection(m);
        return m.isConnected();
    }

    QList<QList<QVariantList>> destination() const
    {
        return otherTemplatesRows(server, kDest, print, QStringLiteral("-1"));
    }

    bool print;
    ServerFixture server;
    TdsStandIn standIn;
    Module1 m;
    RecordingMessageBox box;
};

} // namespace

class TestTdsCopy : public QObject {
    Q_OBJECT

private slots:
    void copies_data();
    void copies();
    void refusedMidBatchRollsBack_data();
    void refusedMidBatchRollsBack();
    void connectionClosedMidBatch_data();
    void connectionClosedMidBatch();
};

void TestTdsCopy::copies_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("display") << false;
    QTest::newRow("print") << true;
}

void TestTdsCopy::copies()
{
    QFETCH(bool, print);
    TdsCopy run(print);
    const TemplateRows source = templateRows(run.server, kSource, print, QStringLiteral("30"));
    const TemplateRows otherKind = templateRows(run.server, kDest, !print, QStringLiteral("13"));
    QVERIFY(run.connect());

    CopyTemplate(run.m, run.box);

    QCOMPARE(run.box.texts(), QStringList{kSuccess});
    QCOMPARE(run.m.strDestVtId, QStringLiteral("12"));
    // The destination's next label identity is 8 (after the other kind's 7); the source's
    // lowest 17.
    verifyCopied(source, templateRows(run.server, kDest, print, QStringLiteral("12")),
                 QStringLiteral("12"), 8 - 17);
    const TemplateRows otherKindAfter = templateRows(run.server, kDest, !print, QStringLiteral("13"));
    QCOMPARE(otherKindAfter.header.rows, otherKind.header.rows);
    QCOMPARE(otherKindAfter.items.rows, otherKind.items.rows);
    QCOMPARE(otherKindAfter.labels.rows, otherKind.labels.rows);
    QCOMPARE(scratchTables(run.server), QStringList());

    // The copy ran in one server transaction, under the scratch tables' lock, as SQL batches.
    QCOMPARE(run.standIn.transactionsCommitted(), 1);
    bool lockSent = false;
    for (const QString& batch : run.standIn.batches())
        lockSent = lockSent || batch.contains(QLatin1String("sp_getapplock"));
    QVERIFY(lockSent);
    QCOMPARE(run.standIn.refusedRpcCount(), 0);
}

void TestTdsCopy::refusedMidBatchRollsBack_data()
{
    copies_data();
}

void TestTdsCopy::refusedMidBatchRollsBack()
{
    QFETCH(bool, print);
    TdsCopy run(print);
    const auto before = run.destination();
    QVERIFY(run.connect());
    // The header rows go in after the destination's rows were deleted and the items copied.
    run.standIn.refuseBatchContaining(QStringLiteral("Insert Into ") + kDest + QStringLiteral("..VoucherTemplates_base"));

    CopyTemplate(run.m, run.box);

    QCOMPARE(run.box.shown().size(), 1);
    QVERIFY2(run.box.texts().first().startsWith(kFailed), qPrintable(run.box.texts().first()));
    QCOMPARE(run.standIn.transactionsCommitted(), 0);
    QVERIFY(run.standIn.transactionsRolledBack() >= 1);
    QCOMPARE(run.destination(), before);
    QCOMPARE(scratchTables(run.server), QStringList());

    // The connection is still good: the next copy goes through.
    run.box.clear();
    CopyTemplate(run.m, run.box);
    QCOMPARE(run.box.texts(), QStringList{kSuccess});
    QCOMPARE(run.standIn.refusedRpcCount(), 0);
}

void TestTdsCopy::connectionClosedMidBatch_data()
{
    copies_data();
}

void TestTdsCopy::connectionClosedMidBatch()
{
    QFETCH(bool, print);
    TdsCopy run(print);
    const auto before = run.destination();
    QVERIFY(run.connect());
    run.standIn.closeConnectionOnBatchContaining(QStringLiteral("Insert Into ") + kDest + QStringLiteral("..VoucherTemplates_lang"));

    QElapsedTimer clock;
    clock.start();
    CopyTemplate(run.m, run.box);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(run.box.shown().size(), 1);
    QVERIFY2(run.box.texts().first().startsWith(kFailed), qPrintable(run.box.texts().first()));
    QVERIFY(!run.box.texts().first().contains(ServerFixture::saPassword()));
    // Once the server has ended the session, its transaction is gone and nothing of it stays.
    run.standIn.closeAllConnections();
    QCOMPARE(run.standIn.transactionsCommitted(), 0);
    QCOMPARE(run.destination(), before);
    QCOMPARE(scratchTables(run.server), QStringList());
}

QTEST_GUILESS_MAIN(TestTdsCopy)
#include "tst_tdscopy.moc"
