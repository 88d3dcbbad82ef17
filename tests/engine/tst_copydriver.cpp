// Whole copies on small server folders: the destination identifier, the label offset, the
// messages, and every copied column of every row compared with the source.

#include "connection.h"
#include "copydriver.h"
#include "embeddedserver.h"
#include "module1.h"
#include "recordingmessagebox.h"
#include "serverfixture.h"
#include "templatekind.h"

#include <QTest>

using serverbuilder::Template;

namespace {

const QString kSource = QStringLiteral("zkdata_001_2024");
const QString kDest = QStringLiteral("zkdata_002_2025");
const QString kName = QStringLiteral("测试模版");
const QString kSuccess = QStringLiteral("复制成功，请登陆软件进行检查。");

struct CopyRun {
    std::unique_ptr<ServerFixture> server;
    Module1 m;
    RecordingMessageBox box;

    explicit CopyRun(bool print)
    {
        server = std::make_unique<ServerFixture>();
        server->createAccountYear(kSource);
        server->createAccountYear(kDest);
        m.strSourceDb = kSource;
        m.strDestDb = kDest;
        m.strTemplateName = kName;
        m.strTemplateGroup = print ? printKindLabel() : displayKindLabel();
    }
    void connect() { server->connect(m); }
    void copy() { CopyTemplate(m, box); }
};

} // namespace

class TestCopyDriver : public QObject {
    Q_OBJECT

private slots:
    void copies_data()
    {
        QTest::addColumn<bool>("print");
        QTest::addColumn<int>("destOwnId");     // 0: the destination lacks the template
        QTest::addColumn<int>("sourceId");
        QTest::addColumn<bool>("sourceIdTakenInDest");
        QTest::addColumn<qlonglong>("destHighestAutoId"); // 0: no fixed label in the destination
        QTest::addColumn<QList<qlonglong>>("sourceLabels");
        QTest::addColumn<QString>("expectedDestId");
        QTest::addColumn<QString>("expectedOffset");

        const QList<qlonglong> labels{17, 18, 25};
        QTest::newRow("replaces the destination's template") << false << 12 << 30 << false << 900LL << labels << "12" << "884";
        QTest::newRow("print template") << true << 12 << 30 << false << 900LL << labels << "12" << "884";
        QTest::newRow("source identifier free in the destination") << false << 0 << 30 << false << 900LL << labels << "30" << "884";
        QTest::newRow("source identifier taken by the other kind") << false << 0 << 30 << true << 900LL << labels << "42" << "884";
        QTest::newRow("print, identifier taken") << true << 0 << 30 << true << 900LL << labels << "42" << "884";
        QTest::newRow("negative offset") << false << 12 << 30 << false << 10LL << QList<qlonglong>{500, 501, 510} << "12" << "-489";
        QTest::newRow("destination without fixed labels") << false << 12 << 30 << false << 0LL << labels << "12" << "-17";
        QTest::newRow("source without fixed labels") << false << 12 << 30 << false << 900LL << QList<qlonglong>{} << "12" << "901";
        QTest::newRow("same identifier on both sides") << false << 30 << 30 << false << 900LL << labels << "30" << "884";
    }

