// The connection dialog: its controls, the checks of OK in order with their messages and
// focus, Enter moving the focus, and the connection itself against a server folder.

#include "frmland.h"
#include "messagebox.h"
#include "module1.h"
#include "serverfixture.h"
#include "systemconnection.h"
#include "windowstest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kLoginPassword = QStringLiteral("Admin pw");

} // namespace

class TestConnectionDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void atOpening();
    void okChecksInOrder_data();
    void okChecksInOrder();
    void enterMovesTheFocusOn_data();
    void enterMovesTheFocusOn();
    void connection_data();
    void connection();
    void cancelAndEscape();

private:
    void open();
    QLineEdit* line(const char* name) { return child<QLineEdit>(dialog.get(), name); }
    QComboBox* user() { return child<QComboBox>(dialog.get(), "Combo1"); }
    QPushButton* ok() { return child<QPushButton>(dialog.get(), "cmd_ok"); }

    std::unique_ptr<Module1> m;
    std::unique_ptr<MessageBox> messages;
    std::unique_ptr<TestLoginPassword> login;
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<frmland> dialog;
};

void TestConnectionDialog::init()
{
    m = std::make_unique<Module1>();
    messages = std::make_unique<MessageBox>();
    messages->setTestMode(true);
    login = std::make_unique<TestLoginPassword>();
    QVERIFY(login->store().set(kLoginPassword));
    mainWindow = std::make_unique<QWidget>();
}

void TestConnectionDialog::cleanup()
{
    dialog.reset();
    mainWindow.reset();
    login.reset();
    messages.reset();
    m.reset();
}

void TestConnectionDialog::open()
{
    dialog = std::make_unique<frmland>(*m, *messages, login->store(), mainWindow.get());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
}

void TestConnectionDialog::atOpening()
{
    open();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("连接服务器"));
    QCOMPARE(dialog->size(), QSize(286, 200));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(line("txtserver")->text().isEmpty());
    QCOMPARE(line("txtserver")->geometry(), QRect(176, 16, 73, 21));
    QCOMPARE(line("txtsakl")->echoMode(), QLineEdit::Password);
    QCOMPARE(line("txtpwd")->echoMode(), QLineEdit::Password);
    QCOMPARE(user()->count(), 1);
    QCOMPARE(user()->itemText(0), QStringLiteral("admin"));
    QCOMPARE(user()->currentIndex(), -1);
    QVERIFY(user()->currentText().isEmpty());
    QVERIFY(user()->isEditable());
    QCOMPARE(ok()->text(), QStringLiteral("确定"));
    QVERIFY(!ok()->font().bold());
    QVERIFY(!ok()->isDefault() && !ok()->autoDefault());
    QCOMPARE(child<QPushButton>(dialog.get(), "cmd_cancel")->text(), QStringLiteral("取消"));
    QCOMPARE(child<QLabel>(dialog.get(), "lblserver")->text(), QStringLiteral("服务器"));
    QCOMPARE(child<QLabel>(dialog.get(), "lbldatapwd")->text(), QStringLiteral("数据库口令"));

    // The focus starts in the server box and Tab walks the inputs, then the buttons, round.
    QCOMPARE(QApplication::focusWidget(), line("txtserver"));
    const QList<QWidget*> order = {line("txtsakl"), user(), line("txtpwd"), ok(),
                                   child<QPushButton>(dialog.get(), "cmd_cancel"),
                                   line("txtserver")};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestConnectionDialog::okChecksInOrder_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("chooseUser");
    QTest::addColumn<QString>("typedUser");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("passwordSet");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");

    const QString server = QStringLiteral("file:/nowhere");
    QTest::newRow("empty server comes first")
        << QString() << false << QString() << QString() << true
        << QStringLiteral("请输入要连接的服务器名") << QStringLiteral("提示")
        << QStringLiteral("txtserver");
    QTest::newRow("no user chosen")
        << server << false << QString() << kLoginPassword << true
        << QStringLiteral("请输入用户名") << QStringLiteral("Ferrowyn") << QStringLiteral("Combo1");
    QTest::newRow("user typed, not chosen")
        << server << false << QStringLiteral("admin") << kLoginPassword << true
        << QStringLiteral("请输入用户名") << QStringLiteral("Ferrowyn") << QStringLiteral("Combo1");
    QTest::newRow("wrong password")
        << server << true << QString() << QStringLiteral("wrong") << true
        << QStringLiteral("口令错误") << QStringLiteral("Ferrowyn") << QStringLiteral("txtpwd");
    QTest::newRow("password differs in case")
        << server << true << QString() << QStringLiteral("admin pw") << true
        << QStringLiteral("口令错误") << QStringLiteral("Ferrowyn") << QStringLiteral("txtpwd");
    QTest::newRow("password with a trailing blank")
        << server << true << QString() << kLoginPassword + QLatin1Char(' ') << true
        << QStringLiteral("口令错误") << QStringLiteral("Ferrowyn") << QStringLiteral("txtpwd");
    QTest::newRow("no login password set")
        << server << true << QString() << kLoginPassword << false
        << LoginPasswordStore::howToSetMessage() << QStringLiteral("Ferrowyn")
        << QStringLiteral("txtpwd");
}

