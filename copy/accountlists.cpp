#include "accountlists.h"

#include "dberror.h"
#include "dbfailure.h"
#include "module1.h"
#include "sqltext.h"
#include "userinterface.h"

namespace {

// The text of one field; a Null gives an empty text.
QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

void fillYears(Module1& m, const QString& account, ListControlInterface& years,
               MessageBoxInterface& box)
{
    try {
        m.rsYears = std::make_unique<Recordset>();
        m.rsYears->setCursorLocation(Recordset::adUseClient);
        m.strSql[2] = QStringLiteral("select distinct cacc_id,iyear from qe_account_sub   where  "
                                     "iyear <> '9999' and cacc_id =")
            + quotedLiteral(account) + QStringLiteral(" order by iyear");
        m.rsYears->open(m.strSql[2], *m.cnSystem);
        while (!m.rsYears->eof()) {
            years.addItem(textOf(m.rsYears->field(1)));
            m.rsYears->moveNext();
        }
    } catch (const DbError& error) {
        reportDatabaseFailure(box, m, QStringLiteral("读取账套年度失败。"), error);
    }
}

} // namespace

void FillAccountCombos(Module1& m, ListControlInterface& comzt, ListControlInterface& comzt2,
                       MessageBoxInterface& box)
{
    // Only comzt is cleared: this runs while the dialog loads, when both lists are empty.
    comzt.clear();
    try {
        m.rsAccounts = std::make_unique<Recordset>();
        m.rsAccounts->setCursorLocation(Recordset::adUseClient);
        m.strSql[1] = QStringLiteral("select cacc_id,cacc_name,iyear,imonth from qe_account");
        m.rsAccounts->open(m.strSql[1], *m.cnSystem);
        if (m.rsAccounts->recordCount() <= 0) {
            box.show(QStringLiteral("无账套"), QStringLiteral("提示"));
            return;
        }
        while (!m.rsAccounts->eof()) {
            const QString entry = textOf(m.rsAccounts->field(0)) + QStringLiteral("--")
                + textOf(m.rsAccounts->field(1));
            comzt.addItem(entry);
            comzt2.addItem(entry);
            m.rsAccounts->moveNext();
        }
    } catch (const DbError& error) {
        reportDatabaseFailure(box, m, QStringLiteral("读取账套列表失败。"), error);
    }
}

void FillSourceYears(Module1& m, ListControlInterface& comn1, MessageBoxInterface& box)
{
    fillYears(m, m.strSourceAccount, comn1, box);
}

void FillDestYears(Module1& m, ListControlInterface& comn2, MessageBoxInterface& box)
{
    fillYears(m, m.strDestAccount, comn2, box);
}
