#pragma once

// The embedded server: a folder that stands in for a SQL Server. One SQLite file per database
// (FOLDER/<name>.sqlite), the sa login's password stored hashed in the folder, and a session
// that runs the T-SQL this tool sends.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <memory>
#include <string>

namespace embedded {

// An error in the server's style: number, severity and message as SQL Server would give them.
class SqlError : public std::exception {
public:
    SqlError(int number, int severity, QString message)
        : m_number(number), m_severity(severity), m_message(std::move(message)),
          m_what(m_message.toStdString()) {}
    int number() const { return m_number; }
    int severity() const { return m_severity; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    int m_severity;
    QString m_message;
    std::string m_what;
};

// One result of a statement that returns rows.
struct ResultSet {
    QStringList columns;
    QList<QVariantList> rows; // null QVariant for SQL NULL; qlonglong, double or QString else
};

class SessionImpl;

// One client connection to a server folder. Not thread-safe; one thread per session.
class Session {
public:
    // Throws SqlError 18456 "Login failed for user '<login>'." on a wrong login or password,
    // 4060 when the catalog does not exist, and a message naming the folder when it is no
    // server folder at all.
    static std::unique_ptr<Session> open(const QString& folder, const QString& login,
                                         const QString& password, const QString& catalog);
    ~Session(); // rolls back an open transaction, as a server does when a session ends

    // Runs a text of statements split on ';' outside literals, in order. Returns the results
    // that carry rows. The first refused statement throws; statements before it stay done.
    QList<ResultSet> execute(const QString& text);

    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const;

    // Fault tests: the nth statement from now (1 = the next one) is refused, once.
    void refuseStatementFromNow(int n);

private:
    explicit Session(std::unique_ptr<SessionImpl> impl);
    std::unique_ptr<SessionImpl> m_impl;
};

// Building server folders (fixtures, the demo). The scripts are SQLite's own dialect, run
// straight on the database file with the server's collation and functions registered.
// A new folder holds the empty databases zksystem and tempdb; createDatabase adds the others
// and refuses one that exists (1801).
void createServerFolder(const QString& folder, const QString& saPassword);
void createDatabase(const QString& folder, const QString& database);
void runAdminScript(const QString& folder, const QString& database, const QString& script);

// The collation the server compares text columns with: case-insensitive, trailing blanks
// ignored, as the suite's collation does. Declared on text columns as "COLLATE CI_AS".
inline const char* textCollationName() { return "CI_AS"; }

} // namespace embedded
