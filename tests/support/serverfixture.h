#pragma once

#include "module1.h"
#include "resulttable.h"
#include "serverbuilder.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

// A small embedded server folder in a temporary directory, for one test case.
class ServerFixture {
public:
    static QString saPassword() { return QStringLiteral("s;a=p'w{d} x"); }

    // A new server folder in a temporary directory, removed with the fixture.
    explicit ServerFixture(const QList<serverbuilder::AccountSet>& accounts = {});
    // A folder that another process made; left as it is.
    struct ExistingFolder {
        QString path;
    };
    explicit ServerFixture(const ExistingFolder& existing) : m_folder(existing.path) {}

    QString folder() const { return m_folder; }
    QString serverName() const { return QStringLiteral("file:") + folder(); }

    // Fills strServer and strSaPassword and opens cnSystem on this folder.
    void connect(Module1& m) const;

    void createAccountYear(const QString& database) const;
    void addTemplate(const QString& database, const serverbuilder::Template& t) const;
    void runSql(const QString& database, const QString& script) const;

    // The result of one query, run on a connection of its own with the database as catalog.
    ResultTable query(const QString& database, const QString& selectSql) const;
    QList<QVariantList> rows(const QString& database, const QString& selectSql) const
    {
        return query(database, selectSql).rows;
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

// A template of one kind with its fixed labels at the given identity values; its control style
// and print template number vary with the identifier, so a copy that loses them shows.
serverbuilder::Template templateWith(int id, const QString& name, bool print,
                                     const QList<qlonglong>& labels, int items = 4);

// What a template holds in the five tables of its kind, for comparing a copy with its source.
struct TemplateRows {
    ResultTable header, headerLang, items, itemLang, labels;
};

TemplateRows templateRows(const ServerFixture& server, const QString& database, bool print,
                          const QString& vtId);

// Every row of the five tables of the kind except the template's own, to show they are left
// alone.
QList<QList<QVariantList>> otherTemplatesRows(const ServerFixture& server, const QString& database,
                                              bool print, const QString& vtId);

// Checks that the destination's rows are the source's, re-keyed to destId, with new GUIDs
// and identity values shifted by offset.
void verifyCopied(const TemplateRows& source, const TemplateRows& dest, const QString& destId,
                  qlonglong offset);

// The scratch tables left in tempdb.
QStringList scratchTables(const ServerFixture& server);
