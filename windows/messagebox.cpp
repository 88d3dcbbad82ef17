#include "messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

MessageBoxInterface::Answer defaultAnswer(MessageBoxInterface::Buttons buttons)
{
    return buttons == MessageBoxInterface::Buttons::YesNo ? MessageBoxInterface::Answer::Yes
                                                          : MessageBoxInterface::Answer::Ok;
}

} // namespace

MessageBoxInterface::Answer MessageBox::show(const QString& text, const QString& title,
                                             Buttons buttons, Icon icon)
{
    const QString shownTitle = effectiveTitle(title);
    m_shown.append({text, shownTitle, buttons, icon});
    if (!m_testMode)
        return showModal(text, shownTitle, buttons, icon);
    if (m_nextAnswers.isEmpty())
        return defaultAnswer(buttons);
    return m_nextAnswers.takeFirst();
}

QStringList MessageBox::texts() const
{
    QStringList result;
    for (const Shown& s : m_shown)
        result.append(s.text);
    return result;
}

MessageBoxInterface::Answer MessageBox::showModal(const QString& text, const QString& title,
                                                  Buttons buttons, Icon icon)
{
    // Over whatever window is in front, as the platform's own box would be.
    QMessageBox box(icon == Icon::Question ? QMessageBox::Question : QMessageBox::NoIcon, title,
                    text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("messageBox"));
    // The buttons read as they do everywhere else in the tool: in Chinese.
    switch (buttons) {
    case Buttons::Ok:
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.addButton(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.addButton(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.addButton(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}
