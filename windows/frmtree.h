#pragma once

#include "treegeometry.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

class MessageBoxInterface;
class QTreeWidget;
class QTreeWidgetItem;
struct Module1;

// The template tree window: a borderless child of the main window whose tree chooses the
// template to copy. A click on a document or custom node stores the choice in the shared state
// and opens the copy dialog; the node "关于本工具" opens the About box.
class frmtree : public QWidget {
    Q_OBJECT

public:
    frmtree(Module1& m, MessageBoxInterface& messages, QWidget* parent = nullptr);

    // The tree window's Width and the tree's Width and Top, in twips, for the About box.
    TreeGeometry treeGeometry() const;

    // Runs the click action of the node with this key; a heading does nothing.
    void NodeClick(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildTree();
    void openCopyDialog(const QString& prompt);
    void openAboutBox();

    Module1& m_;
    MessageBoxInterface& messages_;
    QPixmap background_;
    QIcon ImageList1; // the one node image
    QTreeWidget* tvmywork = nullptr;
};
