#pragma once

#include "userinterface.h"

#include <QList>
#include <QString>

// The tool's one message box: the given text, the given title (or the application title when
// none is given), the given buttons, and an icon only where asked for.
//
// In test mode nothing is shown: every box asked for is recorded, and the answer is the next
// one queued with setNextAnswer (OK, or Yes for a Yes/No question, when none is queued), so
// that no test ever waits on a real modal box.
class MessageBox : public MessageBoxInterface {
public:
    struct Shown {
        QString text;
        QString title; // as the user sees it
        Buttons buttons;
        Icon icon;
    };

    Answer show(const QString& text, const QString& title = QString(),
                Buttons buttons = Buttons::Ok, Icon icon = Icon::None) override;

    void setTestMode(bool on) { m_testMode = on; }
    bool testMode() const { return m_testMode; }
    void setNextAnswer(Answer answer) { m_nextAnswers.append(answer); }
    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    void clearShown() { m_shown.clear(); }

private:
    Answer showModal(const QString& text, const QString& title, Buttons buttons, Icon icon);

    bool m_testMode = false;
    QList<Answer> m_nextAnswers;
    QList<Shown> m_shown;
};
