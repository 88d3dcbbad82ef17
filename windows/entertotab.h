#pragma once

#include <QObject>

// The Enter key moves the focus on as the Tab key does: for a key code of 13 a Tab keystroke is
// queued for whatever widget has the focus once the key handler has ended. The code itself is
// left as it came, so the Enter key still reaches the input.
void EnterToTab(int keyAscii);

// The key handler shared by the connection dialog's inputs: calls EnterToTab with each key
// pressed in the watched widgets and lets every key through.
class EnterToTabFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
