#include "frmtree.h"

#include "frmabout.h"
#include "frmfzcx.h"
#include "module1.h"
#include "templatetreenodes.h"
#include "toolappearance.h"
#include "twipsgeometry.h"

#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

namespace {

constexpr int kKeyRole = Qt::UserRole;

} // namespace

frmtree::frmtree(Module1& m, MessageBoxInterface& messages, QWidget* parent)
    : QWidget(parent), m_(m), messages_(messages), background_(treeBackground())
{
    setObjectName(QStringLiteral("frmtree"));
    setWindowTitle(QString());
    setWindowIcon(toolWindowIcon());
    resize(twipsSize(15255, 9885));

    // The selected node keeps the same picture: no highlighted variant.
    const QPixmap nodeImage = treeNodeIcon().pixmap(16, 16);
    ImageList1.addPixmap(nodeImage, QIcon::Normal);
    ImageList1.addPixmap(nodeImage, QIcon::Selected);

    tvmywork = new QTreeWidget(this);
    tvmywork->setObjectName(QStringLiteral("tvmywork"));
    tvmywork->setGeometry(twipsRect(0, 1320, 2655, 8535));
    tvmywork->setHeaderHidden(true);
    tvmywork->setColumnCount(1);
    tvmywork->setIconSize(QSize(16, 16));
    tvmywork->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvmywork->setSortingEnabled(false);
    tvmywork->setFocusPolicy(Qt::StrongFocus);
    setFocusPolicy(Qt::NoFocus);
    connect(tvmywork, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { NodeClick(item->data(0, kKeyRole).toString()); });

    // Load
    BuildTree();
}

void frmtree::BuildTree()
{
    QHash<QString, QTreeWidgetItem*> byKey;
    for (const templatetree::Node& node : templatetree::nodes()) {
        QTreeWidgetItem* item = node.parentKey.isEmpty()
            ? new QTreeWidgetItem(tvmywork)
            : new QTreeWidgetItem(byKey.value(node.parentKey));
        item->setText(0, node.text);
        item->setData(0, kKeyRole, node.key);
        item->setIcon(0, ImageList1);
        byKey.insert(node.key, item);
    }
}

TreeGeometry frmtree::treeGeometry() const
{
    TreeGeometry geometry;
    geometry.treeWidthTwips = pixelsToTwips(tvmywork->width());
    geometry.treeTopTwips = pixelsToTwips(tvmywork->y());
    geometry.windowWidthTwips = pixelsToTwips(width());
    return geometry;
}

void frmtree::NodeClick(const QString& key)
{
    const templatetree::ClickAction* action = templatetree::clickActionFor(key);
    if (!action)
        return;
    switch (action->kind) {
    case templatetree::ClickAction::Kind::Document:
        m_.strTemplateName = action->templateName;
        m_.strTemplateGroup = action->templateGroup;
        openCopyDialog(QString());
        break;
    case templatetree::ClickAction::Kind::About:
        openAboutBox();
        break;
    case templatetree::ClickAction::Kind::Custom:
        m_.strTemplateName = QString();
        m_.strTemplateGroup = action->templateGroup;
        openCopyDialog(action->prompt);
        break;
    }
}

void frmtree::openCopyDialog(const QString& prompt)
{
    // A fresh dialog for every opening; it loads at the first thing done with it, and when its
    // Load finds no connection it closes before it is ever shown.
    frmfzcx dialog(m_, messages_);
    if (!prompt.isEmpty())
        dialog.setLabel6Caption(prompt);
    dialog.showModal();
}

void frmtree::openAboutBox()
{
    frmAbout about(treeGeometry(), messages_);
    about.exec();
}

void frmtree::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The picture at its natural size from the top-left corner, not stretched.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawPixmap(0, 0, background_);
}
