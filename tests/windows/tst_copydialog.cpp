// The copy dialog: its Load with and without a connection, the year drop-downs, every check of
// OK, the confirmation, the source check and the copy, and OK again.

#include "dropdowncombobox.h"
#include "frmfzcx.h"
#include "messagebox.h"
#include "module1.h"
#include "serverfixture.h"
#include "systemconnection.h"
#include "windowstest.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using Answer = MessageBoxInterface::Answer;

namespace {

const QString kDisplayGroup = QStringLiteral("显示模版名称：");
const QString kPrintGroup = QStringLiteral("打印模版名称：");
const QString kModuleGroup = QStringLiteral("采购管理");
const QString kFixedName = QStringLiteral("采购请购单显示模版");
const QString kConfirm = QStringLiteral("确定要复制吗？");
const QString kSuccess = QStringLiteral("复制成功，请登陆软件进行检查。");
const QString kSource = QStringLiteral("zkdata_001_2024");
const QString kDest = QStringLiteral("zkdata_002_2024");

} // namespace

class TestCopyDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadWithoutConnection_data();
    void loadWithoutConnection();
    void loadWithConnection_data();
    void loadWithConnection();
    void yearDropDowns_data();
    void yearDropDowns();
    void okChecks_data();
    void okChecks();
    void copyThenOkAgain();
    void fixedNameTemplateKeepsItsName();
    void sourceWithoutTheTemplate_data();
    void sourceWithoutTheTemplate();
    void refusedSourceCheckIsReported();
    void yearShownIsUsedWithAnotherAccount();
    void onlyCancelAndTheCloseBoxClose();

private:
    void openDialog(const QString& group, const QString& name);
    DropDownComboBox* list(const char* name) { return child<DropDownComboBox>(dialog.get(), name); }
    QLineEdit* nameBox() { return child<QLineEdit>(dialog.get(), "Text1"); }
    void choose(const char* listName, const QString& text);
    QStringList items(const char* listName);
    void dropDown(const char* listName);
    void chooseRequest(const QString& sourceAccount, const QString& sourceYear,
                       const QString& destAccount, const QString& destYear);
    void pressOk() { child<QPushButton>(dialog.get(), "cmdOK")->click(); }
    int templatesNamed(const QString& database, const QString& name, const QString& mode);

    std::unique_ptr<ServerFixture> server;
    std::unique_ptr<Module1> m;
    std::unique_ptr<MessageBox> messages;
    std::unique_ptr<frmfzcx> dialog;
};

void TestCopyDialog::init()
{
    // Two account sets, and a third whose number begins as the first one's does.
    server = std::make_unique<ServerFixture>(QList<serverbuilder::AccountSet>{
        {QStringLiteral("001"), QStringLiteral("甲"),
         {qlonglong(2024), qlonglong(2023), qlonglong(2023), qlonglong(9999)}},
        {QStringLiteral("002"), QStringLiteral("乙"), {qlonglong(2024)}},
        {QStringLiteral("0012"), QStringLiteral("丙"), {qlonglong(2026)}}});
    server->createAccountYear(kSource);
    server->createAccountYear(kDest);
    serverbuilder::Template display;
    display.vtId = 30;
    display.name = QStringLiteral("自定义甲");
    display.labels = {{17, QStringLiteral("制单人")}, {18, QStringLiteral("审核人")}};
    server->addTemplate(kSource, display);
    serverbuilder::Template print;
    print.vtId = 31;
    print.name = QStringLiteral("打印甲");
    print.print = true;
    server->addTemplate(kSource, print);
    serverbuilder::Template fixed;
    fixed.vtId = 5;
    fixed.name = kFixedName;
    server->addTemplate(kSource, fixed);

    m = std::make_unique<Module1>();
    m->strServer = server->serverName();
    m->strSaPassword = ServerFixture::saPassword();
    messages = std::make_unique<MessageBox>();
    messages->setTestMode(true);
}

