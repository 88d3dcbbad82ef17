#include "frmland.h"

#include "entertotab.h"
#include "loginpasswordstore.h"
#include "module1.h"
#include "systemconnection.h"
#include "controlplacement.h"
#include "toolappearance.h"
#include "twipsgeometry.h"
#include "userinterface.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit* passwordBox(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* box = place(new QLineEdit(parent), name, geometry);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    return box;
}

} // namespace

frmland::frmland(Module1& m, MessageBoxInterface& messages,
                 const LoginPasswordStore& loginPassword, QWidget* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_(m), messages_(messages), loginPassword_(loginPassword), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("frmland"));
    setWindowTitle(QStringLiteral("连接服务器"));
    setWindowIcon(toolWindowIcon());
    setModal(true);
    setFixedSize(twipsSize(4290, 3000)); // opens centred on the screen
    createControls();
}

void frmland::createControls()
{
    Image1 = place(new QLabel(this), "Image1", twipsRect(120, 240, 480, 480));
    Image1->setPixmap(toolWindowIcon().pixmap(16, 16).scaled(32, 32));

    lblserver = fixedLabel(this, "lblserver", QStringLiteral("服务器"),
                           twipsRect(1320, 240, 540, 180));
    lbldatapwd = fixedLabel(this, "lbldatapwd", QStringLiteral("数据库口令"),
                            twipsRect(1320, 720, 900, 180));
    lbluser = fixedLabel(this, "lbluser", QStringLiteral("用户名"),
                         twipsRect(1320, 1230, 540, 180));
    lblpwd = fixedLabel(this, "lblpwd", QStringLiteral("口令"), twipsRect(1320, 1800, 360, 180));

    txtserver = place(new QLineEdit(this), "txtserver", twipsRect(2640, 240, 1095, 320));
    txtsakl = passwordBox(this, "txtsakl", twipsRect(2640, 720, 1095, 320));

    // A box that takes typing, but only choosing the list entry picks the user: nothing typed
    // selects an entry on its own, not on Enter and not when the focus leaves.
    Combo1 = place(new QComboBox(this), "Combo1", twipsRect(2640, 1200, 1095, 300));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr);
    Combo1->addItem(QStringLiteral("admin"));
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    disconnect(Combo1->lineEdit(), &QLineEdit::editingFinished, Combo1, nullptr);

    txtpwd = passwordBox(this, "txtpwd", twipsRect(2640, 1680, 1095, 320));

    cmd_ok = place(new QPushButton(QStringLiteral("确定"), this), "cmd_ok",
                   twipsRect(1560, 2400, 615, 375));
    cmd_cancel = place(new QPushButton(QStringLiteral("取消"), this), "cmd_cancel",
                       twipsRect(2640, 2400, 615, 375));
    for (QPushButton* button : {cmd_ok, cmd_cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    QFont normal = cmd_ok->font();
    normal.setBold(false);
    cmd_ok->setFont(normal);

    setTabOrder(txtserver, txtsakl);
    setTabOrder(txtsakl, Combo1);
    setTabOrder(Combo1, txtpwd);
    setTabOrder(txtpwd, cmd_ok);
    setTabOrder(cmd_ok, cmd_cancel);
    txtserver->setFocus();

    enterToTab_ = new EnterToTabFilter(this);
    // The combo box takes the keys of its own text part, so it is watched once, as a whole.
    for (QWidget* input : {static_cast<QWidget*>(txtserver), static_cast<QWidget*>(txtsakl),
                           static_cast<QWidget*>(Combo1), static_cast<QWidget*>(txtpwd)})
        input->installEventFilter(enterToTab_);

    connect(cmd_ok, &QPushButton::clicked, this, &frmland::cmdOkClick);
    connect(cmd_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmland::cmdOkClick()
{
    m_.strServer.clear();
    m_.strSaPassword.clear();

    QFont bold = cmd_ok->font();
    bold.setBold(true);
    cmd_ok->setFont(bold);

    if (txtserver->text().isEmpty()) {
        messages_.show(QStringLiteral("请输入要连接的服务器名"), QStringLiteral("提示"));
        txtserver->setFocus();
        return;
    }
    if (Combo1->currentIndex() < 0) {
        messages_.show(QStringLiteral("请输入用户名"));
        Combo1->setFocus();
        return;
    }
    switch (loginPassword_.check(txtpwd->text())) {
    case LoginPasswordStore::Check::Match:
        break;
    case LoginPasswordStore::Check::NotSet:
        messages_.show(LoginPasswordStore::howToSetMessage());
        txtpwd->setFocus();
        return;
    case LoginPasswordStore::Check::Mismatch:
        messages_.show(QStringLiteral("口令错误"));
        txtpwd->setFocus();
        return;
    }

    m_.strServer = txtserver->text();
    m_.strSaPassword = txtsakl->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    OpenSystemConnection(m_);
    QApplication::restoreOverrideCursor();
    if (!m_.isConnected()) {
        messages_.show(connectionFailureMessage());
        return;
    }

    accept();
    if (mainWindow_) {
        mainWindow_->show();
        mainWindow_->raise();
        mainWindow_->activateWindow();
    }
}

void frmland::keyPressEvent(QKeyEvent* event)
{
    // Neither button is the cancel button: Escape closes nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
