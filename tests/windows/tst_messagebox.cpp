// The tool's message box, shown for real (driven inside its loop) and in test mode, and the
// login password store.

#include "loginpasswordstore.h"
#include "messagebox.h"
#include "windowstest.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

using Buttons = MessageBoxInterface::Buttons;
using Icon = MessageBoxInterface::Icon;
using Answer = MessageBoxInterface::Answer;

Q_DECLARE_METATYPE(Buttons)
Q_DECLARE_METATYPE(Icon)
Q_DECLARE_METATYPE(Answer)

class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    void realBoxShowsTextTitleButtonsAndIcon_data();
    void realBoxShowsTextTitleButtonsAndIcon();
    void testModeRecordsAndAnswersFromTheQueue();
    void loginPasswordComparesExactlyThroughTheHash_data();
    void loginPasswordComparesExactlyThroughTheHash();
    void loginPasswordIsKeptOnlyAsAnArgon2idHash();
};

void TestMessageBox::realBoxShowsTextTitleButtonsAndIcon_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QString>("press"); // the button text to press
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QStringList>("buttonTexts");
    QTest::addColumn<Answer>("answer");

    QTest::newRow("no title: application title")
        << QString() << Buttons::Ok << Icon::None << QStringLiteral("确定")
        << QStringLiteral("Ferrowyn") << QStringList{QStringLiteral("确定")} << Answer::Ok;
    QTest::newRow("confirmation, cancelled")
        << QStringLiteral("提示") << Buttons::OkCancel << Icon::None << QStringLiteral("取消")
        << QStringLiteral("提示")
        << QStringList{QStringLiteral("确定"), QStringLiteral("取消")} << Answer::Cancel;
    QTest::newRow("confirmation, accepted")
        << QStringLiteral("提示") << Buttons::OkCancel << Icon::None << QStringLiteral("确定")
        << QStringLiteral("提示")
        << QStringList{QStringLiteral("确定"), QStringLiteral("取消")} << Answer::Ok;
    QTest::newRow("question, no")
        << QStringLiteral("Morvane软件模版复制") << Buttons::YesNo << Icon::Question
        << QStringLiteral("否(&N)") << QStringLiteral("Morvane软件模版复制")
        << QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")} << Answer::No;
    QTest::newRow("question, yes")
        << QStringLiteral("Morvane软件模版复制") << Buttons::YesNo << Icon::Question
        << QStringLiteral("是(&Y)") << QStringLiteral("Morvane软件模版复制")
        << QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")} << Answer::Yes;
}

void TestMessageBox::realBoxShowsTextTitleButtonsAndIcon()
{
    QFETCH(QString, title);
    QFETCH(Buttons, buttons);
    QFETCH(Icon, icon);
    QFETCH(QString, press);
    QFETCH(QString, shownTitle);
    QFETCH(QStringList, buttonTexts);
    QFETCH(Answer, answer);

    QString seenText, seenTitle;
    QStringList seenButtons;
    QMessageBox::Icon seenIcon = QMessageBox::Warning;
    ModalDriver driver([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        seenText = box->text();
        seenTitle = box->windowTitle();
        seenIcon = box->icon();
        QAbstractButton* toPress = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            seenButtons << button->text();
            if (button->text() == press)
                toPress = button;
        }
        QVERIFY(toPress);
        toPress->click();
    });
    MessageBox messages;
    const Answer got = messages.show(QStringLiteral("要退出系统吗？"), title, buttons, icon);

    QCOMPARE(driver.seen(), 1);
    QCOMPARE(seenText, QStringLiteral("要退出系统吗？"));
    QCOMPARE(seenTitle, shownTitle);
    QCOMPARE(seenIcon, icon == Icon::Question ? QMessageBox::Question : QMessageBox::NoIcon);
    seenButtons.sort();
    buttonTexts.sort();
    QCOMPARE(seenButtons, buttonTexts);
    QCOMPARE(got, answer);
    QCOMPARE(messages.shown().size(), 1);
}

void TestMessageBox::testModeRecordsAndAnswersFromTheQueue()
{
    ModalDriver driver;
    MessageBox messages;
    messages.setTestMode(true);
    messages.setNextAnswer(Answer::Cancel);
    QCOMPARE(messages.show(QStringLiteral("确定要复制吗？"), QStringLiteral("提示"),
                           Buttons::OkCancel),
             Answer::Cancel);
    // Nothing queued: the box's first button.
    QCOMPARE(messages.show(QStringLiteral("确定要复制吗？"), QStringLiteral("提示"),
                           Buttons::OkCancel),
             Answer::Ok);
    QCOMPARE(messages.show(QStringLiteral("要退出系统吗？"), QString(), Buttons::YesNo,
                           Icon::Question),
             Answer::Yes);
    QTest::qWait(20);
    QCOMPARE(driver.seen(), 0);
    QCOMPARE(messages.shown().size(), 3);
    QCOMPARE(messages.shown().at(0).title, QStringLiteral("提示"));
    QCOMPARE(messages.shown().at(2).title, QStringLiteral("Ferrowyn"));
    QCOMPARE(messages.shown().at(2).icon, Icon::Question);
}

void TestMessageBox::loginPasswordComparesExactlyThroughTheHash_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<LoginPasswordStore::Check>("expected");

    const QString secret = QStringLiteral("Geheim 口令");
    QTest::newRow("same") << secret << secret << LoginPasswordStore::Check::Match;
    QTest::newRow("case differs") << secret << QStringLiteral("geheim 口令")
                                  << LoginPasswordStore::Check::Mismatch;
    QTest::newRow("trailing blank") << secret << secret + QLatin1Char(' ')
                                    << LoginPasswordStore::Check::Mismatch;
    QTest::newRow("leading blank") << secret << QLatin1Char(' ') + secret
                                   << LoginPasswordStore::Check::Mismatch;
    QTest::newRow("empty typed") << secret << QString() << LoginPasswordStore::Check::Mismatch;
    QTest::newRow("empty password set") << QString() << QString()
                                        << LoginPasswordStore::Check::Match;
}

void TestMessageBox::loginPasswordComparesExactlyThroughTheHash()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(LoginPasswordStore::Check, expected);

    TestLoginPassword login;
    QCOMPARE(login.store().check(typed), LoginPasswordStore::Check::NotSet);
    QVERIFY(!login.store().isSet());
    QVERIFY(login.store().set(stored));
    QVERIFY(login.store().isSet());
    QCOMPARE(login.store().check(typed), expected);
}

void TestMessageBox::loginPasswordIsKeptOnlyAsAnArgon2idHash()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    const QString secret = QStringLiteral("secret-口令");
    {
        QSettings settings(file, QSettings::IniFormat);
        LoginPasswordStore store(settings, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
        QVERIFY(store.set(secret));
    }
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray content = raw.readAll();
    QVERIFY(content.contains("$argon2id$"));
    QVERIFY(!content.contains(secret.toUtf8()));
    QVERIFY(!content.contains(QByteArray("secret")));

    // Read back by a fresh store, as the next run of the tool would, and salted: setting the
    // same password again gives another hash.
    QSettings settings(file, QSettings::IniFormat);
    LoginPasswordStore store(settings, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    QCOMPARE(store.check(secret), LoginPasswordStore::Check::Match);
    const QByteArray first = settings.value(QStringLiteral("login/passwordHash")).toByteArray();
    QVERIFY(store.set(secret));
    QVERIFY(settings.value(QStringLiteral("login/passwordHash")).toByteArray() != first);
    QCOMPARE(store.check(secret), LoginPasswordStore::Check::Match);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
