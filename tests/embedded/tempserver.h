#pragma once

// A small server folder in a temporary directory, built per test case, and the few helpers
// the embedded-server tests share.

#include "embeddedserver.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class TempServer {
public:
    static QString password() { return QStringLiteral("s3cret;='{}"); }

    TempServer(); // zksystem and tempdb, nothing in them
    QString folder() const { return m_dir.path(); }

    void createDatabase(const QString& database, const QString& script = {}) const;
    void run(const QString& database, const QString& script) const;
    std::unique_ptr<embedded::Session> open(const QString& catalog = QStringLiteral("zksystem")) const;

    // The rows of one select, run on a session of its own.
    QList<QVariantList> rows(const QString& sql, const QString& catalog = QStringLiteral("zksystem")) const;

private:
    QTemporaryDir m_dir;
};

// The rows of the one result set a text gives.
QList<QVariantList> rowsOf(embedded::Session& session, const QString& sql);

// Runs text and returns the error it is refused with; fails the test when it is not refused.
embedded::SqlError refusal(embedded::Session& session, const QString& text);

Q_DECLARE_METATYPE(QList<QVariantList>)
