#pragma once

// Builds embedded server folders: the system database with its account sets and years, and
// account-year databases with the suite's template tables and templates in them. Used by the
// tests (small folders per case) and by the demo.

#include <QList>
#include <QString>
#include <QVariant>

namespace serverbuilder {

struct AccountSet {
    QVariant id;   // cacc_id (text, or null)
    QVariant name; // cacc_name (text, or null)
    QList<QVariant> years; // qe_account_sub rows, in the order given (9999 and repeats allowed)
};

struct FixedLabel {
    qlonglong autoId;
    QString text;
};

struct Template {
    int vtId = 1;
    QString name;
    bool print = false;      // vt_templatemode 1 when true, else 0
    int controlStyle = 1;    // VT_ControlStyle
    int printTemplId = 0;    // VT_PrintTemplID
    int itemCount = 3;       // item rows (and as many item language rows, see below)
    int itemLangCount = -1;  // -1: one per item
    QList<FixedLabel> labels;
    QStringList locales = {QStringLiteral("zh-cn"), QStringLiteral("en-us")}; // header lang rows
};

// A new server folder with zksystem (qe_account, qe_account_sub) and tempdb.
void createServer(const QString& folder, const QString& saPassword,
                  const QList<AccountSet>& accounts);

// A new account-year database with the template tables and the VoucherTemplates view.
void createAccountYear(const QString& folder, const QString& database);

// Adds a template's rows to every table of its kind, with values derived from vtId and name.
void addTemplate(const QString& folder, const QString& database, const Template& t);

// Raw SQLite on one database of the folder, for fixtures that need something special.
void runSql(const QString& folder, const QString& database, const QString& script);

// The demo set: two account sets with several years each (and a 9999 row), the fixed-name
// display templates in one account-year, custom display and print templates.
void buildDemoServer(const QString& folder, const QString& saPassword);

} // namespace serverbuilder
