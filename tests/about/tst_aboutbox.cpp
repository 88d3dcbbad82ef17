#include "aboutfakes.h"
#include "frmabout.h"
#include "sysinfolauncher.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const TreeGeometry kDesignTree{2655, 1320, 15255};
const QString kProgram = QStringLiteral("C:\\Windows\\System32\\msinfo32.exe");

// A registry whose first source names a program the starter can start, so that a run of the
// system-information button leaves one start behind.
struct SysInfoFixture {
    FakeRegistry registry;
    FakeFileTest files;
    FakeStarter starter;
    FakeMessageBox messages;
    SysInfoEnvironment environment{registry, files, starter};

    SysInfoFixture()
    {
        registry.set(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                     QStringLiteral("PATH"), registry::TypeString, kProgram.toLatin1() + '\0');
        starter.startable.insert(kProgram);
    }
};

template <typename T>
T* control(QWidget& box, const char* name)
{
    T* found = box.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QString expectedUsageNotes()
{
    return QStringLiteral(
        "关于本程序的说明："
        "\n\r\n\r"
        "1、本工具可以进行单个单据模版的账套间复制。"
        "\n\r\n\r"
        "2、根据要复制的单据模版名称 查 目的账套中有无此模版"
        "\n\r\n\r"
        "    如果目的账套中有此单据模版，再到源账套查是否存在本单据模版名称，如果没有，则提示没有并退出；如果有，则复制。"
        "\n\r\n\r"
        "    如果目的账套中无此单据模版，再到源账套查是否存在本单据模版名称，如果没有，则提示没有并退出；如果有，则复制。"
        "\n\r\n\r"
        "3、单据显示模版：可以复制固定名称的显示模版"
        "\n\r\n\r"
        "4、单据打印模版：可以复制固定名称的打印模版，现在没有编译完成，可以用下面的单据自定义模版功能复制。"
        "\n\r\n\r"
        "5、单据自定义模版：可以灵活地复制显示模版及打印模版，模版名称需手工填写，参照路径为：源账套中的单据设置\\单据格式设置中的完整名称。"
        "\n\r\n\r"
        "6、对于自定义模版，如果需要用sql的查询分析器查表名，可以select vt_name,* from vouchertemplates where vt_name like '%单据名%'");
}

} // namespace

class TestAboutBox : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void texts();
    void controlsAndFocus();
    void keys_data();
    void keys();
    void modalShowingEndsOnOk();
};

void TestAboutBox::placement_data()
{
    QTest::addColumn<TreeGeometry>("tree");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");
    QTest::addColumn<float>("width");
    QTest::addColumn<QRect>("pixels");

    QTest::newRow("design sizes") << kDesignTree << 2655.0f << 1550.0f << 12600.0f
                                  << QRect(177, 103, 840, 479);
    QTest::newRow("wider tree, wider window") << TreeGeometry{3000, 900, 16005} << 3000.0f
                                              << 1130.0f << 13005.0f << QRect(200, 75, 867, 479);
    QTest::newRow("narrower window") << TreeGeometry{2655, 1320, 9000} << 2655.0f << 1550.0f
                                     << 6345.0f << QRect(177, 103, 423, 479);
}

void TestAboutBox::placement()
{
    QFETCH(TreeGeometry, tree);
    QFETCH(float, left);
    QFETCH(float, top);
    QFETCH(float, width);
    QFETCH(QRect, pixels);

    SysInfoFixture fixture;
    frmAbout box(tree, fixture.messages, fixture.environment);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QCOMPARE(box.leftTwips(), left);
    QCOMPARE(box.topTwips(), top);
    QCOMPARE(box.widthTwips(), width);
    QCOMPARE(box.heightTwips(), 7185.0f);
    QCOMPARE(box.geometry(), pixels);
}

