// The copy batch's 24 texts, each compared whole with the texts the suite's tables expect.

#include "rowcopybatch.h"

#include <QTest>

namespace {

const QString kItemInsert = QStringLiteral(
    "VT_ID,CardNum,CardItemNum,CanNotSelect,ShowIT,LinkIt,LinkTbl,LinkField,TableName,FieldName,FieldType,ReferType,ReferTable,CardSection,CanModify,MaxLength,MaxShowLen,NumPoint,IsNull,CanDelete,UserCheck,UserPrompt,FormatChar,IsMain,NeedSum,CalcField,AliasNum,isSelfDef,Height,TabIndex,DefaultValue,IsFixedLenght,FormatData,PrintCaption,PrintUpcase,PrintInterval,DataSource,EnterType,DataRule,ValidityCheck,ReserveSegTitlePos,BuildArchives,ReferReturnField,cmemo,nBorder,cox,coy,width,EnumType,IsEnum,EnumTypeString,bZeroAllowable,iFlags,vValueDefault,refObject,AutoFillRule");
const QString kItemSelectDisplay = QStringLiteral(
    "VT_ID,CardNum,CardItemNum,CanNotSelect,ShowIT,LinkIt,LinkTbl,LinkField,TableName,FieldName,FieldType,ReferType,ReferTable,CardSection,CanModify,MaxLength,MaxShowLen,NumPoint,IsNull,CanDelete,UserCheck,UserPrompt,FormatChar,IsMain,NeedSum,CalcField,AliasNum,isSelfDef,Height,TabIndex,DefaultValue,IsFixedLenght,FormatData,PrintCaption,PrintUpcase,PrintInterval,DataSource,EnterType,dataRule,ValidityCheck,ReserveSegTitlePos,BuildArchives,ReferReturnField,cmemo,nBorder,cox,coy,width,EnumType,IsEnum,EnumTypeString,bZeroAllowable,iFlags,vValueDefault,refObject,AutoFillRule");
const QString kHeader = QStringLiteral(
    "VT_ID,VT_CardNumber,VT_TemplateMode,VT_Width,VT_Height,VT_BodyWidth,VT_BodyHeight,VT_SelfDef1,VT_SelfDef2,VT_SelfDef3,VT_Memo,VT_Lock,VT_TitleTop,VT_TitleLeft,VT_PageHeader,VT_BodyFixedCols,VT_BodyMaxRows,VT_GridStyle,VT_WorkAreaColor,VT_FiexdColor,VT_TotalColor,VT_ControlStyle,VT_GridPrnRows,VT_GridPrnRowHeight,VT_PrintTemplID,VT_AutoCalc,VT_PageSubTotal,VT_PageTotal,VT_PrintGrid,nAutoCalcWidth,nPrintSeril,nPrintGridLine,vt_bodytop,vt_bodyleft,VT_ReservedInfo");
const QString kHeaderLang = QStringLiteral(
    "vt_cardnumber,vt_id,vt_name,vt_titlename,vt_titlefontstate,vt_foot,localeid,VT_GridStyleHead,VT_GridStyleBody,VT_GridStyleTotal,VT_Header,VT_footHeaderFont");

QStringList displayTexts(const QString& S, const QString& D, const QString& s, const QString& d,
                         const QString& off)
{
    const QString dropRt = QStringLiteral("if exists (select * from  tempdb..sysobjects where name ='tmpVoucherRt') drop table tempdb..tmpVoucherRt");
    const QString dropPob = QStringLiteral("if exists (select * from  tempdb..sysobjects where name ='tmpVoucherPob') drop table tempdb..tmpVoucherPob");
    const QString rekeyPob = QStringLiteral("Update tempdb..tmpVoucherPob set VT_ID='") + d + QStringLiteral("'");
    const QString rekeyRt = QStringLiteral("Update tempdb..tmpVoucherRt set VT_ID='") + d + QStringLiteral("'");
    return {
        QStringLiteral("delete from  ") + D + QStringLiteral("..VoucherItems_base Where VT_ID='") + d + QStringLiteral("'"),
        QStringLiteral("delete from  ") + D + QStringLiteral("..VoucherItems_lang Where VT_ID='") + d + QStringLiteral("'"),
        QStringLiteral("delete from  ") + D + QStringLiteral("..VoucherTemplates_base Where VT_ID='") + d + QStringLiteral("'"),
        QStringLiteral("delete from  ") + D + QStringLiteral("..VoucherTemplates_lang Where VT_ID='") + d + QStringLiteral("'"),
        dropRt,
        dropPob,
        QStringLiteral("Select * into tempdb..tmpVoucherPob from ") + S + QStringLiteral("..VoucherItems_base Where VT_ID='") + s + QStringLiteral("'"),
        rekeyPob,
        QStringLiteral("Insert Into ") + D + QStringLiteral("..VoucherItems_base(") + kItemInsert + QStringLiteral(") Select ") + kItemSelectDisplay + QStringLiteral(" from tempdb..tmpVoucherPob"),
        QStringLiteral("Select * into tempdb..tmpVoucherRt from ") + S + QStringLiteral("..VoucherItems_lang Where VT_ID='") + s + QStringLiteral("'"),
        rekeyRt,
        QStringLiteral("Insert Into ") + D + QStringLiteral("..VoucherItems_lang(vt_id,cardnum,carditemname,cardformula1,cardformula2,fontstate,fieldname,cardsection,localeid,GUID) Select vt_id,cardnum,carditemname,cardformula1,cardformula2,fontstate,fieldname,cardsection,localeid,newid() from tempdb..tmpVoucherRt"),
        dropRt,
        dropPob,
        QStringLiteral("Select * into tempdb..tmpVoucherPob from ") + S + QStringLiteral("..VoucherTemplates_base Where VT_ID='") + s + QStringLiteral("'"),
        rekeyPob,
        QStringLiteral("Insert Into ") + D + QStringLiteral("..VoucherTemplates_base (") + kHeader + QStringLiteral(") Select ") + kHeader + QStringLiteral(" from tempdb..tmpVoucherPob"),
        QStringLiteral("Select * into tempdb..tmpVoucherRt from ") + S + QStringLiteral("..VoucherTemplates_lang Where VT_ID='") + s + QStringLiteral("'"),
        rekeyRt,
        QStringLiteral("Insert Into ") + D + QStringLiteral("..VoucherTemplates_lang (") + kHeaderLang + QStringLiteral(") Select ") + kHeaderLang + QStringLiteral(" from tempdb..tmpVoucherRt"),
        dropRt,
        dropPob,
        QStringLiteral("delete from  ") + D + QStringLiteral("..VoucherFiexdLabel_Lang Where VT_ID='") + d + QStringLiteral("'"),
        QStringLiteral("SET IDENTITY_INSERT ") + D + QStringLiteral("..VoucherFiexdLabel_Lang ON;Insert Into ") + D
            + QStringLiteral("..VoucherFiexdLabel_lang (autoid,VT_ID,X,Y,Width,Height,FontState,Text,nBorder,nActionText,nActionSource,nRow,sCol,PrintInterval,PrintUpcase,localeid) select autoid+")
            + off + QStringLiteral(",'") + d
            + QStringLiteral("',X,Y,Width,Height,FontState,Text,nBorder,nActionText,nActionSource,nRow,sCol,PrintInterval,PrintUpcase,localeid from ")
            + S + QStringLiteral("..VoucherFiexdLabel_lang Where VT_ID='") + s + QStringLiteral("';SET IDENTITY_INSERT ") + D
            + QStringLiteral("..VoucherFiexdLabel_Lang Off"),
    };
}

// The print batch differs in its two item tables and in the case of one column name.
QStringList printTexts(QStringList texts)
{
    for (int i : {0, 6})
        texts[i].replace(QStringLiteral("..VoucherItems_base Where VT_ID='"), QStringLiteral("..VoucherItems_prn_base Where VT_ID='"));
    for (int i : {1, 9})
        texts[i].replace(QStringLiteral("..VoucherItems_lang Where VT_ID='"), QStringLiteral("..VoucherItems_prn_lang Where VT_ID='"));
    texts[8].replace(QStringLiteral("..VoucherItems_base("), QStringLiteral("..VoucherItems_prn_base("));
    texts[8].replace(QStringLiteral(",dataRule,"), QStringLiteral(",DataRule,"));
    texts[11].replace(QStringLiteral("..VoucherItems_lang("), QStringLiteral("..VoucherItems_prn_lang("));
    return texts;
}

} // namespace