void TestCopyDialog::cleanup()
{
    dialog.reset();
    messages.reset();
    m.reset();
    server.reset();
}

void TestCopyDialog::openDialog(const QString& group, const QString& name)
{
    m->strTemplateGroup = group;
    m->strTemplateName = name;
    dialog = std::make_unique<frmfzcx>(*m, *messages);
    QVERIFY(dialog->ensureLoaded());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
}

void TestCopyDialog::choose(const char* listName, const QString& text)
{
    DropDownComboBox* combo = list(listName);
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
}

QStringList TestCopyDialog::items(const char* listName)
{
    QStringList result;
    for (int i = 0; i < list(listName)->count(); ++i)
        result << list(listName)->itemText(i);
    return result;
}

void TestCopyDialog::dropDown(const char* listName)
{
    list(listName)->showPopup();
    list(listName)->hidePopup();
}

void TestCopyDialog::chooseRequest(const QString& sourceAccount, const QString& sourceYear,
                                   const QString& destAccount, const QString& destYear)
{
    if (!sourceAccount.isEmpty())
        choose("comzt", sourceAccount);
    if (!sourceYear.isEmpty()) {
        dropDown("comn1");
        choose("comn1", sourceYear);
    }
    if (!destAccount.isEmpty())
        choose("comzt2", destAccount);
    if (!destYear.isEmpty()) {
        dropDown("comn2");
        choose("comn2", destYear);
    }
}

int TestCopyDialog::templatesNamed(const QString& database, const QString& name,
                                   const QString& mode)
{
    return server
        ->rows(database, QStringLiteral("select vt_id from VoucherTemplates where vt_name = '")
                   + name + QStringLiteral("' and vt_templatemode = '") + mode
                   + QStringLiteral("'"))
        .size();
}

void TestCopyDialog::loadWithoutConnection_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::newRow("document") << kModuleGroup << kFixedName;
    QTest::newRow("custom display") << kDisplayGroup << QString();
    QTest::newRow("custom print") << kPrintGroup << QString();
}

void TestCopyDialog::loadWithoutConnection()
{
    QFETCH(QString, group);
    QFETCH(QString, name);
    // No connection dialog has passed its checks: no server name is stored.
    m->strServer.clear();
    m->strTemplateGroup = group;
    m->strTemplateName = name;
    frmfzcx fresh(*m, *messages);
    ModalDriver driver;
    fresh.setLabel6Caption(QStringLiteral("请输入要从源账套复制的显示单据模版名称"));
    QCOMPARE(fresh.showModal(), int(QDialog::Rejected));
    QTest::qWait(20);

    QCOMPARE(driver.seen(), 0);
    QVERIFY(!fresh.isVisible());
    QCOMPARE(messages->texts(), QStringList{connectionFailureMessage()});
    QCOMPARE(messages->shown().first().title, QStringLiteral("Ferrowyn"));
    QVERIFY(!m->isConnected());
    QCOMPARE(child<QComboBox>(&fresh, "comzt")->count(), 0);
}

void TestCopyDialog::loadWithConnection_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label5");
    QTest::addColumn<bool>("nameBoxShown");
    QTest::newRow("document") << kModuleGroup << kFixedName
                              << QStringLiteral("采购管理：采购请购单显示模版") << false;
    QTest::newRow("custom display") << kDisplayGroup << QString()
                                    << QStringLiteral("显示模版名称：：") << true;
    QTest::newRow("custom print") << kPrintGroup << QString()
                                  << QStringLiteral("打印模版名称：：") << true;
}

