#include "templatelookups.h"

#include "dberror.h"
#include "module1.h"
#include "sqltext.h"
#include "templatekind.h"
#include "userinterface.h"

namespace {

// The database part of a three-part name, trimmed; refused unless it is a plain name.
QString databasePart(const QString& database)
{
    const QString name = trimSpaces(database);
    if (!isPlainDatabaseName(name))
        throw DbError(QStringLiteral("数据库名称不合法：") + name);
    return name;
}

bool templateNameMissing(const Module1& m, MessageBoxInterface& box)
{
    if (!trimSpaces(m.strTemplateName).isEmpty())
        return false;
    box.show(QStringLiteral("要复制的单据名称不能为空"), QStringLiteral("提示"));
    return true;
}

// Runs the look-up's statement on a fresh rsWork; true when it gave a first row.
bool runLookup(Module1& m, const QString& statement)
{
    m.rsWork = std::make_unique<Recordset>();
    m.rsWork->setCursorLocation(Recordset::adUseClient);
    m.strSql[3] = statement;
    m.rsWork->open(m.strSql[3], *m.cnSystem);
    return m.rsWork->isOpen() && !m.rsWork->eof();
}

// The first field of the first row, or null when there is no row.
QVariant firstValue(Module1& m, const QString& statement)
{
    return runLookup(m, statement) ? m.rsWork->field(0) : QVariant();
}

QString plusOne(const QVariant& value)
{
    return QString::number(value.toLongLong() + 1);
}

} // namespace

void FindTemplateIdByName(Module1& m, MessageBoxInterface& box, const QString& database,
                          const QString& templateName)
{
    m.strFoundVtId.clear();
    if (templateNameMissing(m, box))
        return;
    const QString mode = templateModeOf(templateKindOf(m.strTemplateGroup));
    const QVariant id = firstValue(
        m, QStringLiteral("select vt_id  from ") + databasePart(database)
               + QStringLiteral("..VoucherTemplates  where vt_name =")
               + quotedLiteral(trimSpaces(templateName)) + QStringLiteral("  and vt_templatemode='")
               + mode + QStringLiteral("' order by vt_controlstyle desc"));
    if (!id.isNull())
        m.strFoundVtId = id.toString();
}

void FindTemplateIdById(Module1& m, MessageBoxInterface& box, const QString& database,
                        const QString& templateId)
{
    m.strFoundVtId.clear();
    if (templateNameMissing(m, box))
        return;
    const QVariant id = firstValue(m, QStringLiteral("select vt_id  from ") + databasePart(database)
                                          + QStringLiteral("..VoucherTemplates  where vt_id =")
                                          + quotedLiteral(trimSpaces(templateId)));
    if (!id.isNull())
        m.strFoundVtId = id.toString();
}

void NextTemplateId(Module1& m, MessageBoxInterface& box, const QString& database)
{
    m.strFoundVtId.clear();
    if (templateNameMissing(m, box))
        return;
    const QVariant highest = firstValue(m, QStringLiteral("select max(VT_ID) as VT_ID  from ")
                                               + databasePart(database)
                                               + QStringLiteral("..VoucherTemplates"));
    if (!highest.isNull())
        m.strFoundVtId = plusOne(highest);
}

void NextDestLabelAutoId(Module1& m, const QString& database)
{
    m.strLabelAutoId = QStringLiteral("0");
    const QVariant highest = firstValue(m, QStringLiteral("select max(autoid)  from ")
                                               + databasePart(database)
                                               + QStringLiteral("..VoucherFiexdLabel_Lang"));
    // An empty label table gives NULL: the answer stays "0".
    if (!highest.isNull())
        m.strLabelAutoId = plusOne(highest);
}

void MinSourceLabelAutoId(Module1& m, const QString& database, const QString& templateId)
{
    m.strSourceMinAutoId = QStringLiteral("0");
    const QVariant lowest = firstValue(
        m, QStringLiteral("select min(autoid)  from ") + databasePart(database)
               + QStringLiteral("..VoucherFiexdLabel_Lang where vt_id =")
               + quotedLiteral(trimSpaces(templateId)));
    if (!lowest.isNull())
        m.strSourceMinAutoId = QString::number(lowest.toLongLong());
}
