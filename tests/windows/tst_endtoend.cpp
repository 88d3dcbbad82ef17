// One request through the windows alone: start, connect to a server folder, choose a custom
// display template in the tree, choose the account sets and years, type its name, OK, confirm.

#include "frmmdi.h"
#include "messagebox.h"
#include "module1.h"
#include "serverfixture.h"
#include "windowstest.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void copyACustomDisplayTemplate();
};

namespace {

// Picks an entry of a closed list the way the user does: open it, then choose.
void pickFromList(QComboBox* combo, const QString& text)
{
    QTest::mouseClick(combo, Qt::LeftButton); // drops it down
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    combo->hidePopup();
}

} // namespace

void TestEndToEnd::copyACustomDisplayTemplate()
{
    ServerFixture server({{QStringLiteral("001"), QStringLiteral("甲"), {qlonglong(2024)}},
                          {QStringLiteral("002"), QStringLiteral("乙"), {qlonglong(2025)}}});
    server.createAccountYear(QStringLiteral("zkdata_001_2024"));
    server.createAccountYear(QStringLiteral("zkdata_002_2025"));
    serverbuilder::Template source;
    source.vtId = 44;
    source.name = QStringLiteral("Order layout");
    source.labels = {{5, QStringLiteral("制单人")}};
    server.addTemplate(QStringLiteral("zkdata_001_2024"), source);

    Module1 m;
    MessageBox messages;
    messages.setTestMode(true);
    TestLoginPassword login;
    QVERIFY(login.store().set(QStringLiteral("pw")));
    frmmdi window(m, messages, login.store());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Connect.
    ModalDriver connect([&](QWidget* dialog) {
        QTest::keyClicks(child<QLineEdit>(dialog, "txtserver"), server.serverName());
        QTest::keyClick(child<QLineEdit>(dialog, "txtserver"), Qt::Key_Return);
        QCoreApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), ServerFixture::saPassword());
        child<QComboBox>(dialog, "Combo1")->setCurrentIndex(0);
        QTest::keyClicks(child<QLineEdit>(dialog, "txtpwd"), QStringLiteral("pw"));
        QTest::mouseClick(child<QPushButton>(dialog, "cmd_ok"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    window.findChild<QAction*>(QStringLiteral("mnuljsz"))->trigger();
    QCOMPARE(connect.seen(), 1);
    QVERIFY(connect.wasActive());
    QCOMPARE(messages.texts(), QStringList());
    QVERIFY(m.isConnected());

    // Choose in the tree, fill the copy dialog, OK, confirm (the box answers OK).
    bool stillOpenAfterCopy = false;
    ModalDriver copy([&](QWidget* dialog) {
        pickFromList(child<QComboBox>(dialog, "comzt"), QStringLiteral("001--甲"));
        pickFromList(child<QComboBox>(dialog, "comn1"), QStringLiteral("2024"));
        pickFromList(child<QComboBox>(dialog, "comzt2"), QStringLiteral("002--乙"));
        pickFromList(child<QComboBox>(dialog, "comn2"), QStringLiteral("2025"));
        QTest::keyClicks(child<QLineEdit>(dialog, "Text1"), QStringLiteral(" Order layout "));
        QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        stillOpenAfterCopy = dialog->isVisible();
        QTest::mouseClick(child<QPushButton>(dialog, "cmdqx"), Qt::LeftButton);
    });
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("tvmywork"));
    QVERIFY(tree);
    QVERIFY(clickNode(tree, QStringLiteral("xsmb")));
    QCOMPARE(copy.seen(), 1);
    QVERIFY(copy.wasActive());
    QCOMPARE(copy.objectName(), QStringLiteral("frmfzcx"));
    QVERIFY(stillOpenAfterCopy);

    QCOMPARE(messages.texts(),
             (QStringList{QStringLiteral("确定要复制吗？"),
                          QStringLiteral("目的账套无名称为Order layout的模版。"),
                          QStringLiteral("复制成功，请登陆软件进行检查。")}));
    const auto copied = server.rows(
        QStringLiteral("zkdata_002_2025"),
        QStringLiteral("select vt_id, vt_templatemode from VoucherTemplates "
                       "where vt_name = 'Order layout'"));
    QCOMPARE(copied.size(), 1);
    QCOMPARE(copied.first().at(0).toString(), QStringLiteral("44"));
    QCOMPARE(copied.first().at(1).toString(), QStringLiteral("0"));
    verifyCopied(templateRows(server, QStringLiteral("zkdata_001_2024"), false,
                              QStringLiteral("44")),
                 templateRows(server, QStringLiteral("zkdata_002_2025"), false,
                              QStringLiteral("44")),
                 QStringLiteral("44"), -5);
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
