#include "frmmdi.h"

#include "frmland.h"
#include "frmtree.h"
#include "toolappearance.h"
#include "twipsgeometry.h"
#include "userinterface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>

frmmdi::frmmdi(Module1& m, MessageBoxInterface& messages, const LoginPasswordStore& loginPassword,
               QWidget* parent)
    : QMainWindow(parent), m_(m), messages_(messages), loginPassword_(loginPassword)
{
    setObjectName(QStringLiteral("frmmdi"));
    setWindowIcon(toolWindowIcon());

    // The empty area keeps the platform's workspace colour, QMdiArea's own background.
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdiArea);

    createMenus();
    createStatusBar();
    // The restored size; the window opens maximised (see main).
    resize(twipsToPixels(11025), twipsToPixels(7305) + menuBar()->sizeHint().height()
                                     + statusBar()->height());
    Load();
}

QString frmmdi::exitQuestionTitle()
{
    return QStringLiteral("Morvane软件模版复制");
}

void frmmdi::createMenus()
{
    mnuSystem = menuBar()->addMenu(QStringLiteral("系统(&S)"));
    mnuSystem->setObjectName(QStringLiteral("mnuSystem"));
    mnuBar1 = mnuSystem->addSeparator();
    mnuBar1->setObjectName(QStringLiteral("mnuBar1"));
    mnuExit = mnuSystem->addAction(QStringLiteral("退出(&X)"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    // The platform's list of the open child windows.
    mnuWindow = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    mnuWindow->setObjectName(QStringLiteral("mnuWindow"));
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmmdi::fillWindowMenu);

    // An entry of the menu bar itself, with no items: a click opens the connection dialog.
    mnuljsz = menuBar()->addAction(QStringLiteral("连接设置"));
    mnuljsz->setObjectName(QStringLiteral("mnuljsz"));
    connect(mnuljsz, &QAction::triggered, this, &frmmdi::mnuljszClick);
}

void frmmdi::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("stsStatusBar"));
    bar->setFont(songtiFont(9));
    bar->setFixedHeight(twipsToPixels(300));
    bar->setSizeGripEnabled(false);
    const QString openingTexts[4] = {QStringLiteral("待命"), QString(),
                                     QStringLiteral("企业应用集成"), QString()};
    const int stretch[4] = {1, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(openingTexts[i], bar);
        panel->setObjectName(QStringLiteral("stsPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(3);
        bar->addPermanentWidget(panel, stretch[i]);
        statusPanels_[i] = panel;
    }
}

void frmmdi::Load()
{
    auto* tree = new frmtree(m_, messages_);
    treeSubWindow_ = mdiArea->addSubWindow(tree, Qt::SubWindow | Qt::FramelessWindowHint);
    treeSubWindow_->setObjectName(QStringLiteral("frmtreeFrame"));
    treeSubWindow_->setAttribute(Qt::WA_DeleteOnClose);
    treeSubWindow_->setGeometry(twipsRect(0, 420, 15255, 9885));
    treeSubWindow_->show();

    statusPanels_[1]->setText(QStringLiteral("操作员："));
    setWindowTitle(QStringLiteral("MorvaneQuillmar(CeldwickMorvane测试1.7版)"));
}

frmtree* frmmdi::treeWindow() const
{
    return findChild<frmtree*>(QStringLiteral("frmtree"));
}

void frmmdi::mnuljszClick()
{
    frmland dialog(m_, messages_, loginPassword_, this);
    dialog.exec();
}

void frmmdi::fillWindowMenu()
{
    mnuWindow->clear();
    const QList<QMdiSubWindow*> children = mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (int i = 0; i < children.size(); ++i) {
        QMdiSubWindow* child = children.at(i);
        QAction* entry = mnuWindow->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(child->widget()->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(child == mdiArea->activeSubWindow());
        connect(entry, &QAction::triggered, this,
                [this, child = QPointer<QMdiSubWindow>(child)] {
                    if (child)
                        mdiArea->setActiveSubWindow(child);
                });
    }
}

void frmmdi::UnloadOtherForms()
{
    // The tool's open windows in the order they were opened: the child windows first (the
    // tree opens with this window), then any other window still on screen.
    QList<QPointer<QWidget>> openWindows;
    for (QMdiSubWindow* child : mdiArea->subWindowList(QMdiArea::CreationOrder))
        openWindows.append(child);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && !(window->windowType() == Qt::Popup)
            && !(window->windowType() == Qt::ToolTip))
            openWindows.append(window);
    }
    const int count = static_cast<int>(openWindows.size());
    for (int i = count - 1; i >= 0; --i) {
        // A window that does not unload is passed over.
        if (QWidget* window = openWindows.at(i))
            window->close();
    }
}

void frmmdi::closeEvent(QCloseEvent* event)
{
    const auto answer = messages_.show(QStringLiteral("要退出系统吗？"), exitQuestionTitle(),
                                       MessageBoxInterface::Buttons::YesNo,
                                       MessageBoxInterface::Icon::Question);
    if (answer != MessageBoxInterface::Answer::Yes) {
        event->ignore();
        return;
    }
    UnloadOtherForms();
    event->accept();
}
