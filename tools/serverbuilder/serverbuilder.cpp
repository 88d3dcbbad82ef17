#include "serverbuilder.h"

#include "accountentry.h"
#include "embeddedserver.h"
#include "templatetables.h"

#include <QSet>
#include <QStringList>

namespace serverbuilder {

namespace {

using namespace templatetables;

// Columns that hold text in the suite's tables; every other listed column holds a number.
const QSet<QString>& textColumns()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* name :
             {"vt_cardnumber", "vt_selfdef1", "vt_selfdef2", "vt_selfdef3", "vt_memo",
              "vt_gridstyle", "vt_reservedinfo", "vt_name", "vt_titlename", "vt_titlefontstate",
              "vt_foot", "localeid", "vt_gridstylehead", "vt_gridstylebody", "vt_gridstyletotal",
              "vt_header", "vt_footheaderfont", "cardnum", "linktbl", "linkfield", "tablename",
              "fieldname", "refertable", "cardsection", "userprompt", "formatchar", "calcfield",
              "defaultvalue", "formatdata", "printcaption", "datasource", "datarule",
              "validitycheck", "referreturnfield", "cmemo", "enumtype", "enumtypestring",
              "vvaluedefault", "refobject", "autofillrule", "carditemname", "cardformula1",
              "cardformula2", "fontstate", "guid", "text", "nactiontext", "scol"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names;
}

bool isText(const QString& column)
{
    return textColumns().contains(column.toLower());
}

// Some of the suite's column names are words SQLite reserves (IsNull), so every name is quoted.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString quotedNames(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(quotedName(name));
    return quoted.join(QLatin1Char(','));
}

QString columnDefinition(const QString& name)
{
    const QString column = quotedName(name);
    if (name.compare(QLatin1String("autoid"), Qt::CaseInsensitive) == 0)
        return column + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    if (name.compare(QLatin1String("VT_GridPrnRowHeight"), Qt::CaseInsensitive) == 0)
        return column + QStringLiteral(" REAL");
    if (isText(name))
        return column + QStringLiteral(" TEXT COLLATE ") + QString::fromLatin1(embedded::textCollationName());
    return column + QStringLiteral(" INTEGER");
}

QString createTable(const QString& table, const QStringList& columns)
{
    QStringList definitions;
    for (const QString& column : columns)
        definitions.append(columnDefinition(column));
    return QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (")
        + definitions.join(QStringLiteral(", ")) + QStringLiteral(");\n");
}

QString sqlLiteral(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    return value.toString();
}

QString insertRow(const QString& table, const QStringList& columns, const QVariantList& values)
{
    QStringList literals;
    for (const QVariant& value : values)
        literals.append(sqlLiteral(value));
    return QStringLiteral("INSERT INTO ") + table + QLatin1Char('(') + quotedNames(columns)
        + QStringLiteral(") VALUES (") + literals.join(QLatin1Char(',')) + QStringLiteral(");\n");
}

// A value for a column of a template's row that differs between columns, rows and templates,
// with a NULL now and then and some text that a careless copy would mangle.
QVariant sampleValue(const QString& column, int columnIndex, int vtId, int row)
{
    const int seed = vtId * 1000 + row * 37 + columnIndex;
    if (seed % 11 == 0)
        return QVariant();
    if (isText(column)) {
        switch (seed % 4) {
        case 0: return QStringLiteral("%1_%2_%3").arg(column).arg(vtId).arg(row);
        case 1: return QStringLiteral("名称%1'行%2").arg(vtId).arg(row);
        case 2: return QStringLiteral("v%1 ").arg(seed); // a trailing blank must survive
        default: return QStringLiteral("a..b; -- %1").arg(seed);
        }
    }
    if (column.compare(QLatin1String("VT_GridPrnRowHeight"), Qt::CaseInsensitive) == 0)
        return seed / 4.0;
    return qlonglong(seed);
}

QVariantList sampleRow(const QStringList& columns, int vtId, int row)
{
    QVariantList values;
    for (int i = 0; i < columns.size(); ++i)
        values.append(sampleValue(columns.at(i), i, vtId, row));
    return values;
}

void setColumn(const QStringList& columns, QVariantList& values, const char* column,
               const QVariant& value)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            values[i] = value;
    }
}

} // namespace

