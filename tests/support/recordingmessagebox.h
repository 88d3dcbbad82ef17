#pragma once

#include "userinterface.h"

#include <QList>
#include <QString>

// A message box that never blocks: it records every box asked for and gives queued answers
// (OK, or Yes for a question, when none is queued).
class RecordingMessageBox : public MessageBoxInterface {
public:
    struct Shown {
        QString text;
        QString title; // as the user sees it: the application title when none was given
        Buttons buttons;
        Icon icon;
    };

    Answer show(const QString& text, const QString& title, Buttons buttons, Icon icon) override;

    void setNextAnswer(Answer answer) { m_answers.append(answer); }
    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QList<Answer> m_answers;
};