void TestCopyDialog::loadWithConnection()
{
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(QString, label5);
    QFETCH(bool, nameBoxShown);
    openDialog(group, name);

    QVERIFY(m->isConnected());
    QVERIFY(messages->shown().isEmpty());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("选择条件"));
    QCOMPARE(dialog->geometry(), QRect(190, 169, 430, 249));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(child<QGroupBox>(dialog.get(), "Frame1")->title(), QStringLiteral("源账套年度"));
    QCOMPARE(child<QGroupBox>(dialog.get(), "Frame2")->title(), QStringLiteral("目的账套年度"));
    QCOMPARE(child<QLabel>(dialog.get(), "Label5")->text(), label5);
    QCOMPARE(!nameBox()->isHidden(), nameBoxShown);
    QCOMPARE(!child<QLabel>(dialog.get(), "Label6")->isHidden(), nameBoxShown);
    QVERIFY(nameBox()->text().isEmpty());

    // Both account lists hold every account set in the server's order, none chosen yet.
    const QStringList accounts = {QStringLiteral("001--甲"), QStringLiteral("002--乙"),
                                  QStringLiteral("0012--丙")};
    QCOMPARE(items("comzt"), accounts);
    QCOMPARE(items("comzt2"), accounts);
    for (const char* name : {"comzt", "comzt2", "comn1", "comn2"}) {
        QCOMPARE(list(name)->currentIndex(), -1);
        QVERIFY(!list(name)->isEditable());
    }
    QVERIFY(items("comn1").isEmpty());

    // The focus starts on the source year and Tab walks the given order.
    QCOMPARE(QApplication::focusWidget(), list("comn1"));
    const QStringList order = {QStringLiteral("cmdOK"), QStringLiteral("cmdqx"),
                               QStringLiteral("comzt"), QStringLiteral("comzt2"),
                               QStringLiteral("comn2")};
    for (const QString& next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

void TestCopyDialog::yearDropDowns_data()
{
    QTest::addColumn<QString>("accounts");
    QTest::addColumn<QString>("years");
    QTest::addColumn<QString>("chooseFirst");
    QTest::addColumn<bool>("source");
    QTest::newRow("source") << QStringLiteral("comzt") << QStringLiteral("comn1")
                            << QStringLiteral("请选择源账套") << true;
    QTest::newRow("destination") << QStringLiteral("comzt2") << QStringLiteral("comn2")
                                 << QStringLiteral("请选择目的账套") << false;
}

void TestCopyDialog::yearDropDowns()
{
    QFETCH(QString, accounts);
    QFETCH(QString, years);
    QFETCH(QString, chooseFirst);
    QFETCH(bool, source);
    const QByteArray accountsName = accounts.toLatin1();
    const QByteArray yearsName = years.toLatin1();
    QString& storedAccount = source ? m->strSourceAccount : m->strDestAccount;
    openDialog(kDisplayGroup, QString());

    // Before an account set is chosen: the message, no connection made.
    const Connection* connection = m->cnSystem.get();
    dropDown(yearsName);
    QCOMPARE(messages->texts(), QStringList{chooseFirst});
    QCOMPARE(messages->shown().first().title, QStringLiteral("提示"));
    QCOMPARE(m->cnSystem.get(), connection);
    QVERIFY(items(yearsName).isEmpty());

    // The years of the chosen set: each once, ascending, never 9999; again on a second drop.
    messages->clearShown();
    choose(accountsName, QStringLiteral("001--甲"));
    for (int i = 0; i < 2; ++i) {
        dropDown(yearsName);
        QCOMPARE(items(yearsName), (QStringList{QStringLiteral("2023"), QStringLiteral("2024")}));
        QCOMPARE(list(yearsName)->currentIndex(), -1);
    }
    QCOMPARE(storedAccount, QStringLiteral("001"));
    QVERIFY(m->cnSystem.get() != connection); // a new connection for each drop-down
    QVERIFY(messages->shown().isEmpty());

    // No set chosen again: the message, and the list keeps what it held.
    list(accountsName)->setCurrentIndex(-1);
    dropDown(yearsName);
    QCOMPARE(messages->texts(), QStringList{chooseFirst});
    QCOMPARE(items(yearsName).size(), 2);

    // The connection fails: the message, an empty list, the new account number kept.
    messages->clearShown();
    m->strServer = QStringLiteral("file:") + server->folder() + QStringLiteral("/missing");
    choose(accountsName, QStringLiteral("002--乙"));
    dropDown(yearsName);
    QCOMPARE(messages->texts(), QStringList{connectionFailureMessage()});
    QCOMPARE(messages->shown().first().title, QStringLiteral("Ferrowyn"));
    QVERIFY(items(yearsName).isEmpty());
    QCOMPARE(storedAccount, QStringLiteral("002"));
}

void TestCopyDialog::okChecks_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("request"); // source set, year, destination set, year
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("message"); // the confirmation when every check passes
    QTest::addColumn<bool>("focusToName");

    const QString a = QStringLiteral("001--甲");
    const QString b = QStringLiteral("002--乙");
    const QString c = QStringLiteral("0012--丙");
    const QString y23 = QStringLiteral("2023");
    const QString y24 = QStringLiteral("2024");
    const QString name = QStringLiteral("自定义甲");
    QTest::newRow("no source set") << kDisplayGroup << QStringList{{}, {}, b, y24} << name
                                   << QStringLiteral("请选择源账套") << false;
    QTest::newRow("no source year") << kDisplayGroup << QStringList{a, {}, b, y24} << name
                                    << QStringLiteral("请选择源账套年度") << false;
    QTest::newRow("no destination set") << kDisplayGroup << QStringList{a, y24, {}, {}} << name
                                        << QStringLiteral("请选择目的账套") << false;
    QTest::newRow("no destination year") << kDisplayGroup << QStringList{a, y24, b, {}} << name
                                         << QStringLiteral("请选择目的账套年度") << false;
    QTest::newRow("same set, same year") << kDisplayGroup << QStringList{a, y24, a, y24} << name
                                         << QStringLiteral("账套相同时,年度不能相同") << false;
    QTest::newRow("first three characters agree")
        << kDisplayGroup << QStringList{a, y24, c, y24} << name
        << QStringLiteral("账套相同时,年度不能相同") << false;
    QTest::newRow("display name empty")
        << kDisplayGroup << QStringList{a, y24, b, y24} << QString()
        << QStringLiteral("复制自定义显示模版时，单据模版名称不能为空") << true;
    QTest::newRow("display name of spaces")
        << kDisplayGroup << QStringList{a, y24, b, y24} << QStringLiteral("   ")
        << QStringLiteral("复制自定义显示模版时，单据模版名称不能为空") << true;
    QTest::newRow("print name empty")
        << kPrintGroup << QStringList{a, y24, b, y24} << QString()
        << QStringLiteral("复制自定义打印模版时，单据模版名称不能为空") << true;
    QTest::newRow("same set, other year passes")
        << kDisplayGroup << QStringList{a, y23, a, y24} << name << kConfirm << false;
    QTest::newRow("other set, same year passes")
        << kDisplayGroup << QStringList{a, y24, b, y24} << name << kConfirm << false;
    QTest::newRow("document ignores the name box")
        << kModuleGroup << QStringList{a, y24, b, y24} << QString() << kConfirm << false;
}

