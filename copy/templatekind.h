#pragma once

#include <QString>

// A template is shown on screen (display) or printed (print). The kind is told from the group
// the tree stored: a kind label for a custom template, or a module name for a document node.
enum class TemplateKind { Display, Print };

inline const QString& displayKindLabel()
{
    static const QString label = QStringLiteral("显示模版名称：");
    return label;
}

inline const QString& printKindLabel()
{
    static const QString label = QStringLiteral("打印模版名称：");
    return label;
}

// Every document node of the tree names a display template ("...显示模版", under
// "单据显示模版"), so a module name selects the display kind.
inline TemplateKind templateKindOf(const QString& templateGroup)
{
    return templateGroup == printKindLabel() ? TemplateKind::Print : TemplateKind::Display;
}

inline bool isCustomTemplateGroup(const QString& templateGroup)
{
    return templateGroup == displayKindLabel() || templateGroup == printKindLabel();
}

// The value of vt_templatemode for the kind.
inline QString templateModeOf(TemplateKind kind)
{
    return kind == TemplateKind::Print ? QStringLiteral("1") : QStringLiteral("0");
}
