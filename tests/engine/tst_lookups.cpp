// The template and fixed-label look-ups against a small account-year database.

#include "dberror.h"
#include "module1.h"
#include "recordingmessagebox.h"
#include "serverfixture.h"
#include "templatekind.h"
#include "templatelookups.h"

#include <QTest>

using serverbuilder::Template;

namespace {

const QString kDb = QStringLiteral("zkdata_001_2024");
const QString kEmptyDb = QStringLiteral("zkdata_001_2025");

Template makeTemplate(int id, const QString& name, bool print, int controlStyle,
                      const QList<qlonglong>& labels = {})
{
    Template t = templateWith(id, name, print, labels, 1);
    t.controlStyle = controlStyle;
    return t;
}

} // namespace

class TestLookups : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ServerFixture> m_server;
    Module1 m;
    RecordingMessageBox box;

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<ServerFixture>();
        m_server->createAccountYear(kDb);
        m_server->createAccountYear(kEmptyDb);
        m_server->addTemplate(kDb, makeTemplate(5, QStringLiteral("销售订单"), false, 1, {17, 18, 25}));
        m_server->addTemplate(kDb, makeTemplate(7, QStringLiteral("销售订单"), false, 3));
        m_server->addTemplate(kDb, makeTemplate(9, QStringLiteral("销售订单"), true, 1));
        m_server->addTemplate(kDb, makeTemplate(11, QStringLiteral("只有打印"), true, 1));
        m_server->addTemplate(kDb, makeTemplate(13, QStringLiteral("O'Neil 单"), false, 1, {900}));
        m_server->addTemplate(kDb, makeTemplate(15, QStringLiteral("O'Neil 单 二"), false, 1));
        m_server->addTemplate(kDb, makeTemplate(41, QStringLiteral("最高"), true, 1));
        m_server->connect(m);
    }

    void init()
    {
        box.clear();
        m.strTemplateName = QStringLiteral("任意");
    }

    void byName_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("highest control style wins") << displayKindLabel() << "销售订单" << "7";
        QTest::newRow("print kind") << printKindLabel() << "销售订单" << "9";
        QTest::newRow("only a print template of the name") << displayKindLabel() << "只有打印" << "";
        QTest::newRow("module name looks up display") << QStringLiteral("销售管理") << "销售订单" << "7";
        QTest::newRow("quote in the name, exact match only") << displayKindLabel() << "O'Neil 单" << "13";
        QTest::newRow("spaces at the ends") << displayKindLabel() << "  O'Neil 单 二 " << "15";
        QTest::newRow("no such name") << displayKindLabel() << "无此模版" << "";
    }

    void byName()
    {
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        m.strTemplateGroup = group;
        m.strFoundVtId = QStringLiteral("stale");
        FindTemplateIdByName(m, box, kDb, name);
        QCOMPARE(m.strFoundVtId, expected);
        QVERIFY(box.shown().isEmpty());
    }

    void byNameStatementText()
    {
        m.strTemplateGroup = printKindLabel();
        FindTemplateIdByName(m, box, QStringLiteral(" zkdata_001_2024 "), QStringLiteral("a'b"));
        QCOMPARE(m.strSql[3], QStringLiteral("select vt_id  from zkdata_001_2024..VoucherTemplates  where vt_name ='a''b'  and vt_templatemode='1' order by vt_controlstyle desc"));
    }

    void byId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("used by a display template") << "13" << "13";
        QTest::newRow("used only by a print template") << "11" << "11";
        QTest::newRow("free") << "12" << "";
        QTest::newRow("spaces at the ends") << " 41 " << "41";
    }

    void byId()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        m.strTemplateGroup = QStringLiteral("采购管理");
        FindTemplateIdById(m, box, kDb, id);
        QCOMPARE(m.strFoundVtId, expected);
    }

    void nextTemplateId()
    {
        NextTemplateId(m, box, kDb);
        QCOMPARE(m.strFoundVtId, QStringLiteral("42"));
        QCOMPARE(m.strSql[3], QStringLiteral("select max(VT_ID) as VT_ID  from zkdata_001_2024..VoucherTemplates"));
    }

    void labelBounds()
    {
        NextDestLabelAutoId(m, kDb);
        QCOMPARE(m.strLabelAutoId, QStringLiteral("901"));
        QCOMPARE(m.strSql[3], QStringLiteral("select max(autoid)  from zkdata_001_2024..VoucherFiexdLabel_Lang"));
        NextDestLabelAutoId(m, kEmptyDb);
        QCOMPARE(m.strLabelAutoId, QStringLiteral("0"));

        MinSourceLabelAutoId(m, kDb, QStringLiteral(" 5 "));
        QCOMPARE(m.strSourceMinAutoId, QStringLiteral("17"));
        QCOMPARE(m.strSql[3], QStringLiteral("select min(autoid)  from zkdata_001_2024..VoucherFiexdLabel_Lang where vt_id ='5'"));
        MinSourceLabelAutoId(m, kDb, QStringLiteral("7"));
        QCOMPARE(m.strSourceMinAutoId, QStringLiteral("0"));
    }

    // An empty or blank template name stops the three template look-ups before any
    // statement runs; the label look-ups do not ask.
    void emptyTemplateName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
    }

    void emptyTemplateName()
    {
        QFETCH(QString, name);
        m.strTemplateName = name;
        m.strSql[3] = QStringLiteral("before");
        const Recordset* before = m.rsWork.get();
        const int sent = m.cnSystem->textsSent();
        m.strFoundVtId = QStringLiteral("stale");
        FindTemplateIdByName(m, box, kDb, QStringLiteral("销售订单"));
        QCOMPARE(m.strFoundVtId, QString());
        FindTemplateIdById(m, box, kDb, QStringLiteral("5"));
        NextTemplateId(m, box, kDb);
        QCOMPARE(m.strFoundVtId, QString());
        QCOMPARE(box.texts(), QStringList(3, QStringLiteral("要复制的单据名称不能为空")));
        QCOMPARE(box.shown().first().title, QStringLiteral("提示"));
        QCOMPARE(m.strSql[3], QStringLiteral("before"));
        QCOMPARE(m.rsWork.get(), before);
        QCOMPARE(m.cnSystem->textsSent(), sent);

        NextDestLabelAutoId(m, kDb);
        QCOMPARE(m.strLabelAutoId, QStringLiteral("901"));
    }

    // A database that does not exist: the server's error goes to the caller, the answer
    // holds its preset.
    void refusedLookup()
    {
        m.strTemplateGroup = displayKindLabel();
        m.strFoundVtId = QStringLiteral("stale");
        try {
            FindTemplateIdByName(m, box, QStringLiteral("zkdata_999_2024"), QStringLiteral("销售订单"));
            QFAIL("no error");
        } catch (const DbError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("zkdata_999_2024")), qPrintable(error.message()));
        }
        QCOMPARE(m.strFoundVtId, QString());
    }
};

QTEST_GUILESS_MAIN(TestLookups)
#include "tst_lookups.moc"