void TestCopyDialog::okChecks()
{
    QFETCH(QString, group);
    QFETCH(QStringList, request);
    QFETCH(QString, typedName);
    QFETCH(QString, message);
    QFETCH(bool, focusToName);

    openDialog(group, group == kModuleGroup ? kFixedName : QString());
    chooseRequest(request.at(0), request.at(1), request.at(2), request.at(3));
    nameBox()->insert(typedName);
    messages->clearShown();
    // Set after the drop-downs, which write the account numbers themselves.
    const QString before = QStringLiteral("<before>");
    m->strSourceDb = m->strDestDb = m->strSourceYear = m->strFoundVtId = before;
    const QString nameBefore = m->strTemplateName;
    list("comn1")->setFocus();
    messages->setNextAnswer(Answer::Cancel); // decline, should the confirmation come

    pressOk();

    QCOMPARE(messages->texts(), QStringList{message});
    QCOMPARE(messages->shown().first().title, QStringLiteral("提示"));
    QCOMPARE(messages->shown().first().icon, MessageBoxInterface::Icon::None);
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), focusToName ? static_cast<QWidget*>(nameBox())
                                                      : static_cast<QWidget*>(list("comn1")));
    if (message != kConfirm) {
        // A refused OK writes nothing.
        QCOMPARE(m->strSourceDb, before);
        QCOMPARE(m->strDestDb, before);
        QCOMPARE(m->strSourceYear, before);
        QCOMPARE(m->strTemplateName, nameBefore);
        return;
    }
    // Declined: the request is stored, but nothing is looked up or copied.
    QCOMPARE(messages->shown().first().buttons, MessageBoxInterface::Buttons::OkCancel);
    QCOMPARE(m->strSourceDb, QStringLiteral("zkdata_") + request.at(0).left(3)
                                 + QLatin1Char('_') + request.at(1));
    QCOMPARE(m->strDestDb, QStringLiteral("zkdata_") + request.at(2).left(3) + QLatin1Char('_')
                               + request.at(3));
    QCOMPARE(m->strSourceYear, request.at(1));
    QCOMPARE(m->strFoundVtId, before);
    QCOMPARE(m->strTemplateName, group == kModuleGroup ? kFixedName : typedName.trimmed());
    QVERIFY(m->strSql[3].isEmpty());
}