void TestConnectionDialog::okChecksInOrder()
{
    QFETCH(QString, server);
    QFETCH(bool, chooseUser);
    QFETCH(QString, typedUser);
    QFETCH(QString, password);
    QFETCH(bool, passwordSet);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);

    if (!passwordSet) {
        login->settings().clear();
        QVERIFY(!login->store().isSet());
    }
    // An earlier OK had stored a server: a refused OK must empty it again.
    m->strServer = QStringLiteral("file:/earlier");
    m->strSaPassword = QStringLiteral("earlier");
    open();
    QTest::keyClicks(line("txtserver"), server);
    QTest::keyClicks(line("txtsakl"), QStringLiteral("sa pw"));
    if (chooseUser)
        user()->setCurrentIndex(0);
    if (!typedUser.isEmpty()) {
        QTest::keyClicks(user(), typedUser);
        QTest::keyClick(user(), Qt::Key_Return); // neither Enter ...
        QCoreApplication::processEvents();
        line("txtpwd")->setFocus(); // ... nor leaving the box chooses the entry
        QCOMPARE(user()->currentText(), typedUser);
    }
    QTest::keyClicks(line("txtpwd"), password);
    line("txtsakl")->setFocus(); // somewhere else than where the check sends it

    QTest::mouseClick(ok(), Qt::LeftButton);

    QCOMPARE(messages->shown().size(), 1);
    QCOMPARE(messages->shown().first().text, message);
    QCOMPARE(messages->shown().first().title, title);
    QCOMPARE(messages->shown().first().buttons, MessageBoxInterface::Buttons::Ok);
    QCOMPARE(messages->shown().first().icon, MessageBoxInterface::Icon::None);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(dialog->isVisible());
    QVERIFY(ok()->font().bold());
    QVERIFY(m->strServer.isEmpty());
    QVERIFY(m->strSaPassword.isEmpty());
    QVERIFY(!m->cnSystem); // no connection tried
    QVERIFY(!mainWindow->isVisible());
    // The entries stay as the user left them.
    QCOMPARE(line("txtserver")->text(), server);
    QCOMPARE(line("txtpwd")->text(), password);
}

void TestConnectionDialog::enterMovesTheFocusOn_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("server") << QStringLiteral("txtserver") << QStringLiteral("txtsakl");
    QTest::newRow("sa password") << QStringLiteral("txtsakl") << QStringLiteral("Combo1");
    QTest::newRow("user") << QStringLiteral("Combo1") << QStringLiteral("txtpwd");
    QTest::newRow("password") << QStringLiteral("txtpwd") << QStringLiteral("cmd_ok");
}

