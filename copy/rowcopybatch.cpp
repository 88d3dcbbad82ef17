#include "rowcopybatch.h"

#include "module1.h"
#include "sqltext.h"
#include "templatetables.h"

namespace {

using namespace templatetables;

constexpr int kFirstStatement = 10;

QString dropIfExists(const QString& scratch)
{
    return QStringLiteral("if exists (select * from  tempdb..sysobjects where name ='") + scratch
        + QStringLiteral("') drop table tempdb..") + scratch;
}

QString deleteTemplateRows(const QString& db, const QString& table, const QString& d)
{
    return QStringLiteral("delete from  ") + db + QStringLiteral("..") + table
        + QStringLiteral(" Where VT_ID=") + d;
}

QString intoScratch(const QString& scratch, const QString& db, const QString& table,
                    const QString& s)
{
    return QStringLiteral("Select * into tempdb..") + scratch + QStringLiteral(" from ") + db
        + QStringLiteral("..") + table + QStringLiteral(" Where VT_ID=") + s;
}

QString rekeyScratch(const QString& scratch, const QString& d)
{
    return QStringLiteral("Update tempdb..") + scratch + QStringLiteral(" set VT_ID=") + d;
}

QString insertFromScratch(const QString& db, const QString& tableAndBlank,
                          const QStringList& insertColumns, const QStringList& selectColumns,
                          const QString& scratch)
{
    return QStringLiteral("Insert Into ") + db + QStringLiteral("..") + tableAndBlank
        + QLatin1Char('(') + joined(insertColumns) + QStringLiteral(") Select ")
        + joined(selectColumns) + QStringLiteral(" from tempdb..") + scratch;
}

void runRowCopy(Module1& m, TemplateKind kind)
{
    m.rsWork = std::make_unique<Recordset>();
    m.rsWork->setCursorLocation(Recordset::adUseClient);

    const RowCopyValues values{m.strSourceDb, m.strDestDb, m.strSourceVtId, m.strDestVtId,
                               m.strLabelAutoId};
    const QStringList statements = buildRowCopyStatements(kind, values);
    // Every text is stored before the first one runs.
    for (int i = 0; i < statements.size(); ++i)
        m.strSql[kFirstStatement + i] = statements.at(i);
    for (int i = 0; i < statements.size(); ++i)
        m.rsWork->open(m.strSql[kFirstStatement + i], *m.cnSystem);
}

} // namespace

QString identityInsertText(const QString& destDb, bool on)
{
    return QStringLiteral("SET IDENTITY_INSERT ") + destDb + QStringLiteral("..VoucherFiexdLabel_Lang ")
        + (on ? QStringLiteral("ON") : QStringLiteral("Off"));
}

QStringList buildRowCopyStatements(TemplateKind kind, const RowCopyValues& values)
{
    const QString S = trimSpaces(values.sourceDb);
    const QString D = trimSpaces(values.destDb);
    const QString s = quotedLiteral(trimSpaces(values.sourceVtId));
    const QString d = quotedLiteral(trimSpaces(values.destVtId));
    const QString& off = values.labelOffset;
    const QString pob = QStringLiteral("tmpVoucherPob");
    const QString rt = QStringLiteral("tmpVoucherRt");
    const QString items = itemTable(kind);
    const QString itemLang = itemLangTable(kind);

    QStringList texts;
    texts << deleteTemplateRows(D, items, d)                                         // 10
          << deleteTemplateRows(D, itemLang, d)                                      // 11
          << deleteTemplateRows(D, headerTable(), d)                                 // 12
          << deleteTemplateRows(D, headerLangTable(), d)                             // 13
          << dropIfExists(rt) << dropIfExists(pob)                                   // 14, 15
          << intoScratch(pob, S, items, s)                                           // 16
          << rekeyScratch(pob, d)                                                    // 17
          << insertFromScratch(D, items, itemInsertColumns(), itemSelectColumns(kind), pob)
          << intoScratch(rt, S, itemLang, s)                                         // 19
          << rekeyScratch(rt, d)                                                     // 20
          << insertFromScratch(D, itemLang, itemLangInsertColumns(), itemLangSelectColumns(), rt)
          << dropIfExists(rt) << dropIfExists(pob)                                   // 22, 23
          << intoScratch(pob, S, headerTable(), s)                                   // 24
          << rekeyScratch(pob, d)                                                    // 25
          << insertFromScratch(D, headerTable() + QLatin1Char(' '), headerColumns(),
                               headerColumns(), pob)                                 // 26
          << intoScratch(rt, S, headerLangTable(), s)                                // 27
          << rekeyScratch(rt, d)                                                     // 28
          << insertFromScratch(D, headerLangTable() + QLatin1Char(' '), headerLangColumns(),
                               headerLangColumns(), rt)                              // 29
          << dropIfExists(rt) << dropIfExists(pob)                                   // 30, 31
          << deleteTemplateRows(D, fixedLabelTable(), d);                            // 32
    // The fixed labels go in under identity insert, with their identity values shifted by the
    // offset and the gaps between them kept.
    texts << identityInsertText(D, true) + QStringLiteral(";Insert Into ") + D
            + QStringLiteral("..VoucherFiexdLabel_lang (") + joined(fixedLabelInsertColumns())
            + QStringLiteral(") select autoid+") + off + QLatin1Char(',') + d + QLatin1Char(',')
            + joined(fixedLabelCopiedColumns()) + QStringLiteral(" from ") + S
            + QStringLiteral("..VoucherFiexdLabel_lang Where VT_ID=") + s + QLatin1Char(';')
            + identityInsertText(D, false);                                         // 33
    return texts;
}

void CopyDisplayTemplate(Module1& m)
{
    runRowCopy(m, TemplateKind::Display);
}

void CopyPrintTemplate(Module1& m)
{
    runRowCopy(m, TemplateKind::Print);
}
