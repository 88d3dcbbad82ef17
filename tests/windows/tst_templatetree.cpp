// The template tree after start, and what a click on each node stores and opens.

#include "frmabout.h"
#include "frmfzcx.h"
#include "frmtree.h"
#include "messagebox.h"
#include "module1.h"
#include "serverfixture.h"
#include "systemconnection.h"
#include "toolappearance.h"
#include "windowstest.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

class TestTemplateTree : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void afterStart();
    void geometryOffered();
    void clickOnEveryNode_data();
    void clickOnEveryNode();
    void withoutConnectionTheMessageShowsOnceAndNoDialog_data();
    void withoutConnectionTheMessageShowsOnceAndNoDialog();
    void sameNodeTwiceOpensAFreshDialogEachTime();

private:
    void connectServer();

    std::unique_ptr<ServerFixture> server;
    std::unique_ptr<Module1> m;
    std::unique_ptr<MessageBox> messages;
    std::unique_ptr<frmtree> window;
    QTreeWidget* tree = nullptr;
};

void TestTemplateTree::init()
{
    m = std::make_unique<Module1>();
    messages = std::make_unique<MessageBox>();
    messages->setTestMode(true);
    window = std::make_unique<frmtree>(*m, *messages);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    tree = child<QTreeWidget>(window.get(), "tvmywork");
    QVERIFY(tree);
}

void TestTemplateTree::cleanup()
{
    window.reset();
    messages.reset();
    m.reset();
    server.reset();
}

void TestTemplateTree::connectServer()
{
    server = std::make_unique<ServerFixture>(QList<serverbuilder::AccountSet>{
        {QStringLiteral("001"), QStringLiteral("甲"), {qlonglong(2024)}}});
    m->strServer = server->serverName();
    m->strSaPassword = ServerFixture::saPassword();
}

void TestTemplateTree::afterStart()
{
    QCOMPARE(tree->topLevelItemCount(), 4);
    const QStringList topKeys = {QStringLiteral("SM"), QStringLiteral("djmb"),
                                 QStringLiteral("djdymb"), QStringLiteral("djzdymb")};
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        QCOMPARE(top->data(0, Qt::UserRole).toString(), topKeys.at(i));
        QVERIFY(!top->isExpanded());
    }
    QCOMPARE(tree->topLevelItem(2)->childCount(), 0); // 单据打印模版 has no children

    // The six modules in order, each with its documents.
    QTreeWidgetItem* modules = tree->topLevelItem(1);
    const QStringList moduleKeys = {QStringLiteral("cggl"), QStringLiteral("xsgl"),
                                    QStringLiteral("kcgl"), QStringLiteral("yfkgl"),
                                    QStringLiteral("yskgl"), QStringLiteral("chhs")};
    const QList<int> documents = {6, 5, 8, 3, 3, 2};
    QCOMPARE(modules->childCount(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(modules->child(i)->data(0, Qt::UserRole).toString(), moduleKeys.at(i));
        QCOMPARE(modules->child(i)->childCount(), documents.at(i));
    }

    // 40 distinct keys; every node wears the node image, which is not the window icon, and the
    // selected node wears the same one.
    const QImage nodeImage = treeNodeIcon().pixmap(16, 16).toImage();
    QVERIFY(nodeImage != toolWindowIcon().pixmap(16, 16).toImage());
    QSet<QString> keys;
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++count) {
        keys.insert((*it)->data(0, Qt::UserRole).toString());
        const QIcon icon = (*it)->icon(0);
        QCOMPARE(icon.pixmap(16, 16).toImage(), nodeImage);
        QCOMPARE(icon.pixmap(16, 16, QIcon::Selected).toImage(), nodeImage);
    }
    QCOMPARE(count, 40);
    QCOMPARE(keys.size(), 40);
    QVERIFY(tree->focusPolicy() != Qt::NoFocus);
    QVERIFY(messages->shown().isEmpty());
}

void TestTemplateTree::geometryOffered()
{
    QCOMPARE(window->size(), QSize(1017, 659));
    QCOMPARE(tree->geometry(), QRect(0, 88, 177, 569));
    const TreeGeometry geometry = window->treeGeometry();
    QCOMPARE(geometry.treeWidthTwips, 2655);
    QCOMPARE(geometry.treeTopTwips, 1320);
    QCOMPARE(geometry.windowWidthTwips, 15255);
}