void TestCopyDialog::copyThenOkAgain()
{
    openDialog(kDisplayGroup, QString());
    chooseRequest(QStringLiteral("001--甲"), QStringLiteral("2024"), QStringLiteral("002--乙"),
                  QStringLiteral("2024"));
    nameBox()->insert(QStringLiteral("  自定义甲 "));
    QCOMPARE(templatesNamed(kDest, QStringLiteral("自定义甲"), QStringLiteral("0")), 0);

    pressOk();
    QCOMPARE(messages->texts(),
             (QStringList{kConfirm, QStringLiteral("目的账套无名称为自定义甲的模版。"), kSuccess}));
    QCOMPARE(messages->shown().last().title, QStringLiteral("Ferrowyn"));
    QCOMPARE(m->strTemplateName, QStringLiteral("自定义甲"));
    QCOMPARE(m->strSourceDb, kSource);
    QCOMPARE(m->strDestDb, kDest);
    QCOMPARE(templatesNamed(kDest, QStringLiteral("自定义甲"), QStringLiteral("0")), 1);
    verifyCopied(templateRows(*server, kSource, false, QStringLiteral("30")),
                 templateRows(*server, kDest, false, QStringLiteral("30")),
                 QStringLiteral("30"), -17);
    // The dialog stays open with its choices and the typed name.
    QVERIFY(dialog->isVisible());
    QCOMPARE(nameBox()->text(), QStringLiteral("  自定义甲 "));

    // OK again: the whole sequence, confirmation included; the destination now has it.
    messages->clearShown();
    pressOk();
    QCOMPARE(messages->texts(), (QStringList{kConfirm, kSuccess}));
    QCOMPARE(templatesNamed(kDest, QStringLiteral("自定义甲"), QStringLiteral("0")), 1);
    QVERIFY(dialog->isVisible());
}

void TestCopyDialog::fixedNameTemplateKeepsItsName()
{
    openDialog(kModuleGroup, kFixedName);
    chooseRequest(QStringLiteral("001--甲"), QStringLiteral("2024"), QStringLiteral("002--乙"),
                  QStringLiteral("2024"));
    nameBox()->insert(QStringLiteral("自定义甲")); // hidden, and not read
    pressOk();
    QCOMPARE(m->strTemplateName, kFixedName);
    QCOMPARE(messages->texts().last(), kSuccess);
    QCOMPARE(templatesNamed(kDest, kFixedName, QStringLiteral("0")), 1);
    QCOMPARE(templatesNamed(kDest, QStringLiteral("自定义甲"), QStringLiteral("0")), 0);
}