void createServer(const QString& folder, const QString& saPassword,
                  const QList<AccountSet>& accounts)
{
    embedded::createServerFolder(folder, saPassword);
    QString script = QStringLiteral(
        "CREATE TABLE qe_account (cacc_id TEXT COLLATE CI_AS, cacc_name TEXT COLLATE CI_AS, "
        "iyear INTEGER, imonth INTEGER);\n"
        "CREATE TABLE qe_account_sub (cacc_id TEXT COLLATE CI_AS, iyear INTEGER);\n");
    const QStringList accountColumns = {QStringLiteral("cacc_id"), QStringLiteral("cacc_name"),
                                        QStringLiteral("iyear"), QStringLiteral("imonth")};
    const QStringList yearColumns = {QStringLiteral("cacc_id"), QStringLiteral("iyear")};
    for (const AccountSet& account : accounts) {
        const QVariant firstYear = account.years.isEmpty() ? QVariant() : account.years.first();
        script += insertRow(QStringLiteral("qe_account"), accountColumns,
                            {account.id, account.name, firstYear, qlonglong(1)});
        for (const QVariant& year : account.years)
            script += insertRow(QStringLiteral("qe_account_sub"), yearColumns, {account.id, year});
    }
    embedded::runAdminScript(folder, QStringLiteral("zksystem"), script);
}

void createAccountYear(const QString& folder, const QString& database)
{
    embedded::createDatabase(folder, database);
    QString script;
    script += createTable(headerTable(), headerColumns());
    script += createTable(headerLangTable(), headerLangColumns());
    for (TemplateKind kind : {TemplateKind::Display, TemplateKind::Print}) {
        script += createTable(itemTable(kind), itemInsertColumns());
        script += createTable(itemLangTable(kind), itemLangInsertColumns());
    }
    script += createTable(fixedLabelTable(), fixedLabelInsertColumns());
    // The look-ups read templates through this view; a copied template shows up in it as
    // soon as its header rows are in.
    script += QStringLiteral(
        "CREATE VIEW VoucherTemplates AS SELECT b.VT_ID AS vt_id, l.vt_name AS vt_name, "
        "b.VT_TemplateMode AS vt_templatemode, b.VT_ControlStyle AS vt_controlstyle "
        "FROM VoucherTemplates_base b JOIN VoucherTemplates_lang l "
        "ON l.vt_id = b.VT_ID AND l.localeid = 'zh-cn';\n");
    embedded::runAdminScript(folder, database, script);
}

void addTemplate(const QString& folder, const QString& database, const Template& t)
{
    const TemplateKind kind = t.print ? TemplateKind::Print : TemplateKind::Display;
    QString script = QStringLiteral("BEGIN;\n");

    const QStringList header = headerColumns();
    QVariantList headerValues = sampleRow(header, t.vtId, 0);
    setColumn(header, headerValues, "VT_ID", t.vtId);
    setColumn(header, headerValues, "VT_TemplateMode", t.print ? 1 : 0);
    setColumn(header, headerValues, "VT_ControlStyle", t.controlStyle);
    setColumn(header, headerValues, "VT_PrintTemplID", t.printTemplId);
    script += insertRow(headerTable(), header, headerValues);

    const QStringList headerLang = headerLangColumns();
    for (int i = 0; i < t.locales.size(); ++i) {
        QVariantList values = sampleRow(headerLang, t.vtId, i);
        setColumn(headerLang, values, "vt_id", t.vtId);
        setColumn(headerLang, values, "localeid", t.locales.at(i));
        setColumn(headerLang, values, "vt_name",
                  i == 0 ? t.name : t.name + QStringLiteral(" [") + t.locales.at(i) + QLatin1Char(']'));
        script += insertRow(headerLangTable(), headerLang, values);
    }

    const QStringList items = itemInsertColumns();
    for (int row = 0; row < t.itemCount; ++row) {
        QVariantList values = sampleRow(items, t.vtId, row);
        setColumn(items, values, "VT_ID", t.vtId);
        script += insertRow(itemTable(kind), items, values);
    }

    const QStringList itemLang = itemLangInsertColumns();
    const int itemLangCount = t.itemLangCount < 0 ? t.itemCount : t.itemLangCount;
    for (int row = 0; row < itemLangCount; ++row) {
        QVariantList values = sampleRow(itemLang, t.vtId, row);
        setColumn(itemLang, values, "vt_id", t.vtId);
        setColumn(itemLang, values, "GUID",
                  QStringLiteral("%1-0000-0000-0000-%2")
                      .arg(t.vtId, 8, 10, QLatin1Char('0'))
                      .arg(row, 12, 10, QLatin1Char('0')));
        script += insertRow(itemLangTable(kind), itemLang, values);
    }

    const QStringList labels = fixedLabelInsertColumns();
    for (const FixedLabel& label : t.labels) {
        QVariantList values = sampleRow(labels, t.vtId, int(label.autoId));
        setColumn(labels, values, "autoid", label.autoId);
        setColumn(labels, values, "VT_ID", t.vtId);
        setColumn(labels, values, "Text", label.text);
        script += insertRow(fixedLabelTable(), labels, values);
    }
    script += QStringLiteral("COMMIT;\n");
    embedded::runAdminScript(folder, database, script);
}

