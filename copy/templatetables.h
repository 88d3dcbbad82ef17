#pragma once

#include "templatekind.h"

#include <QString>
#include <QStringList>

// The suite's template tables as the copy names them. Each column list is written once; the
// copy statements and the fixture builder are both made from these.
namespace templatetables {

const QString& headerTable();       // VoucherTemplates_base
const QString& headerLangTable();   // VoucherTemplates_lang
const QString& fixedLabelTable();   // VoucherFiexdLabel_Lang
const QString& templatesView();     // VoucherTemplates

// The two item tables of a kind: VoucherItems_base / _lang or VoucherItems_prn_base / _lang.
QString itemTable(TemplateKind kind);
QString itemLangTable(TemplateKind kind);

// Insert and select lists, each joined by commas without blanks when a statement takes them.
QStringList headerColumns();          // insert and select alike
QStringList headerLangColumns();      // insert and select alike
QStringList itemInsertColumns();      // both kinds
QStringList itemSelectColumns(TemplateKind kind); // the display kind reads "dataRule"
QStringList itemLangInsertColumns();
QStringList itemLangSelectColumns();  // newid() in place of GUID
QStringList fixedLabelInsertColumns();
QStringList fixedLabelCopiedColumns(); // the names after autoid and VT_ID, read unchanged

QString joined(const QStringList& columns);

} // namespace templatetables
