#include "frmfzcx.h"

#include "accountentry.h"
#include "accountlists.h"
#include "copydriver.h"
#include "dberror.h"
#include "dbfailure.h"
#include "dropdowncombobox.h"
#include "module1.h"
#include "sqltext.h"
#include "systemconnection.h"
#include "templatekind.h"
#include "templatelookups.h"
#include "controlplacement.h"
#include "toolappearance.h"
#include "twipsgeometry.h"
#include "userinterface.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace {

const QString& hint()
{
    static const QString title = QStringLiteral("提示");
    return title;
}

DropDownComboBox* dropDownList(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* list = place(new DropDownComboBox(parent), name, geometry);
    list->setEditable(false);
    return list;
}

} // namespace

frmfzcx::frmfzcx(Module1& m, MessageBoxInterface& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_(m), messages_(messages)
{
    setObjectName(QStringLiteral("frmfzcx"));
    setWindowTitle(QStringLiteral("选择条件"));
    setWindowIcon(toolWindowIcon());
    setModal(true);
    // The client area's top-left corner opens at a fixed place on the screen, not centred.
    setGeometry(QRect(QPoint(twipsToPixels(2850), twipsToPixels(2535)), twipsSize(6450, 3735)));
    createControls();
}

void frmfzcx::createControls()
{
    Label6 = place(new QLabel(this), "Label6", twipsRect(240, 120, 6015, 375));

    Frame1 = place(new QGroupBox(QStringLiteral("源账套年度"), this), "Frame1",
                   twipsRect(240, 480, 6015, 975));
    Label4 = fixedLabel(Frame1, "Label4", QStringLiteral("账套："), twipsRect(240, 420, 540, 180));
    comzt = dropDownList(Frame1, "comzt", twipsRect(840, 360, 3495, 300));
    comn1 = dropDownList(Frame1, "comn1", twipsRect(4560, 360, 975, 300));
    Label3 = fixedLabel(Frame1, "Label3", QStringLiteral("年"), twipsRect(5640, 420, 180, 180));

    Frame2 = place(new QGroupBox(QStringLiteral("目的账套年度"), this), "Frame2",
                   twipsRect(240, 1680, 6015, 1095));
    Label1 = fixedLabel(Frame2, "Label1", QStringLiteral("账套："), twipsRect(120, 480, 540, 180));
    comzt2 = dropDownList(Frame2, "comzt2", twipsRect(840, 420, 3495, 300));
    comn2 = dropDownList(Frame2, "comn2", twipsRect(4560, 420, 975, 300));
    Label2 = fixedLabel(Frame2, "Label2", QStringLiteral("年"), twipsRect(5640, 480, 180, 180));

    Label5 = place(new QLabel(this), "Label5", twipsRect(240, 3180, 3375, 255));
    // The name box lies over the right part of Label5, which reads as its caption.
    Text1 = place(new QLineEdit(this), "Text1", twipsRect(1440, 3120, 3135, 375));
    Text1->setMaxLength(std::numeric_limits<int>::max());
    cmdOK = place(new QPushButton(QStringLiteral("确定"), this), "cmdOK",
                  twipsRect(4680, 3120, 735, 375));
    cmdqx = place(new QPushButton(QStringLiteral("取消"), this), "cmdqx",
                  twipsRect(5520, 3120, 735, 375));
    // Neither button is pressed by Enter or Escape.
    for (QPushButton* button : {cmdOK, cmdqx}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    setTabOrder(comn1, cmdOK);
    setTabOrder(cmdOK, cmdqx);
    setTabOrder(cmdqx, comzt);
    setTabOrder(comzt, comzt2);
    setTabOrder(comzt2, comn2);
    setTabOrder(comn2, Text1);
    comn1->setFocus();

    connect(comn1, &DropDownComboBox::dropDown, this, &frmfzcx::comn1DropDown);
    connect(comn2, &DropDownComboBox::dropDown, this, &frmfzcx::comn2DropDown);
    connect(cmdOK, &QPushButton::clicked, this, &frmfzcx::cmdOKClick);
    connect(cmdqx, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmfzcx::ensureLoaded()
{
    if (!loaded_) {
        loaded_ = true;
        Load();
    }
    return !closedByLoad_;
}

void frmfzcx::setLabel6Caption(const QString& prompt)
{
    if (ensureLoaded())
        Label6->setText(prompt);
}

int frmfzcx::showModal()
{
    if (!ensureLoaded())
        return QDialog::Rejected;
    return exec();
}

void frmfzcx::Load()
{
    Label5->setText(m_.strTemplateGroup + QStringLiteral("：") + m_.strTemplateName);
    OpenSystemConnection(m_);
    if (!m_.isConnected()) {
        messages_.show(connectionFailureMessage());
        closedByLoad_ = true;
        return;
    }
    // A step that fails is passed over; the lists stay as far as they were filled.
    try {
        ComboBoxList source(comzt);
        ComboBoxList dest(comzt2);
        FillAccountCombos(m_, source, dest, messages_);
    } catch (const std::exception&) {
    }
    const bool custom = trimSpaces(m_.strTemplateName).isEmpty();
    Text1->setVisible(custom);
    Label6->setVisible(custom);
}

void frmfzcx::comn1DropDown()
{
    yearDropDown(comzt, comn1, QStringLiteral("请选择源账套"), m_.strSourceAccount, true);
}

void frmfzcx::comn2DropDown()
{
    yearDropDown(comzt2, comn2, QStringLiteral("请选择目的账套"), m_.strDestAccount, false);
}

void frmfzcx::yearDropDown(DropDownComboBox* accounts, DropDownComboBox* years,
                           const QString& chooseAccountMessage, QString& account, bool source)
{
    if (trimSpaces(accounts->currentText()).isEmpty()) {
        messages_.show(chooseAccountMessage, hint());
        return;
    }
    account = accountNumberOf(accounts->currentText());
    years->clear();
    OpenSystemConnection(m_);
    if (!m_.isConnected()) {
        messages_.show(connectionFailureMessage());
        return;
    }
    ComboBoxList list(years);
    if (source)
        FillSourceYears(m_, list, messages_);
    else
        FillDestYears(m_, list, messages_);
}

void frmfzcx::cmdOKClick()
{
    const QString sourceEntry = comzt->currentText();
    const QString destEntry = comzt2->currentText();
    const QString sourceYear = trimSpaces(comn1->currentText());
    const QString destYear = trimSpaces(comn2->currentText());

    if (trimSpaces(sourceEntry).isEmpty()) {
        messages_.show(QStringLiteral("请选择源账套"), hint());
        return;
    }
    if (sourceYear.isEmpty()) {
        messages_.show(QStringLiteral("请选择源账套年度"), hint());
        return;
    }
    if (trimSpaces(destEntry).isEmpty()) {
        messages_.show(QStringLiteral("请选择目的账套"), hint());
        return;
    }
    if (destYear.isEmpty()) {
        messages_.show(QStringLiteral("请选择目的账套年度"), hint());
        return;
    }
    if (accountNumberOf(sourceEntry) == accountNumberOf(destEntry) && sourceYear == destYear) {
        messages_.show(QStringLiteral("账套相同时,年度不能相同"), hint());
        return;
    }
    const bool customDisplay = m_.strTemplateGroup == displayKindLabel();
    const bool customPrint = m_.strTemplateGroup == printKindLabel();
    if (customDisplay || customPrint) {
        const QString typedName = trimSpaces(Text1->text());
        if (typedName.isEmpty()) {
            messages_.show(customDisplay
                               ? QStringLiteral("复制自定义显示模版时，单据模版名称不能为空")
                               : QStringLiteral("复制自定义打印模版时，单据模版名称不能为空"),
                           hint());
            Text1->setFocus();
            return;
        }
        m_.strTemplateName = typedName;
    }

    m_.strSourceAccount = accountNumberOf(sourceEntry);
    m_.strDestAccount = accountNumberOf(destEntry);
    m_.strSourceYear = sourceYear;
    m_.strDestYear = destYear;
    m_.strSourceDb = accountYearDatabaseName(m_.strSourceAccount, m_.strSourceYear);
    m_.strDestDb = accountYearDatabaseName(m_.strDestAccount, m_.strDestYear);

    if (messages_.show(QStringLiteral("确定要复制吗？"), hint(),
                       MessageBoxInterface::Buttons::OkCancel)
        != MessageBoxInterface::Answer::Ok)
        return;

    // The copy runs on the connection of the last Load or drop-down; OK makes none.
    const QString name = trimSpaces(m_.strTemplateName);
    try {
        FindTemplateIdByName(m_, messages_, trimSpaces(m_.strSourceDb), name);
    } catch (const DbError& error) {
        reportDatabaseFailure(messages_, m_, QStringLiteral("查找源账套模版失败。"), error);
        return;
    }
    if (trimSpaces(m_.strFoundVtId).isEmpty()) {
        messages_.show(QStringLiteral("源账套无名称为") + name
                           + QStringLiteral("的显示模版，复制不成功。"),
                       hint());
        return;
    }
    CopyTemplate(m_, messages_);
}

void frmfzcx::keyPressEvent(QKeyEvent* event)
{
    // Escape closes nothing here: the dialog has no cancel button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
