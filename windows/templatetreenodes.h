#pragma once

#include <QList>
#include <QString>

// The template tree: its nodes in the order they are added, and the nodes that act on a click.
namespace templatetree {

struct Node {
    QString key;
    QString text;
    QString parentKey; // empty for a top-level node
};

// The 40 nodes; every parent comes before its children.
const QList<Node>& nodes();

struct ClickAction {
    enum class Kind { Document, About, Custom };
    Kind kind;
    QString key;
    QString templateName; // document: the vt_name; custom: empty
    QString templateGroup; // document: its module's name; custom: the kind label
    QString prompt;        // custom only: the copy dialog's prompt
};

// The nodes that do something when clicked, in the order their keys are tested.
const QList<ClickAction>& clickActions();

// The action of the key, compared exactly; nullptr for a heading.
const ClickAction* clickActionFor(const QString& key);

} // namespace templatetree