    void copies()
    {
        QFETCH(bool, print);
        QFETCH(int, destOwnId);
        QFETCH(int, sourceId);
        QFETCH(bool, sourceIdTakenInDest);
        QFETCH(qlonglong, destHighestAutoId);
        QFETCH(QList<qlonglong>, sourceLabels);
        QFETCH(QString, expectedDestId);
        QFETCH(QString, expectedOffset);

        CopyRun run(print);
        ServerFixture& server = *run.server;
        server.addTemplate(kSource, templateWith(sourceId, kName, print, sourceLabels, 6));
        server.addTemplate(kSource, templateWith(sourceId + 1, QStringLiteral("源账套的另一个"), print, {40}));
        // The destination's highest identifier is 41, held by a template that must stay as it is.
        QList<qlonglong> otherLabels;
        if (destHighestAutoId > 0)
            otherLabels.append(destHighestAutoId);
        server.addTemplate(kDest, templateWith(41, QStringLiteral("目的账套的另一个"), print, otherLabels));
        if (destOwnId > 0) {
            QList<qlonglong> ownLabels;
            if (destHighestAutoId > 6)
                ownLabels = {5, 6};
            server.addTemplate(kDest, templateWith(destOwnId, kName, print, ownLabels, 2));
        }
        if (sourceIdTakenInDest)
            server.addTemplate(kDest, templateWith(sourceId, kName, !print, {}));

        const QString destId = expectedDestId;
        const auto othersBefore = otherTemplatesRows(server, kDest, print, destId);
        const TemplateRows source = templateRows(server, kSource, print, QString::number(sourceId));
        const TemplateRows sourceOtherKind = templateRows(server, kDest, !print, QString::number(sourceId));

        run.connect();
        run.copy();

        QStringList expectedMessages;
        if (destOwnId == 0)
            expectedMessages << QStringLiteral("目的账套无名称为测试模版的模版。");
        expectedMessages << kSuccess;
        QCOMPARE(run.box.texts(), expectedMessages);
        QCOMPARE(run.box.shown().last().title, QStringLiteral("Ferrowyn"));
        if (destOwnId == 0)
            QCOMPARE(run.box.shown().first().title, QStringLiteral("提示"));

        QCOMPARE(run.m.strDestVtId, expectedDestId);
        QCOMPARE(run.m.strSourceVtId, QString::number(sourceId));
        QCOMPARE(run.m.strLabelAutoId, expectedOffset);

        verifyCopied(source, templateRows(server, kDest, print, destId), destId, expectedOffset.toLongLong());
        QCOMPARE(otherTemplatesRows(server, kDest, print, destId), othersBefore);
        // The other kind's item tables keep a template that shares the source's identifier.
        const TemplateRows otherKindAfter = templateRows(server, kDest, !print, QString::number(sourceId));
        QCOMPARE(otherKindAfter.items.rows, sourceOtherKind.items.rows);
        QCOMPARE(otherKindAfter.itemLang.rows, sourceOtherKind.itemLang.rows);
        QCOMPARE(scratchTables(server), QStringList());
        // A copied template is found by name afterwards.
        QCOMPARE(server.rows(kDest, QStringLiteral("select vt_id from VoucherTemplates where vt_name = '测试模版' and vt_templatemode = %1")
                                        .arg(print ? 1 : 0)),
                 QList<QVariantList>{{QVariant(destId.toLongLong())}});
    }

    void sourceLacksTemplate_data()
    {
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("destHasIt");
        QTest::newRow("display") << false << true;
        QTest::newRow("print: still says display") << true << true;
        QTest::newRow("neither has it: both messages") << false << false;
    }

    void sourceLacksTemplate()
    {
        QFETCH(bool, print);
        QFETCH(bool, destHasIt);
        CopyRun run(print);
        if (destHasIt)
            run.server->addTemplate(kDest, templateWith(12, kName, print, {3}));
        // The source holds the name only as the other kind.
        run.server->addTemplate(kSource, templateWith(30, kName, !print, {4}));
        const auto destBefore = otherTemplatesRows(*run.server, kDest, print, QStringLiteral("-1"));
        const auto sourceBefore = otherTemplatesRows(*run.server, kSource, !print, QStringLiteral("-1"));
        run.connect();
        run.m.strTemplateName = QStringLiteral(" 测试模版 ");
        run.copy();
        QStringList expected;
        if (!destHasIt)
            expected << QStringLiteral("目的账套无名称为测试模版的模版。");
        expected << QStringLiteral("源账套无名称为测试模版的显示模版，复制不成功。");
        QCOMPARE(run.box.texts(), expected);
        QCOMPARE(run.m.strSourceVtId, QString());
        QCOMPARE(otherTemplatesRows(*run.server, kDest, print, QStringLiteral("-1")), destBefore);
        QCOMPARE(otherTemplatesRows(*run.server, kSource, !print, QStringLiteral("-1")), sourceBefore);
    }

    // A source without item language rows leaves the destination without them, its former
    // rows there removed all the same.
    void sourceWithoutItemLanguageRows()
    {
        CopyRun run(false);
        Template source = templateWith(30, kName, false, {17});
        source.itemLangCount = 0;
        run.server->addTemplate(kSource, source);
        run.server->addTemplate(kDest, templateWith(12, kName, false, {5}, 3));
        run.connect();
        run.copy();
        QCOMPARE(run.box.texts(), QStringList{kSuccess});
        const TemplateRows dest = templateRows(*run.server, kDest, false, QStringLiteral("12"));
        QVERIFY(dest.itemLang.rows.isEmpty());
        QCOMPARE(dest.items.rows.size(), 4);
    }

