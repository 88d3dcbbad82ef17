#include "entertotab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

constexpr int kEnter = 13;

void sendTabToFocus()
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(target, &press);
    if (!guard)
        return;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(guard, &release);
}

} // namespace

void EnterToTab(int keyAscii)
{
    if (keyAscii != kEnter)
        return;
    // Queued: the Tab acts after the Enter has been handled, on the widget focused by then.
    QMetaObject::invokeMethod(qApp, &sendTabToFocus, Qt::QueuedConnection);
}

bool EnterToTabFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            EnterToTab(kEnter);
    }
    return QObject::eventFilter(watched, event);
}