namespace {

enum class Opens { Nothing, CopyDialog, AboutBox };

} // namespace
Q_DECLARE_METATYPE(Opens)

void TestTemplateTree::clickOnEveryNode_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parentKey");
    QTest::addColumn<QString>("name");  // stored in strTemplateName
    QTest::addColumn<QString>("group"); // stored in strTemplateGroup
    QTest::addColumn<Opens>("opens");
    QTest::addColumn<QString>("prompt");

    const QString untouchedName = QStringLiteral("<name before>");
    const QString untouchedGroup = QStringLiteral("<group before>");
    auto heading = [&](const char* key, const char16_t* text, const char* parent) {
        QTest::newRow(key) << QString::fromLatin1(key) << QString::fromUtf16(text)
                           << QString::fromLatin1(parent) << untouchedName << untouchedGroup
                           << Opens::Nothing << QString();
    };
    auto document = [&](const char* key, const char16_t* text, const char* parent,
                        const char16_t* name, const char16_t* group) {
        QTest::newRow(key) << QString::fromLatin1(key) << QString::fromUtf16(text)
                           << QString::fromLatin1(parent) << QString::fromUtf16(name)
                           << QString::fromUtf16(group) << Opens::CopyDialog << QString();
    };
    auto same = [&](const char* key, const char16_t* text, const char* parent,
                    const char16_t* group) { document(key, text, parent, text, group); };

    heading("SM", u"关于", "");
    QTest::newRow("gy") << QStringLiteral("gy") << QStringLiteral("关于本工具")
                        << QStringLiteral("SM") << untouchedName << untouchedGroup
                        << Opens::AboutBox << QString();
    heading("djmb", u"单据显示模版", "");
    heading("cggl", u"采购管理", "djmb");
    same("cgqgd", u"采购请购单显示模版", "cggl", u"采购管理");
    same("cgdd", u"采购订单显示模版", "cggl", u"采购管理");
    document("cgdhd", u"采购到货单显示模版", "cggl", u"到货单显示模版", u"采购管理");
    same("cgzyfp", u"采购专用发票显示模版", "cggl", u"采购管理");
    same("cgptfp", u"采购普通发票显示模版", "cggl", u"采购管理");
    same("cgdggzqrd", u"采购代管挂账确认单显示模版", "cggl", u"采购管理");
    heading("xsgl", u"销售管理", "djmb");
    same("xsdd", u"销售订单显示模版", "xsgl", u"销售管理");
    document("xsfhd", u"销售发货单显示模版", "xsgl", u"发货单显示模版", u"销售管理");
    document("xsthd", u"销售退货单显示模版", "xsgl", u"退货单显示模版", u"销售管理");
    same("xsptfp", u"销售普通发票显示模版", "xsgl", u"销售管理");
    same("xszyfp", u"销售专用发票显示模版", "xsgl", u"销售管理");
    heading("kcgl", u"库存管理", "djmb");
    same("cgrkd", u"采购入库单显示模版", "kcgl", u"库存管理");
    same("qtrkd", u"其他入库单显示模版", "kcgl", u"库存管理");
    same("ccprkd", u"产成品入库单显示模版", "kcgl", u"库存管理");
    same("clckd", u"材料出库单显示模版", "kcgl", u"库存管理");
    same("xsckd", u"销售出库单显示模版", "kcgl", u"库存管理");
    same("qtckd", u"其他出库单显示模版", "kcgl", u"库存管理");
    same("dbd", u"调拨单显示模版", "kcgl", u"库存管理");
    same("xelld", u"限额领料单显示模版", "kcgl", u"库存管理");
    heading("yfkgl", u"应付款管理", "djmb");
    same("yfd", u"应付单显示模版", "yfkgl", u"应付款管理");
    same("yffkd", u"应付付款单显示模版", "yfkgl", u"应付款管理");
    same("yfskd", u"应付收款单显示模版", "yfkgl", u"应付款管理");
    heading("yskgl", u"应收款管理", "djmb");
    same("ysd", u"应收单显示模版", "yskgl", u"应收款管理");
    same("ysfkd", u"应收付款单显示模版", "yskgl", u"应收款管理");
    same("ysskd", u"应收收款单显示模版", "yskgl", u"应收款管理");
    heading("chhs", u"存货核算", "djmb");
    same("rktzd", u"入库调整单显示模版", "chhs", u"存货核算");
    same("cktzd", u"出库调整单显示模版", "chhs", u"存货核算");
    heading("djdymb", u"单据打印模版", "");
    heading("djzdymb", u"单据自定义模版", "");
    QTest::newRow("xsmb") << QStringLiteral("xsmb") << QStringLiteral("显示模版")
                          << QStringLiteral("djzdymb") << QString()
                          << QStringLiteral("显示模版名称：") << Opens::CopyDialog
                          << QStringLiteral("请输入要从源账套复制的显示单据模版名称");
    QTest::newRow("dymb") << QStringLiteral("dymb") << QStringLiteral("打印模版")
                          << QStringLiteral("djzdymb") << QString()
                          << QStringLiteral("打印模版名称：") << Opens::CopyDialog
                          << QStringLiteral("请输入要从源账套复制的打印单据模版名称");
}