void TestAboutBox::texts()
{
    SysInfoFixture fixture;
    frmAbout box(kDesignTree, fixture.messages, fixture.environment);

    QCOMPARE(box.objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(box.windowTitle(), QStringLiteral("关于 Ferrowyn"));
    QVERIFY(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(control<QLabel>(box, "lblVersion")->text(), QStringLiteral("版本 1.7.0"));
    QCOMPARE(control<QLabel>(box, "lblTitle")->text(), QStringLiteral("Tessovar"));
    QCOMPARE(control<QLabel>(box, "lblDisclaimer")->text(), QStringLiteral("警告: ..."));
    QCOMPARE(control<QPushButton>(box, "cmdOK")->text(), QStringLiteral("确定"));
    QCOMPARE(control<QPushButton>(box, "cmdSysInfo")->text(), QStringLiteral("系统信息(&S)..."));

    const QString notes = control<QLabel>(box, "lblDescription")->text();
    QCOMPARE(notes, expectedUsageNotes());
    QCOMPARE(notes.count(QStringLiteral("\n\r\n\r")), 8);
    QVERIFY(!notes.contains(QStringLiteral("\r\n\r\n")));
    QVERIFY(notes.endsWith(QStringLiteral("'%单据名%'")));
}

void TestAboutBox::controlsAndFocus()
{
    SysInfoFixture fixture;
    frmAbout box(kDesignTree, fixture.messages, fixture.environment);

    const QList<QWidget*> lines = box.findChildren<QWidget*>(QStringLiteral("Line1"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0]->y(), lines[1]->y()); // one row, the etched separator

    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    auto* cmdOK = control<QPushButton>(box, "cmdOK");
    QCOMPARE(QApplication::focusWidget(), cmdOK);
    QVERIFY(cmdOK->isDefault());

    // Tab order: cmdOK, picIcon, cmdSysInfo.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(box, "picIcon"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(box, "cmdSysInfo"));
}

void TestAboutBox::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");

    const int none = Qt::NoModifier;
    QTest::newRow("Esc") << QStringLiteral("cmdOK") << int(Qt::Key_Escape) << none << true;
    QTest::newRow("Esc on cmdSysInfo") << QStringLiteral("cmdSysInfo") << int(Qt::Key_Escape)
                                       << none << true;
    QTest::newRow("Enter on cmdOK") << QStringLiteral("cmdOK") << int(Qt::Key_Return) << none
                                    << true;
    QTest::newRow("Enter on picIcon") << QStringLiteral("picIcon") << int(Qt::Key_Return) << none
                                      << true;
    QTest::newRow("Enter on cmdSysInfo runs it") << QStringLiteral("cmdSysInfo")
                                                 << int(Qt::Key_Return) << none << false;
    QTest::newRow("Alt+S runs the system-information button")
        << QStringLiteral("cmdOK") << int(Qt::Key_S) << int(Qt::AltModifier) << false;
}

void TestAboutBox::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);

    SysInfoFixture fixture;
    frmAbout box(kDesignTree, fixture.messages, fixture.environment);
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QWidget* target = control<QWidget>(box, focus.toLatin1().constData());
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(box.isVisible(), !closes);
    if (closes) {
        QVERIFY(fixture.starter.attempted.isEmpty());
    } else {
        // An access key clicks its button the way a mouse does, after a short press.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.starter.started, QStringList{kProgram}, 2000);
        QVERIFY(box.isVisible());
    }
    QVERIFY(fixture.messages.shown.isEmpty());
}

void TestAboutBox::modalShowingEndsOnOk()
{
    SysInfoFixture fixture;
    frmAbout box(kDesignTree, fixture.messages, fixture.environment);
    bool clicked = false;
    QTimer::singleShot(0, &box, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == &box) {
            control<QPushButton>(box, "cmdSysInfo")->click();
            control<QPushButton>(box, "cmdOK")->click();
            clicked = true;
        } else {
            box.reject();
        }
    });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QVERIFY(clicked);
    QCOMPARE(fixture.starter.started, QStringList{kProgram});
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
