#pragma once

#include <QLabel>
#include <QLatin1String>
#include <QRect>
#include <QString>

// Every named control carries its name as objectName, so the windows' code, their tests and
// the suite's own names agree.
template <typename Widget>
Widget* place(Widget* widget, const char* name, const QRect& geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// A label sized to its text, which never takes the focus.
inline QLabel* fixedLabel(QWidget* parent, const char* name, const QString& text,
                          const QRect& geometry)
{
    auto* label = place(new QLabel(text, parent), name, geometry);
    label->setFocusPolicy(Qt::NoFocus);
    label->adjustSize();
    return label;
}
