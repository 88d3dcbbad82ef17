#pragma once

// What the window tests share: a login password store of their own, a way to act inside a
// modal dialog's loop, and a mouse click on a node of the template tree.

#include "loginpasswordstore.h"

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTest>

#include <functional>
#include <memory>

#include <sodium.h>

// Settings in a temporary folder, so that no test touches the user's real settings, and a hash
// cheap enough for tests.
class TestLoginPassword {
public:
    TestLoginPassword()
        : m_settings(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat),
          m_store(m_settings, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN)
    {
    }
    LoginPasswordStore& store() { return m_store; }
    QSettings& settings() { return m_settings; }

private:
    QTemporaryDir m_dir;
    QSettings m_settings;
    LoginPasswordStore m_store;
};

// Runs an action inside the loop of the next modal window that opens (polling
// QApplication::activeModalWidget), then closes that window if the action left it open.
// A window that never opens is simply not seen: seen() tells.
class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalDriver(Action action = {}) : m_action(std::move(action))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start();
    }

    int seen() const { return m_seen; }
    bool wasActive() const { return m_active; }
    QString className() const { return m_className; }
    QString objectName() const { return m_objectName; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || m_busy)
            return;
        m_busy = true;
        m_timer.stop();
        ++m_seen;
        m_className = QString::fromLatin1(modal->metaObject()->className());
        m_objectName = modal->objectName();
        QPointer<QWidget> guard(modal);
        // Keys go where the focus is, which the window gets once it is active.
        m_active = QTest::qWaitForWindowActive(modal);
        if (m_action && guard)
            m_action(modal);
        if (guard && guard->isVisible())
            guard->close();
        m_busy = false;
    }

    Action m_action;
    QTimer m_timer;
    int m_seen = 0;
    bool m_busy = false;
    bool m_active = false;
    QString m_className;
    QString m_objectName;
};

inline QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& key)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    }
    return nullptr;
}

// Opens the node's ancestors and clicks the node with the mouse, as the user would.
inline bool clickNode(QTreeWidget* tree, const QString& key)
{
    QTreeWidgetItem* item = findNode(tree, key);
    if (!item)
        return false;
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    if (!rect.isValid())
        return false;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    return true;
}

template <typename T>
T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}