void TestConnectionDialog::enterMovesTheFocusOn()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    open();
    auto* input = dialog->findChild<QWidget*>(from);
    QVERIFY(input);
    input->setFocus();
    QCOMPARE(QApplication::focusWidget(), input);
    auto* edit = qobject_cast<QLineEdit*>(input);
    if (!edit)
        edit = user()->lineEdit();
    QSignalSpy enterReachedInput(edit, &QLineEdit::returnPressed);

    QTest::keyClick(input, Qt::Key_Return);
    // The Tab is queued: the Enter reached the input, and the focus has not moved yet.
    QCOMPARE(enterReachedInput.count(), 1);
    QCOMPARE(QApplication::focusWidget(), input);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    // Enter pressed nothing: no check ran.
    QVERIFY(messages->shown().isEmpty());
    QVERIFY(dialog->isVisible());
}

void TestConnectionDialog::connection_data()
{
    QTest::addColumn<bool>("goodFolder");
    QTest::addColumn<QString>("saPassword");
    QTest::addColumn<bool>("opens");
    QTest::newRow("refused: wrong sa password") << true << QStringLiteral("wrong") << false;
    QTest::newRow("failed: no such server") << false << ServerFixture::saPassword() << false;
    QTest::newRow("connected") << true << ServerFixture::saPassword() << true;
}

void TestConnectionDialog::connection()
{
    QFETCH(bool, goodFolder);
    QFETCH(QString, saPassword);
    QFETCH(bool, opens);

    ServerFixture server;
    const QString serverName = goodFolder
        ? server.serverName()
        : QStringLiteral("file:") + server.folder() + QStringLiteral("/missing");
    open();
    QTest::keyClicks(line("txtserver"), serverName);
    QTest::keyClicks(line("txtsakl"), saPassword);
    user()->setCurrentIndex(0);
    QTest::keyClicks(line("txtpwd"), kLoginPassword);
    line("txtsakl")->setFocus();
    QTest::mouseClick(ok(), Qt::LeftButton);

    // Both values are stored as typed whether the connection opens or not.
    QCOMPARE(m->strServer, serverName);
    QCOMPARE(m->strSaPassword, saPassword);
    QVERIFY(m->strConnect.endsWith(QStringLiteral("Data Source=") + serverName));
    QCOMPARE(m->isConnected(), opens);
    if (opens) {
        QVERIFY(messages->shown().isEmpty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(mainWindow->isVisible()); // brought to the front
    } else {
        QCOMPARE(messages->texts(), QStringList{connectionFailureMessage()});
        QCOMPARE(messages->shown().first().title, QStringLiteral("Ferrowyn"));
        QVERIFY(dialog->isVisible());
        QVERIFY(ok()->font().bold());
        QCOMPARE(QApplication::focusWidget(), ok()); // where the click left it
        QCOMPARE(line("txtserver")->text(), serverName);
        QCOMPARE(line("txtsakl")->text(), saPassword);
        QCOMPARE(user()->currentIndex(), 0);
        QCOMPARE(line("txtpwd")->text(), kLoginPassword);
        QVERIFY(!mainWindow->isVisible());
    }
}

void TestConnectionDialog::cancelAndEscape()
{
    ServerFixture server;
    server.connect(*m);
    const Connection* before = m->cnSystem.get();
    const QString serverBefore = m->strServer;

    open();
    QTest::keyClicks(line("txtserver"), QStringLiteral("other"));
    QTest::keyClick(line("txtserver"), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(dialog->isVisible()); // Escape presses neither button

    QTest::mouseClick(child<QPushButton>(dialog.get(), "cmd_cancel"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m->strServer, serverBefore);
    QCOMPARE(m->strSaPassword, ServerFixture::saPassword());
    QCOMPARE(m->cnSystem.get(), before);
    QVERIFY(m->isConnected());
    QVERIFY(messages->shown().isEmpty());
}

QTEST_MAIN(TestConnectionDialog)
#include "tst_connectiondialog.moc"
