#include "templatetables.h"

namespace templatetables {

namespace {

QStringList split(const char* list)
{
    return QString::fromLatin1(list).split(QLatin1Char(','));
}

const char* const kHeaderColumns =
    "VT_ID,VT_CardNumber,VT_TemplateMode,VT_Width,VT_Height,VT_BodyWidth,VT_BodyHeight,"
    "VT_SelfDef1,VT_SelfDef2,VT_SelfDef3,VT_Memo,VT_Lock,VT_TitleTop,VT_TitleLeft,VT_PageHeader,"
    "VT_BodyFixedCols,VT_BodyMaxRows,VT_GridStyle,VT_WorkAreaColor,VT_FiexdColor,VT_TotalColor,"
    "VT_ControlStyle,VT_GridPrnRows,VT_GridPrnRowHeight,VT_PrintTemplID,VT_AutoCalc,"
    "VT_PageSubTotal,VT_PageTotal,VT_PrintGrid,nAutoCalcWidth,nPrintSeril,nPrintGridLine,"
    "vt_bodytop,vt_bodyleft,VT_ReservedInfo";

const char* const kHeaderLangColumns =
    "vt_cardnumber,vt_id,vt_name,vt_titlename,vt_titlefontstate,vt_foot,localeid,"
    "VT_GridStyleHead,VT_GridStyleBody,VT_GridStyleTotal,VT_Header,VT_footHeaderFont";

const char* const kItemColumns =
    "VT_ID,CardNum,CardItemNum,CanNotSelect,ShowIT,LinkIt,LinkTbl,LinkField,TableName,FieldName,"
    "FieldType,ReferType,ReferTable,CardSection,CanModify,MaxLength,MaxShowLen,NumPoint,IsNull,"
    "CanDelete,UserCheck,UserPrompt,FormatChar,IsMain,NeedSum,CalcField,AliasNum,isSelfDef,"
    "Height,TabIndex,DefaultValue,IsFixedLenght,FormatData,PrintCaption,PrintUpcase,"
    "PrintInterval,DataSource,EnterType,DataRule,ValidityCheck,ReserveSegTitlePos,BuildArchives,"
    "ReferReturnField,cmemo,nBorder,cox,coy,width,EnumType,IsEnum,EnumTypeString,bZeroAllowable,"
    "iFlags,vValueDefault,refObject,AutoFillRule";

const char* const kItemLangInsertColumns =
    "vt_id,cardnum,carditemname,cardformula1,cardformula2,fontstate,fieldname,cardsection,"
    "localeid,GUID";

const char* const kItemLangSelectColumns =
    "vt_id,cardnum,carditemname,cardformula1,cardformula2,fontstate,fieldname,cardsection,"
    "localeid,newid()";

const char* const kFixedLabelColumns =
    "autoid,VT_ID,X,Y,Width,Height,FontState,Text,nBorder,nActionText,nActionSource,nRow,sCol,"
    "PrintInterval,PrintUpcase,localeid";

// The display template's select list names this column in another case; the server matches
// names without regard to case.
constexpr int kDataRulePosition = 38;

} // namespace

const QString& headerTable()
{
    static const QString name = QStringLiteral("VoucherTemplates_base");
    return name;
}

const QString& headerLangTable()
{
    static const QString name = QStringLiteral("VoucherTemplates_lang");
    return name;
}

const QString& fixedLabelTable()
{
    static const QString name = QStringLiteral("VoucherFiexdLabel_Lang");
    return name;
}

const QString& templatesView()
{
    static const QString name = QStringLiteral("VoucherTemplates");
    return name;
}

QString itemTable(TemplateKind kind)
{
    return kind == TemplateKind::Print ? QStringLiteral("VoucherItems_prn_base")
                                       : QStringLiteral("VoucherItems_base");
}

QString itemLangTable(TemplateKind kind)
{
    return kind == TemplateKind::Print ? QStringLiteral("VoucherItems_prn_lang")
                                       : QStringLiteral("VoucherItems_lang");
}

QStringList headerColumns() { return split(kHeaderColumns); }
QStringList headerLangColumns() { return split(kHeaderLangColumns); }
QStringList itemInsertColumns() { return split(kItemColumns); }

QStringList itemSelectColumns(TemplateKind kind)
{
    QStringList columns = split(kItemColumns);
    if (kind == TemplateKind::Display)
        columns[kDataRulePosition] = QStringLiteral("dataRule");
    return columns;
}

QStringList itemLangInsertColumns() { return split(kItemLangInsertColumns); }
QStringList itemLangSelectColumns() { return split(kItemLangSelectColumns); }
QStringList fixedLabelInsertColumns() { return split(kFixedLabelColumns); }
QStringList fixedLabelCopiedColumns() { return split(kFixedLabelColumns).mid(2); }

QString joined(const QStringList& columns)
{
    return columns.join(QLatin1Char(','));
}

} // namespace templatetables