    // Columns outside the copy's lists: the destination's take their default, the source's
    // go no further than the scratch table.
    void columnsOutsideTheLists()
    {
        CopyRun run(false);
        run.server->addTemplate(kSource, templateWith(30, kName, false, {17}));
        run.server->runSql(kSource, QStringLiteral("ALTER TABLE VoucherItems_base ADD COLUMN onlyInSource TEXT DEFAULT 'src';"));
        run.server->runSql(kDest, QStringLiteral("ALTER TABLE VoucherItems_base ADD COLUMN extra TEXT DEFAULT 'dflt';"));
        run.connect();
        run.copy();
        QCOMPARE(run.box.texts().last(), kSuccess);
        const QList<QVariantList> extras = run.server->rows(kDest, QStringLiteral("select extra from VoucherItems_base where VT_ID = 30"));
        QCOMPARE(extras.size(), 4);
        for (const QVariantList& row : extras)
            QCOMPARE(row.first().toString(), QStringLiteral("dflt"));
    }

    void unsafeDatabaseName_data()
    {
        QTest::addColumn<QString>("sourceDb");
        QTest::addColumn<QString>("destDb");
        QTest::newRow("statement in the destination") << kSource << QStringLiteral("zkdata_002_2025..x;drop table y--");
        QTest::newRow("blank inside the source") << QStringLiteral("zkdata 001") << kDest;
        QTest::newRow("empty") << QString() << kDest;
    }

    void unsafeDatabaseName()
    {
        QFETCH(QString, sourceDb);
        QFETCH(QString, destDb);
        CopyRun run(false);
        run.connect();
        run.m.strSourceDb = sourceDb;
        run.m.strDestDb = destDb;
        run.copy();
        QCOMPARE(run.box.shown().size(), 1);
        QVERIFY(run.box.texts().first().startsWith(QStringLiteral("账套数据库名称不合法")));
        QCOMPARE(run.m.cnSystem->textsSent(), 0);
    }

    void refusedLookup()
    {
        CopyRun run(false);
        run.server->addTemplate(kDest, templateWith(12, kName, false, {5}));
        const auto before = otherTemplatesRows(*run.server, kDest, false, QStringLiteral("-1"));
        run.connect();
        run.m.strSourceDb = QStringLiteral("zkdata_009_2024");
        run.copy();
        QCOMPARE(run.box.shown().size(), 1);
        const QString text = run.box.texts().first();
        QVERIFY2(text.contains(QStringLiteral("zkdata_009_2024")) && !text.contains(kSuccess), qPrintable(text));
        QCOMPARE(otherTemplatesRows(*run.server, kDest, false, QStringLiteral("-1")), before);
    }

    // The copy sends the same texts and reads the same rows whatever the template's size: the
    // rows move inside the server.
    void trafficDoesNotGrowWithTheTemplate()
    {
        QList<QPair<int, qlonglong>> traffic;
        for (int items : {2, 400}) {
            CopyRun run(false);
            QList<qlonglong> labels;
            for (int i = 0; i < items; ++i)
                labels.append(100 + i);
            run.server->addTemplate(kSource, templateWith(30, kName, false, labels, items));
            run.server->addTemplate(kDest, templateWith(12, kName, false, {5}, 1));
            run.connect();
            run.copy();
            QCOMPARE(run.box.texts(), QStringList{kSuccess});
            traffic.append({run.m.cnSystem->textsSent(), run.m.cnSystem->rowsReceived()});
        }
        QCOMPARE(traffic.at(1), traffic.at(0));
        QVERIFY(traffic.at(0).second <= 6);
    }

    // While another client holds the server, the copy waits no longer than its lock timeout,
    // writes nothing and says another copy is running; once free, the copy goes through.
    void anotherCopyHoldsTheServer()
    {
        CopyRun run(false);
        run.server->addTemplate(kSource, templateWith(30, kName, false, {17}));
        run.server->addTemplate(kDest, templateWith(12, kName, false, {5}));
        const auto before = otherTemplatesRows(*run.server, kDest, false, QStringLiteral("-1"));
        run.connect();
        run.m.cnSystem->execute(QStringLiteral("SET LOCK_TIMEOUT 300"));

        auto other = embedded::Session::open(run.server->folder(), QStringLiteral("sa"),
                                             ServerFixture::saPassword(), QStringLiteral("zksystem"));
        other->beginTransaction();
        run.copy();
        QCOMPARE(run.box.texts(), QStringList{QStringLiteral("另一个模版复制正在进行，本次复制没有写入任何数据，请稍后再试。")});
        other->rollbackTransaction();
        QCOMPARE(otherTemplatesRows(*run.server, kDest, false, QStringLiteral("-1")), before);

        run.box.clear();
        run.copy();
        QCOMPARE(run.box.texts(), QStringList{kSuccess});
    }
};

QTEST_GUILESS_MAIN(TestCopyDriver)
#include "tst_copydriver.moc"
