// The main window right after start, its connection menu, and the exit question on every way
// of closing it.

#include "frmland.h"
#include "frmmdi.h"
#include "frmtree.h"
#include "messagebox.h"
#include "module1.h"
#include "windowstest.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QWindow>
#include <QtTest>

using Answer = MessageBoxInterface::Answer;
Q_DECLARE_METATYPE(Answer)

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void afterStart();
    void menus();
    void connectionMenuOpensAFreshDialogEachTime();
    void everyCloseAsksTheExitQuestion_data();
    void everyCloseAsksTheExitQuestion();

private:
    std::unique_ptr<Module1> m;
    std::unique_ptr<MessageBox> messages;
    std::unique_ptr<TestLoginPassword> login;
    std::unique_ptr<frmmdi> window;
};

void TestMainWindow::init()
{
    m = std::make_unique<Module1>();
    messages = std::make_unique<MessageBox>();
    messages->setTestMode(true);
    login = std::make_unique<TestLoginPassword>();
    window = std::make_unique<frmmdi>(*m, *messages, login->store());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestMainWindow::cleanup()
{
    window.reset();
    login.reset();
    messages.reset();
    m.reset();
}

void TestMainWindow::afterStart()
{
    QCOMPARE(window->objectName(), QStringLiteral("frmmdi"));
    QCOMPARE(window->windowTitle(), QStringLiteral("MorvaneQuillmar(CeldwickMorvane测试1.7版)"));
    QVERIFY(window->windowTitle() != applicationTitle());
    QVERIFY(!window->windowIcon().isNull());

    auto* bar = child<QStatusBar>(window.get(), "stsStatusBar");
    QVERIFY(bar);
    QCOMPARE(bar->height(), 20); // 300 twips
    const QStringList texts = {QStringLiteral("待命"), QStringLiteral("操作员："),
                               QStringLiteral("企业应用集成"), QString()};
    for (int i = 0; i < 4; ++i) {
        auto* panel = bar->findChild<QLabel*>(QStringLiteral("stsPanel%1").arg(i + 1));
        QVERIFY(panel);
        QCOMPARE(panel->text(), texts.at(i));
        QVERIFY(panel->isVisible());
    }

    // The tree window is open inside the main window, borderless, at its place.
    auto* area = window->findChild<QMdiArea*>();
    QVERIFY(area);
    const QList<QMdiSubWindow*> children = area->subWindowList();
    QCOMPARE(children.size(), 1);
    QMdiSubWindow* treeFrame = children.first();
    QVERIFY(qobject_cast<frmtree*>(treeFrame->widget()));
    QVERIFY(treeFrame->isVisible());
    QVERIFY(treeFrame->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(treeFrame->geometry(), QRect(0, 28, 1017, 659));
    QCOMPARE(treeFrame->widget()->windowTitle(), QString());

    // Nothing connects at start, and no box was shown.
    QVERIFY(!m->cnSystem);
    QVERIFY(m->strServer.isEmpty());
    QVERIFY(messages->shown().isEmpty());
}

void TestMainWindow::menus()
{
    const QList<QAction*> entries = window->menuBar()->actions();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0)->text(), QStringLiteral("系统(&S)"));
    QCOMPARE(entries.at(0)->menu()->objectName(), QStringLiteral("mnuSystem"));
    QCOMPARE(entries.at(1)->text(), QStringLiteral("窗口(&W)"));
    QCOMPARE(entries.at(1)->menu()->objectName(), QStringLiteral("mnuWindow"));
    QCOMPARE(entries.at(2)->text(), QStringLiteral("连接设置"));
    QCOMPARE(entries.at(2)->objectName(), QStringLiteral("mnuljsz"));
    QVERIFY(!entries.at(2)->menu());

    const QList<QAction*> system = entries.at(0)->menu()->actions();
    QCOMPARE(system.size(), 2);
    QVERIFY(system.at(0)->isSeparator());
    QCOMPARE(system.at(0)->objectName(), QStringLiteral("mnuBar1"));
    QCOMPARE(system.at(1)->objectName(), QStringLiteral("mnuExit"));
    QCOMPARE(system.at(1)->text(), QStringLiteral("退出(&X)"));
    for (QAction* action : entries + system)
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));

    // The window menu lists the open child windows when it opens.
    QMenu* windowMenu = entries.at(1)->menu();
    emit windowMenu->aboutToShow();
    QCOMPARE(windowMenu->actions().size(), 1);
    QVERIFY(windowMenu->actions().first()->isChecked());
}

void TestMainWindow::connectionMenuOpensAFreshDialogEachTime()
{
    for (int opening = 0; opening < 2; ++opening) {
        bool freshlyLoaded = false;
        ModalDriver driver([&](QWidget* modal) {
            auto* dialog = qobject_cast<frmland*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("连接服务器"));
            auto* server = child<QLineEdit>(dialog, "txtserver");
            auto* user = child<QComboBox>(dialog, "Combo1");
            auto* ok = child<QPushButton>(dialog, "cmd_ok");
            freshlyLoaded = server->text().isEmpty() && user->currentIndex() == -1
                && !ok->font().bold();
            // Leave traces that a reused dialog would still show the next time.
            QTest::keyClicks(server, QStringLiteral("host"));
            ok->click();
            QVERIFY(ok->font().bold());
            child<QPushButton>(dialog, "cmd_cancel")->click();
        });
        window->findChild<QAction*>(QStringLiteral("mnuljsz"))->trigger();
        QCOMPARE(driver.seen(), 1);
        QVERIFY(freshlyLoaded);
    }
}

void TestMainWindow::everyCloseAsksTheExitQuestion_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<Answer>("answer");
    for (const char* how : {"close box", "mnuExit", "system"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, No").arg(QLatin1String(how))))
            << QString::fromLatin1(how) << Answer::No;
        QTest::newRow(qPrintable(QStringLiteral("%1, Yes").arg(QLatin1String(how))))
            << QString::fromLatin1(how) << Answer::Yes;
    }
}

void TestMainWindow::everyCloseAsksTheExitQuestion()
{
    QFETCH(QString, how);
    QFETCH(Answer, answer);

    QPointer<QMdiSubWindow> treeFrame = window->findChild<QMdiArea*>()->subWindowList().first();
    QPointer<frmtree> tree = window->treeWindow();
    QVERIFY(tree);
    messages->setNextAnswer(answer);

    if (how == QLatin1String("close box"))
        window->windowHandle()->close(); // the window system's close request
    else if (how == QLatin1String("mnuExit"))
        window->findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
    else
        QApplication::closeAllWindows(); // what the session asks at its end
    QCoreApplication::processEvents();

    QCOMPARE(messages->shown().size(), 1);
    const MessageBox::Shown& question = messages->shown().first();
    QCOMPARE(question.text, QStringLiteral("要退出系统吗？"));
    QCOMPARE(question.title, QStringLiteral("Morvane软件模版复制"));
    QCOMPARE(question.buttons, MessageBoxInterface::Buttons::YesNo);
    QCOMPARE(question.icon, MessageBoxInterface::Icon::Question);

    if (answer == Answer::No) {
        QVERIFY(window->isVisible());
        QVERIFY(treeFrame && treeFrame->isVisible());
        QVERIFY(tree);
        QCOMPARE(window->menuBar()->actions().size(), 3);
    } else {
        QVERIFY(!window->isVisible());
        QTRY_VERIFY(!tree); // the tree window unloaded
        QVERIFY(!treeFrame);
        // No window of the tool is left, so the application quits.
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible(), top->metaObject()->className());
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
