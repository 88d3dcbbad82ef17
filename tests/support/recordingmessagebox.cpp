#include "recordingmessagebox.h"

MessageBoxInterface::Answer RecordingMessageBox::show(const QString& text, const QString& title,
                                                      Buttons buttons, Icon icon)
{
    m_shown.append({text, effectiveTitle(title), buttons, icon});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

QStringList RecordingMessageBox::texts() const
{
    QStringList all;
    for (const Shown& box : m_shown)
        all.append(box.text);
    return all;
}