class TestRowCopyStatements : public QObject {
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<bool>("print");
        QTest::addColumn<QString>("sourceDb");
        QTest::addColumn<QString>("destDb");
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<QString>("destId");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QStringList>("expected");

        const QStringList display = displayTexts(QStringLiteral("zkdata_001_2024"), QStringLiteral("zkdata_002_2025"),
                                                 QStringLiteral("30"), QStringLiteral("12"), QStringLiteral("884"));
        QTest::newRow("display") << false << "zkdata_001_2024" << "zkdata_002_2025" << "30" << "12" << "884" << display;
        QTest::newRow("print") << true << "zkdata_001_2024" << "zkdata_002_2025" << "30" << "12" << "884" << printTexts(display);
        // Names and identifiers lose their outer spaces; a quote in an identifier is doubled;
        // a negative offset follows "autoid+" with its minus sign.
        QTest::newRow("trimmed, quoted, negative offset")
            << false << "  zkdata_001_2024 " << " zkdata_002_2025  " << " 3'0 " << "12 " << "-489"
            << displayTexts(QStringLiteral("zkdata_001_2024"), QStringLiteral("zkdata_002_2025"),
                            QStringLiteral("3''0"), QStringLiteral("12"), QStringLiteral("-489"));
    }

    void texts()
    {
        QFETCH(bool, print);
        QFETCH(QString, sourceDb);
        QFETCH(QString, destDb);
        QFETCH(QString, sourceId);
        QFETCH(QString, destId);
        QFETCH(QString, offset);
        QFETCH(QStringList, expected);

        const QStringList actual = buildRowCopyStatements(
            print ? TemplateKind::Print : TemplateKind::Display, {sourceDb, destDb, sourceId, destId, offset});
        QCOMPARE(actual.size(), 24);
        for (int i = 0; i < 24; ++i) {
            if (actual.at(i) != expected.at(i))
                QFAIL(qPrintable(QStringLiteral("statement %1 differs:\n%2\n%3").arg(10 + i).arg(actual.at(i), expected.at(i))));
        }
    }
};

QTEST_GUILESS_MAIN(TestRowCopyStatements)
#include "tst_rowcopystatements.moc"