void runSql(const QString& folder, const QString& database, const QString& script)
{
    embedded::runAdminScript(folder, database, script);
}

void buildDemoServer(const QString& folder, const QString& saPassword)
{
    const QList<AccountSet> accounts = {
        {QStringLiteral("001"), QStringLiteral("演示账套一"),
         {qlonglong(2023), qlonglong(2024), qlonglong(2025), qlonglong(9999)}},
        {QStringLiteral("002"), QStringLiteral("演示账套二"),
         {qlonglong(2024), qlonglong(2025), qlonglong(9999)}},
    };
    createServer(folder, saPassword, accounts);
    const QStringList databases = {
        accountYearDatabaseName(QStringLiteral("001"), QStringLiteral("2023")),
        accountYearDatabaseName(QStringLiteral("001"), QStringLiteral("2024")),
        accountYearDatabaseName(QStringLiteral("001"), QStringLiteral("2025")),
        accountYearDatabaseName(QStringLiteral("002"), QStringLiteral("2024")),
        accountYearDatabaseName(QStringLiteral("002"), QStringLiteral("2025")),
    };
    for (const QString& database : databases)
        createAccountYear(folder, database);

    // The document templates the tree offers, laid out in 001 of 2024.
    const QStringList documentTemplates = {
        QStringLiteral("采购请购单显示模版"), QStringLiteral("采购订单显示模版"),
        QStringLiteral("到货单显示模版"), QStringLiteral("采购专用发票显示模版"),
        QStringLiteral("采购普通发票显示模版"), QStringLiteral("采购代管挂账确认单显示模版"),
        QStringLiteral("销售订单显示模版"), QStringLiteral("发货单显示模版"),
        QStringLiteral("退货单显示模版"), QStringLiteral("销售普通发票显示模版"),
        QStringLiteral("销售专用发票显示模版"), QStringLiteral("采购入库单显示模版"),
        QStringLiteral("其他入库单显示模版"), QStringLiteral("产成品入库单显示模版"),
        QStringLiteral("材料出库单显示模版"), QStringLiteral("销售出库单显示模版"),
        QStringLiteral("其他出库单显示模版"), QStringLiteral("调拨单显示模版"),
        QStringLiteral("限额领料单显示模版"), QStringLiteral("应付单显示模版"),
        QStringLiteral("应付付款单显示模版"), QStringLiteral("应付收款单显示模版"),
        QStringLiteral("应收单显示模版"), QStringLiteral("应收付款单显示模版"),
        QStringLiteral("应收收款单显示模版"), QStringLiteral("入库调整单显示模版"),
        QStringLiteral("出库调整单显示模版"),
    };
    const QString source = databases.at(1);
    qlonglong nextLabel = 1;
    for (int i = 0; i < documentTemplates.size(); ++i) {
        Template t;
        t.vtId = i + 1;
        t.name = documentTemplates.at(i);
        t.itemCount = 8 + i % 5;
        t.labels = {{nextLabel, QStringLiteral("制单人")}, {nextLabel + 1, QStringLiteral("审核人")},
                    {nextLabel + 3, QStringLiteral("备注")}};
        nextLabel += 4;
        addTemplate(folder, source, t);
    }
    Template customDisplay;
    customDisplay.vtId = 101;
    customDisplay.name = QStringLiteral("自定义销售订单");
    customDisplay.controlStyle = 3;
    customDisplay.itemCount = 12;
    customDisplay.labels = {{nextLabel, QStringLiteral("客户签字")}};
    addTemplate(folder, source, customDisplay);
    Template customPrint;
    customPrint.vtId = 102;
    customPrint.name = QStringLiteral("销售订单打印模版");
    customPrint.print = true;
    customPrint.itemCount = 10;
    customPrint.labels = {{nextLabel + 1, QStringLiteral("第 页")}, {nextLabel + 2, QStringLiteral("打印日期")}};
    addTemplate(folder, source, customPrint);

    // A destination that already holds an older layout of one template, to be replaced.
    Template older;
    older.vtId = 12;
    older.name = QStringLiteral("采购订单显示模版");
    older.itemCount = 2;
    older.labels = {{900, QStringLiteral("旧标签")}};
    addTemplate(folder, databases.at(4), older);
}

} // namespace serverbuilder
