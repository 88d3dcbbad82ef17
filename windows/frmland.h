#pragma once

#include <QDialog>

class EnterToTabFilter;
class LoginPasswordStore;
class MessageBoxInterface;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct Module1;

// The connection dialog "连接服务器": the server name, the sa password, the tool's user and its
// login password. OK checks them in order, stores the server name and the sa password, and
// tries the connection; once it is open the dialog closes and the main window comes forward.
class frmland : public QDialog {
    Q_OBJECT

public:
    // mainWindow is brought to the front after a successful connection; it may be null.
    frmland(Module1& m, MessageBoxInterface& messages, const LoginPasswordStore& loginPassword,
            QWidget* mainWindow, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void cmdOkClick();

    Module1& m_;
    MessageBoxInterface& messages_;
    const LoginPasswordStore& loginPassword_;
    QWidget* mainWindow_;
    EnterToTabFilter* enterToTab_ = nullptr;

    QLabel* Image1 = nullptr;
    QLabel* lblserver = nullptr;
    QLabel* lbldatapwd = nullptr;
    QLabel* lbluser = nullptr;
    QLabel* lblpwd = nullptr;
    QLineEdit* txtserver = nullptr;
    QLineEdit* txtsakl = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* txtpwd = nullptr;
    QPushButton* cmd_ok = nullptr;
    QPushButton* cmd_cancel = nullptr;
};