void TestTemplateTree::clickOnEveryNode()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, parentKey);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(Opens, opens);
    QFETCH(QString, prompt);

    QTreeWidgetItem* item = findNode(tree, key);
    QVERIFY(item);
    QCOMPARE(item->text(0), text);
    QCOMPARE(item->parent() ? item->parent()->data(0, Qt::UserRole).toString() : QString(),
             parentKey);

    connectServer();
    // A choice made earlier, which a heading or gy must leave alone.
    m->strTemplateName = QStringLiteral("<name before>");
    m->strTemplateGroup = QStringLiteral("<group before>");

    QString nameAtLoad, groupAtLoad, label5, label6;
    bool nameBoxShown = false;
    ModalDriver driver([&](QWidget* modal) {
        nameAtLoad = m->strTemplateName;
        groupAtLoad = m->strTemplateGroup;
        if (auto* dialog = qobject_cast<frmfzcx*>(modal)) {
            label5 = child<QLabel>(dialog, "Label5")->text();
            label6 = child<QLabel>(dialog, "Label6")->text();
            nameBoxShown = !child<QLineEdit>(dialog, "Text1")->isHidden()
                && !child<QLabel>(dialog, "Label6")->isHidden();
        }
    });
    QVERIFY(clickNode(tree, key));

    QCOMPARE(m->strTemplateName, name);
    QCOMPARE(m->strTemplateGroup, group);
    switch (opens) {
    case Opens::Nothing:
        QTest::qWait(30);
        QCOMPARE(driver.seen(), 0);
        QVERIFY(!m->cnSystem); // no connection tried
        break;
    case Opens::AboutBox:
        QCOMPARE(driver.seen(), 1);
        QVERIFY(driver.className() == QLatin1String("frmAbout"));
        QVERIFY(!m->cnSystem);
        break;
    case Opens::CopyDialog:
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(driver.className(), QStringLiteral("frmfzcx"));
        QCOMPARE(nameAtLoad, name);
        QCOMPARE(groupAtLoad, group);
        QCOMPARE(label5, group + QStringLiteral("：") + name);
        QCOMPARE(nameBoxShown, !prompt.isEmpty());
        if (!prompt.isEmpty())
            QCOMPARE(label6, prompt);
        break;
    }
    QVERIFY(messages->shown().isEmpty());
}

void TestTemplateTree::withoutConnectionTheMessageShowsOnceAndNoDialog_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("document") << QStringLiteral("cgqgd");
    QTest::newRow("custom display") << QStringLiteral("xsmb");
    QTest::newRow("custom print") << QStringLiteral("dymb");
}

void TestTemplateTree::withoutConnectionTheMessageShowsOnceAndNoDialog()
{
    QFETCH(QString, key);
    ModalDriver driver;
    QVERIFY(clickNode(tree, key));
    QTest::qWait(30);
    QCOMPARE(driver.seen(), 0);
    QCOMPARE(messages->texts(), QStringList{connectionFailureMessage()});
    QCOMPARE(messages->shown().first().title, QStringLiteral("Ferrowyn"));
}

void TestTemplateTree::sameNodeTwiceOpensAFreshDialogEachTime()
{
    connectServer();
    for (int i = 0; i < 2; ++i) {
        QString typedBefore = QStringLiteral("unset");
        ModalDriver driver([&](QWidget* modal) {
            auto* name = child<QLineEdit>(modal, "Text1");
            typedBefore = name->text();
            QTest::keyClicks(name, QStringLiteral("left behind"));
        });
        QVERIFY(clickNode(tree, QStringLiteral("xsmb")));
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(typedBefore, QString());
    }
}

QTEST_MAIN(TestTemplateTree)
#include "tst_templatetree.moc"
