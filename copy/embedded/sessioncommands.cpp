#include "sessioncommands.h"

#include "servererrors.h"
#include "sessioncore.h"

#include <QHash>

namespace embedded {

namespace {

bool readOnOff(const SignificantTokens& sig, int i)
{
    if (sig.keywordAt(i, "on") && i + 1 == sig.size())
        return true;
    if (sig.keywordAt(i, "off") && i + 1 == sig.size())
        return false;
    if (i >= sig.size())
        throw errors::syntaxAtEnd();
    throw errors::syntaxNear(sig[i].text);
}

void expectEnd(const SignificantTokens& sig, int i)
{
    if (i < sig.size())
        throw errors::syntaxNear(sig[i].text);
}

// A value of an argument or a setting: a literal, a signed number, a variable, or a bare word
// (the server takes an unquoted word for a text there). Sets next past it.
QVariant readValue(SessionCore& core, const SignificantTokens& sig, int i, int* next)
{
    if (i >= sig.size())
        throw errors::syntaxAtEnd();
    const Token& token = sig[i];
    *next = i + 1;
    switch (token.kind) {
    case TokenKind::String:
        return token.stringValue();
    case TokenKind::Number:
        return token.text.contains(QLatin1Char('.')) ? QVariant(token.text.toDouble())
                                                     : QVariant(token.text.toLongLong());
    case TokenKind::Variable:
        return core.variables.value(token.text);
    case TokenKind::Word:
        return token.text;
    case TokenKind::Punct:
        if (token.isPunct(QLatin1Char('-')) && i + 1 < sig.size() && sig[i + 1].kind == TokenKind::Number) {
            *next = i + 2;
            return QVariant(-sig[i + 1].text.toLongLong());
        }
        break;
    default:
        break;
    }
    throw errors::syntaxNear(token.text);
}

void setIdentityInsert(SessionCore& core, const SignificantTokens& sig)
{
    int next = 0;
    const TableName target = readTableName(sig, 2, &next);
    const bool on = readOnOff(sig, next);
    core.attacher.ensureAttached({target.database});
    const QString schema = schemaAlias(target.database, core.catalog);
    if (storedTableName(core.connection, schema, target.table).isEmpty())
        throw errors::invalidObject(target.written);
    const auto identity = findIdentityColumn(core.connection, schema, target.table);
    if (!identity)
        throw errors::noIdentityProperty(target.written);
    core.identityInsert.set(core.databaseOf(target.database), *identity, on);
}

// Arguments of EXEC proc, named (@Name = value) or in the procedure's order.
using Arguments = QHash<QString, QVariant>; // lower-case parameter name without '@'

Arguments readArguments(SessionCore& core, const SignificantTokens& sig, int i,
                        const QString& procedure, const QStringList& parameters)
{
    Arguments arguments;
    int position = 0;
    while (i < sig.size()) {
        QString parameter;
        if (sig[i].kind == TokenKind::Variable && sig.punctAt(i + 1, QLatin1Char('='))) {
            parameter = sig[i].text.mid(1).toLower();
            if (!parameters.contains(parameter))
                throw SqlError(8145, 16, QStringLiteral("%1 is not a parameter for procedure %2.")
                                             .arg(sig[i].text, procedure));
            i += 2;
        } else {
            if (position >= parameters.size())
                throw SqlError(8144, 16, QStringLiteral("Procedure or function %1 has too many "
                                                        "arguments specified.").arg(procedure));
            parameter = parameters[position];
        }
        ++position;
        int next = 0;
        arguments.insert(parameter, readValue(core, sig, i, &next));
        i = next;
        if (i < sig.size()) {
            if (!sig[i].isPunct(QLatin1Char(',')))
                throw errors::syntaxNear(sig[i].text);
            ++i;
        }
    }
    return arguments;
}

QString requiredText(const Arguments& arguments, const char* parameter, const QString& procedure)
{
    const QVariant value = arguments.value(QLatin1String(parameter));
    if (value.isNull())
        throw SqlError(201, 16, QStringLiteral("Procedure or function '%1' expects parameter "
                                               "'@%2', which was not supplied.")
                                    .arg(procedure, QLatin1String(parameter)));
    return value.toString();
}

AppLocks::Owner readOwner(const Arguments& arguments)
{
    const QString owner = arguments.value(QStringLiteral("lockowner"), QStringLiteral("Transaction")).toString();
    if (owner.compare(QLatin1String("Transaction"), Qt::CaseInsensitive) == 0)
        return AppLocks::Owner::Transaction;
    if (owner.compare(QLatin1String("Session"), Qt::CaseInsensitive) == 0)
        return AppLocks::Owner::Session;
    throw errors::appLockParameter(
        QStringLiteral("Option '%1' not recognized for '@LockOwner' parameter.").arg(owner));
}

// 0 when granted, -1 when not granted within the timeout.
int getAppLock(SessionCore& core, const Arguments& arguments, const QString& procedure)
{
    const QString resource = requiredText(arguments, "resource", procedure).left(255);
    const QString mode = requiredText(arguments, "lockmode", procedure);
    FileLock::Mode lockMode;
    if (mode.compare(QLatin1String("Shared"), Qt::CaseInsensitive) == 0
        || mode.compare(QLatin1String("IntentShared"), Qt::CaseInsensitive) == 0)
        lockMode = FileLock::Mode::Shared;
    else if (mode.compare(QLatin1String("Exclusive"), Qt::CaseInsensitive) == 0
             || mode.compare(QLatin1String("Update"), Qt::CaseInsensitive) == 0
             || mode.compare(QLatin1String("IntentExclusive"), Qt::CaseInsensitive) == 0)
        lockMode = FileLock::Mode::Exclusive; // stricter than the server for the intent modes
    else
        throw errors::appLockParameter(
            QStringLiteral("Option '%1' not recognized for '@LockMode' parameter.").arg(mode));
    const AppLocks::Owner owner = readOwner(arguments);
    const int timeout = arguments.contains(QStringLiteral("locktimeout"))
        ? arguments.value(QStringLiteral("locktimeout")).toInt()
        : core.lockTimeoutMs;
    if (owner == AppLocks::Owner::Transaction && !core.transactionOpen)
        throw errors::appLockWithoutTransaction();
    return core.appLocks.acquire(resource, lockMode, owner, timeout) ? 0 : -1;
}

int releaseAppLock(SessionCore& core, const Arguments& arguments, const QString& procedure)
{
    const QString resource = requiredText(arguments, "resource", procedure).left(255);
    readOwner(arguments);
    if (!core.appLocks.release(resource))
        throw SqlError(1223, 16, QStringLiteral("Cannot release the application lock (Database "
                                                "Principal: 'public', Resource: '%1') because it "
                                                "is not currently held.").arg(resource));
    return 0;
}

} // namespace

void runSet(SessionCore& core, const SignificantTokens& sig)
{
    if (sig.size() < 2)
        throw errors::syntaxAtEnd();
    const Token& option = sig[1];
    if (option.isKeyword("identity_insert")) {
        setIdentityInsert(core, sig);
    } else if (option.isKeyword("xact_abort")) {
        core.xactAbort = readOnOff(sig, 2);
    } else if (option.isKeyword("nocount")) {
        readOnOff(sig, 2); // rows-affected counts are never sent here
    } else if (option.isKeyword("lock_timeout")) {
        int next = 0;
        const QVariant value = readValue(core, sig, 2, &next);
        expectEnd(sig, next);
        bool ok = false;
        const int ms = value.toInt(&ok);
        if (!ok || ms < -1)
            throw errors::syntaxNear(value.toString());
        core.lockTimeoutMs = ms;
        core.connection.setBusyTimeout(ms);
    } else {
        throw errors::syntaxNear(option.text);
    }
}

// DECLARE @a int [, @b varchar(20) ...]: each starts as NULL.
void runDeclare(SessionCore& core, const SignificantTokens& sig)
{
    int i = 1;
    for (;;) {
        if (i >= sig.size())
            throw errors::syntaxAtEnd();
        if (sig[i].kind != TokenKind::Variable)
            throw errors::syntaxNear(sig[i].text);
        const QString name = sig[i].text;
        ++i;
        if (sig.keywordAt(i, "as"))
            ++i;
        if (i >= sig.size() || sig[i].kind != TokenKind::Word)
            throw i < sig.size() ? errors::syntaxNear(sig[i].text) : errors::syntaxAtEnd();
        ++i;
        if (sig.punctAt(i, QLatin1Char('('))) { // varchar(20), decimal(18, 2)
            while (i < sig.size() && !sig[i].isPunct(QLatin1Char(')')))
                ++i;
            ++i;
        }
        core.variables.declare(name);
        if (i >= sig.size())
            return;
        if (!sig[i].isPunct(QLatin1Char(',')))
            throw errors::syntaxNear(sig[i].text);
        ++i;
    }
}

// EXEC [@result =] sp_getapplock | sp_releaseapplock arguments
void runExec(SessionCore& core, const SignificantTokens& sig)
{
    int i = 1;
    QString resultVariable;
    if (i < sig.size() && sig[i].kind == TokenKind::Variable && sig.punctAt(i + 1, QLatin1Char('='))) {
        resultVariable = sig[i].text;
        core.variables.value(resultVariable); // must be declared
        i += 2;
    }
    if (i >= sig.size())
        throw errors::syntaxAtEnd();
    if (!sig[i].isName())
        throw errors::syntaxNear(sig[i].text);
    // The procedure may be written with its database and schema: master.dbo.sp_getapplock.
    QString procedure = sig[i].nameValue();
    QString written = procedure;
    while (sig.punctAt(i + 1, QLatin1Char('.'))) {
        ++i;
        written += QLatin1Char('.');
        if (i + 1 < sig.size() && sig[i + 1].isName()) {
            ++i;
            procedure = sig[i].nameValue();
            written += procedure;
        }
    }
    ++i;

    int result = 0;
    if (procedure.compare(QLatin1String("sp_getapplock"), Qt::CaseInsensitive) == 0) {
        const Arguments arguments = readArguments(core, sig, i, QStringLiteral("sp_getapplock"),
            {QStringLiteral("resource"), QStringLiteral("lockmode"), QStringLiteral("lockowner"),
             QStringLiteral("locktimeout"), QStringLiteral("dbprincipal")});
        result = getAppLock(core, arguments, QStringLiteral("sp_getapplock"));
    } else if (procedure.compare(QLatin1String("sp_releaseapplock"), Qt::CaseInsensitive) == 0) {
        const Arguments arguments = readArguments(core, sig, i, QStringLiteral("sp_releaseapplock"),
            {QStringLiteral("resource"), QStringLiteral("lockowner"), QStringLiteral("dbprincipal")});
        result = releaseAppLock(core, arguments, QStringLiteral("sp_releaseapplock"));
    } else {
        throw errors::unknownProcedure(written);
    }
    if (!resultVariable.isEmpty())
        core.variables.set(resultVariable, qlonglong(result));
}

} // namespace embedded
