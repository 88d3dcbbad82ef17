#include "tdsconversation.h"

#include "embeddedserver.h"
#include "tdsstandin_p.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QtEndian>
#include <cstdio>

namespace {

const QString serverName = QStringLiteral("TDSSTANDIN");
constexpr quint16 selectCommand = 0xC1;

// The client library asks for the server's data types right after login; no answer but
// "done" is needed.
bool isDataTypeQuery(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(exec(ute)?\\s+)?sp_datatype_info(_100)?\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

void writeError(tds::TokenWriter& tokens, const embedded::SqlError& e)
{
    tokens.error(e.number(), 1, quint8(qBound(0, e.severity(), 25)), e.message(), serverName);
}

} // namespace

TdsConversation::TdsConversation(QTcpSocket& socket, TdsStandIn::Shared& shared)
    : m_socket(socket), m_shared(shared)
{
}

// Ending the session rolls back an open transaction, as a server does when a client goes.
TdsConversation::~TdsConversation() = default;

void TdsConversation::run()
{
    tds::MessageReader reader;
    const int generation = m_shared.closeGeneration.load();
    while (!m_shared.stopping && m_shared.closeGeneration.load() == generation) {
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(50)) {
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                return;
            continue;
        }
        reader.feed(m_socket.readAll());
        bool malformed = false;
        while (std::optional<tds::Message> message = reader.next(&malformed)) {
            if (m_shared.silent)
                continue;
            if (!answer(*message))
                return;
        }
        if (malformed)
            return;
    }
}

bool TdsConversation::answer(const tds::Message& message)
{
    if (m_shared.trace)
        std::fprintf(stderr, "tds stand-in: message 0x%02x, %d bytes\n", message.type,
                     int(message.payload.size()));
    switch (message.type) {
    case tds::PreLogin:
        sendRaw(tds::preLoginResponse());
        return true;
    case tds::Login7:
        return answerLogin(message.payload);
    case tds::SqlBatch:
        return m_session && answerBatch(message.payload);
    case tds::TransactionManager:
        if (!m_session)
            return false;
        answerTransaction(message.payload);
        return true;
    case tds::Rpc:
        if (!m_session)
            return false;
        answerRpc(message.payload);
        return true;
    case tds::Attention: {
        // Everything is answered before the next request is read: nothing left to cancel.
        tds::TokenWriter tokens;
        tokens.done(tds::DoneAttention, 0, 0);
        send(tokens);
        return true;
    }
    default:
        return false;
    }
}

bool TdsConversation::answerLogin(const QByteArray& payload)
{
    const std::optional<tds::LoginRequest> login = tds::parseLogin7(payload);
    if (!login)
        return false;
    m_packetSize = int(qBound<quint32>(512, login->packetSize, 32767));
    if (m_shared.trace)
        std::fprintf(stderr, "tds stand-in: login %s / [%s] to %s\n", qPrintable(login->userName),
                     qPrintable(login->password), qPrintable(login->database));
    // A login that names no database lands in tempdb, which every server folder has.
    const QString database = login->database.isEmpty() ? QStringLiteral("tempdb") : login->database;

    tds::TokenWriter tokens;
    try {
        m_session = embedded::Session::open(m_shared.folder, login->userName, login->password, database);
    } catch (const embedded::SqlError& e) {
        ++m_shared.loginsRefused;
        writeError(tokens, e);
        tokens.done(tds::DoneError, 0, 0);
        send(tokens);
        return true; // the client hangs up
    }
    ++m_shared.loginsAccepted;
    tokens.envChangeText(tds::EnvDatabase, database, QStringLiteral("master"));
    tokens.envChange(tds::EnvCollation, tds::serverCollation(), QByteArray());
    tokens.envChangeText(tds::EnvLanguage, QStringLiteral("us_english"), QString());
    tokens.loginAck(QStringLiteral("TDS stand-in"), 16, 0, 1000);
    tokens.envChangeText(tds::EnvPacketSize, QString::number(m_packetSize),
                         QString::number(m_packetSize));
    tokens.done(tds::DoneFinal, 0, 0);
    send(tokens);
    return true;
}

