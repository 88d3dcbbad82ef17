#include "odbcbackend.h"

#include "dberror.h"
#include "odbcconnectionstring.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString odbcDriver = QStringLiteral("QODBC");

QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("odbc-backend-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

DbError errorFrom(const QSqlError& error, const QString& whenEmpty)
{
    const QString text = error.text().trimmed();
    return DbError(text.isEmpty() ? whenEmpty : text, error.nativeErrorCode().toInt());
}

// Integers as qlonglong, text as QString, NULL as a null QVariant, whatever width or flavour
// the driver chose for them.
QVariant normalisedValue(const QSqlQuery& query, int column)
{
    if (query.isNull(column))
        return QVariant();
    const QVariant value = query.value(column);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QVariant(value.toLongLong());
    case QMetaType::QByteArray:
    case QMetaType::QString:
        return QVariant(value.toString());
    default:
        return value;
    }
}

ResultTable readRows(QSqlQuery& query)
{
    ResultTable table;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        table.columns << record.fieldName(i);
    // The driver does not know the count of a forward-only result; the rows are counted here.
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << normalisedValue(query, i);
        table.rows << row;
    }
    if (query.lastError().isValid())
        throw errorFrom(query.lastError(), QStringLiteral("Reading a result failed."));
    return table;
}

} // namespace

OdbcBackend::OdbcBackend() : m_connectionName(uniqueConnectionName())
{
    QSqlDatabase::addDatabase(odbcDriver, m_connectionName);
}

OdbcBackend::~OdbcBackend()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void OdbcBackend::open(const ConnectionSettings& settings)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isValid())
        throw errorFrom(db.lastError(), QStringLiteral("The ODBC driver of Qt is not available."));
    if (db.isOpen())
        db.close();

    // Without a login timeout an open against a server that accepts and never answers would
    // never return.
    const QString timeout = QString::number(qMax(0, settings.timeoutSeconds));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1;"
                                        "SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3")
                             .arg(timeout));
    // The whole string goes in as the database name, password included: Qt's own quoting of a
    // password holding ';' is cut short by FreeTDS.
    db.setDatabaseName(buildOdbcConnectionString(settings, sqlServerOdbcDriverName()));
    if (!db.open())
        throw errorFrom(db.lastError(), QStringLiteral("The connection could not be opened."));
}

bool OdbcBackend::isOpen() const
{
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

QList<ResultTable> OdbcBackend::execute(const QString& text)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen())
        throw DbError(QStringLiteral("The connection is not open."));

    QList<ResultTable> results;
    // One live statement on the connection: this query is stepped to its last result and
    // released before the next text is sent.
    QSqlQuery query(db);
    // A scrollable query would make the driver wrap the text in a server cursor.
    query.setForwardOnly(true);
    if (!query.exec(text))
        throw errorFrom(query.lastError(), QStringLiteral("The statement failed."));
    for (;;) {
        if (query.isSelect())
            results << readRows(query);
        if (!query.nextResult()) {
            // No further result, or a later statement of the text refused on the way.
            if (query.lastError().isValid())
                throw errorFrom(query.lastError(), QStringLiteral("The statement failed."));
            break;
        }
    }
    query.finish();
    return results;
}

void OdbcBackend::beginTransaction()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction())
        throw errorFrom(db.lastError(), QStringLiteral("The transaction could not be started."));
}

void OdbcBackend::commitTransaction()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.commit())
        throw errorFrom(db.lastError(), QStringLiteral("The transaction could not be committed."));
}

void OdbcBackend::rollbackTransaction()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.rollback())
        throw errorFrom(db.lastError(), QStringLiteral("The transaction could not be rolled back."));
}
