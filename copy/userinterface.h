#pragma once

#include <QString>

// The engine never shows a window: it talks to the user through these two interfaces, which
// the windows implement (and tests implement too).

inline const QString& applicationTitle()
{
    static const QString title = QStringLiteral("Ferrowyn");
    return title;
}

class MessageBoxInterface {
public:
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Icon { None, Question };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~MessageBoxInterface() = default;

    // An empty title means none given: the box then bears the application title.
    virtual Answer show(const QString& text, const QString& title = QString(),
                        Buttons buttons = Buttons::Ok, Icon icon = Icon::None) = 0;

    static QString effectiveTitle(const QString& title)
    {
        return title.isEmpty() ? applicationTitle() : title;
    }
};

class ListControlInterface {
public:
    virtual ~ListControlInterface() = default;
    virtual void clear() = 0;
    virtual void addItem(const QString& text) = 0;
};