void TestCopyDialog::sourceWithoutTheTemplate_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::newRow("display") << kDisplayGroup << QStringLiteral("没有的");
    // The words name the display kind for a print template too.
    QTest::newRow("print") << kPrintGroup << QStringLiteral("没有的");
    QTest::newRow("print name held only as display") << kPrintGroup << QStringLiteral("自定义甲");
}

void TestCopyDialog::sourceWithoutTheTemplate()
{
    QFETCH(QString, group);
    QFETCH(QString, name);
    openDialog(group, QString());
    chooseRequest(QStringLiteral("001--甲"), QStringLiteral("2024"), QStringLiteral("002--乙"),
                  QStringLiteral("2024"));
    nameBox()->insert(name);
    const auto destBefore = server->rows(kDest, QStringLiteral("select * from VoucherTemplates"));
    pressOk();
    QCOMPARE(messages->texts(),
             (QStringList{kConfirm, QStringLiteral("源账套无名称为") + name
                                        + QStringLiteral("的显示模版，复制不成功。")}));
    QCOMPARE(messages->shown().last().title, QStringLiteral("提示"));
    QCOMPARE(server->rows(kDest, QStringLiteral("select * from VoucherTemplates")), destBefore);
    QVERIFY(dialog->isVisible());
}

void TestCopyDialog::refusedSourceCheckIsReported()
{
    // 001 of 2023 is listed, but its database is not there: the server refuses the look-up.
    openDialog(kDisplayGroup, QString());
    chooseRequest(QStringLiteral("001--甲"), QStringLiteral("2023"), QStringLiteral("002--乙"),
                  QStringLiteral("2024"));
    nameBox()->insert(QStringLiteral("自定义甲"));
    pressOk();
    QCOMPARE(messages->shown().size(), 2);
    QVERIFY2(messages->texts().last().startsWith(QStringLiteral("查找源账套模版失败。")),
             qPrintable(messages->texts().last()));
    QVERIFY(!messages->texts().contains(kSuccess));
    QCOMPARE(templatesNamed(kDest, QStringLiteral("自定义甲"), QStringLiteral("0")), 0);
    QVERIFY(dialog->isVisible());
}

void TestCopyDialog::yearShownIsUsedWithAnotherAccount()
{
    openDialog(kDisplayGroup, QString());
    chooseRequest(QStringLiteral("001--甲"), QStringLiteral("2023"), QStringLiteral("001--甲"),
                  QStringLiteral("2024"));
    choose("comzt", QStringLiteral("002--乙")); // the year list is neither emptied nor refilled
    QCOMPARE(list("comn1")->currentText(), QStringLiteral("2023"));
    nameBox()->insert(QStringLiteral("x"));
    messages->setNextAnswer(Answer::Cancel);
    pressOk();
    QCOMPARE(m->strSourceAccount, QStringLiteral("002"));
    QCOMPARE(m->strSourceDb, QStringLiteral("zkdata_002_2023"));
    QCOMPARE(m->strDestDb, QStringLiteral("zkdata_001_2024"));
}

void TestCopyDialog::onlyCancelAndTheCloseBoxClose()
{
    openDialog(kDisplayGroup, QString());
    QTest::keyClick(list("comn1"), Qt::Key_Escape);
    QTest::keyClick(nameBox(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(dialog->isVisible());
    QVERIFY(messages->shown().isEmpty()); // Enter pressed no OK

    child<QPushButton>(dialog.get(), "cmdqx")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));

    openDialog(kDisplayGroup, QString());
    QVERIFY(dialog->close()); // the close box
    QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(TestCopyDialog)
#include "tst_copydialog.moc"
