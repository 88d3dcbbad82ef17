#pragma once

#include <QMainWindow>

class LoginPasswordStore;
class MessageBoxInterface;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class frmtree;
struct Module1;

// The main window: an MDI frame holding the template tree, a menu that opens the connection
// dialog and ends the tool, and a status bar of fixed texts. Every way of closing it asks first.
class frmmdi : public QMainWindow {
    Q_OBJECT

public:
    frmmdi(Module1& m, MessageBoxInterface& messages, const LoginPasswordStore& loginPassword,
           QWidget* parent = nullptr);

    // The exit question's title, which is not the application title.
    static QString exitQuestionTitle();

    frmtree* treeWindow() const;

    // Unloads every open window of the tool but this one, the most recently opened first.
    void UnloadOtherForms();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void createStatusBar();
    void Load();
    void mnuljszClick();
    void fillWindowMenu();

    Module1& m_;
    MessageBoxInterface& messages_;
    const LoginPasswordStore& loginPassword_;

    QMdiArea* mdiArea = nullptr;
    QMdiSubWindow* treeSubWindow_ = nullptr;
    QMenu* mnuSystem = nullptr;
    QAction* mnuBar1 = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuWindow = nullptr;
    QAction* mnuljsz = nullptr;
    QLabel* statusPanels_[4] = {};
};