bool TdsConversation::answerBatch(const QByteArray& payload)
{
    const QString text = tds::fromUtf16(tds::afterAllHeaders(payload));
    if (m_shared.trace)
        std::fprintf(stderr, "tds stand-in: batch: %s\n", qPrintable(text));

    tds::TokenWriter tokens;
    if (isDataTypeQuery(text)) {
        tokens.done(tds::DoneFinal, 0, 0);
        send(tokens);
        return true;
    }
    bool refuseThis = false;
    bool failAfterResults = false;
    {
        QMutexLocker lock(&m_shared.batchesMutex);
        m_shared.batches << text;
        const auto takeNeedle = [&text](QString& needle) {
            const bool hit = !needle.isEmpty() && text.contains(needle, Qt::CaseInsensitive);
            if (hit)
                needle.clear();
            return hit;
        };
        if (takeNeedle(m_shared.closeBatchNeedle))
            return false;
        refuseThis = takeNeedle(m_shared.refuseBatchNeedle);
        failAfterResults = takeNeedle(m_shared.failAfterResultsNeedle);
    }
    if (const int refuse = m_shared.refuseArmed.exchange(0); refuse > 0)
        m_session->refuseStatementFromNow(refuse);
    if (refuseThis)
        m_session->refuseStatementFromNow(1);

    const bool wasInTransaction = m_session->inTransaction();
    bool failed = false;
    try {
        const QList<embedded::ResultSet> results = m_session->execute(text);
        for (const embedded::ResultSet& result : results) {
            const QList<tds::ColumnShape> shapes = tds::shapeColumns(result.columns, result.rows);
            tokens.columnMetadata(shapes);
            for (const QVariantList& row : result.rows)
                tokens.row(shapes, row);
            tokens.done(tds::DoneMore | tds::DoneCount, selectCommand, quint64(result.rows.size()));
        }
        if (failAfterResults) {
            tokens.error(8134, 1, 16, QStringLiteral("Divide by zero error encountered."), serverName);
            failed = true;
        }
    } catch (const embedded::SqlError& e) {
        writeError(tokens, e);
        failed = true;
    } catch (const std::exception& e) {
        tokens.error(50000, 1, 16, QString::fromLocal8Bit(e.what()), serverName);
        failed = true;
    }
    // A transaction begun or ended by the batch's own statements is announced as a server does.
    const bool inTransaction = m_session->inTransaction();
    if (!wasInTransaction && inTransaction) {
        m_transactionDescriptor = nextTransactionDescriptor();
        tokens.envChange(tds::EnvBeginTransaction, m_transactionDescriptor, QByteArray());
    } else if (wasInTransaction && !inTransaction) {
        tokens.envChange(tds::EnvCommitTransaction, QByteArray(), m_transactionDescriptor);
        m_transactionDescriptor.clear();
    }
    tokens.done(failed ? tds::DoneError : tds::DoneFinal, 0, 0);
    send(tokens);
    return true;
}

void TdsConversation::answerTransaction(const QByteArray& payload)
{
    tds::TokenWriter tokens;
    const std::optional<tds::TransactionRequest> request = tds::parseTransactionRequest(payload);
    if (!request) {
        tokens.error(50000, 1, 16, QStringLiteral("Malformed transaction manager request."), serverName);
        tokens.done(tds::DoneError, 0, 0);
        send(tokens);
        return;
    }
    try {
        if (request->type == tds::TmBegin) {
            m_session->beginTransaction();
            ++m_shared.transactionsBegun;
            m_transactionDescriptor = nextTransactionDescriptor();
            tokens.envChange(tds::EnvBeginTransaction, m_transactionDescriptor, QByteArray());
        } else if (request->type == tds::TmCommit || request->type == tds::TmRollback) {
            if (m_session->inTransaction()) {
                const bool commit = request->type == tds::TmCommit;
                if (commit) {
                    m_session->commitTransaction();
                    ++m_shared.transactionsCommitted;
                } else {
                    m_session->rollbackTransaction();
                    ++m_shared.transactionsRolledBack;
                }
                tokens.envChange(commit ? tds::EnvCommitTransaction : tds::EnvRollbackTransaction,
                                 QByteArray(), m_transactionDescriptor);
                m_transactionDescriptor.clear();
            }
            if (request->beginAnother) {
                m_session->beginTransaction();
                ++m_shared.transactionsBegun;
                m_transactionDescriptor = nextTransactionDescriptor();
                tokens.envChange(tds::EnvBeginTransaction, m_transactionDescriptor, QByteArray());
            }
        } else {
            tokens.error(50000, 1, 16,
                         QStringLiteral("Transaction manager request %1 is not supported.").arg(request->type),
                         serverName);
            tokens.done(tds::DoneError, 0, 0);
            send(tokens);
            return;
        }
    } catch (const embedded::SqlError& e) {
        writeError(tokens, e);
        tokens.done(tds::DoneError, 0, 0);
        send(tokens);
        return;
    }
    tokens.done(tds::DoneFinal, 0, 0);
    send(tokens);
}

void TdsConversation::answerRpc(const QByteArray& payload)
{
    const QString procedure = tds::rpcProcedureName(payload);
    tds::TokenWriter tokens;
    if (isDataTypeQuery(procedure)) {
        tokens.done(tds::DoneFinal, 0, 0);
        send(tokens);
        return;
    }
    // Statements come as SQL batches; a call such as a server cursor means the client asked
    // for more than the tool should.
    ++m_shared.refusedRpcs;
    tokens.error(50000, 1, 16,
                 QStringLiteral("This server runs SQL batches only; the call of '%1' is refused.")
                     .arg(procedure.isEmpty() ? QStringLiteral("a procedure by number") : procedure),
                 serverName);
    tokens.done(tds::DoneError, 0, 0);
    send(tokens);
}

void TdsConversation::send(const tds::TokenWriter& tokens)
{
    sendRaw(tokens.bytes());
}

void TdsConversation::sendRaw(const QByteArray& payload)
{
    m_socket.write(tds::framePackets(tds::TabularResult, payload, m_packetSize));
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(1000))
            return;
    }
}

QByteArray TdsConversation::nextTransactionDescriptor()
{
    QByteArray descriptor(8, '\0');
    qToLittleEndian<quint64>(++m_lastDescriptor, descriptor.data());
    return descriptor;
}
