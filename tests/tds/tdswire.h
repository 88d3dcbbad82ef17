#pragma once

// The wire format of TDS 7.4 as the stand-in speaks it: packets, the tokens of a response,
// and the few client messages it reads (LOGIN7, SQL batch, transaction manager request, RPC).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QTcpSocket;

namespace tds {

enum PacketType : quint8 {
    SqlBatch = 0x01,
    Rpc = 0x03,
    TabularResult = 0x04,
    Attention = 0x06,
    TransactionManager = 0x0E,
    Login7 = 0x10,
    PreLogin = 0x12,
};

enum DoneStatus : quint16 {
    DoneFinal = 0x0000,
    DoneMore = 0x0001,
    DoneError = 0x0002,
    DoneCount = 0x0010,
    DoneAttention = 0x0020,
};

enum EnvChangeType : quint8 {
    EnvDatabase = 1,
    EnvLanguage = 2,
    EnvPacketSize = 4,
    EnvCollation = 7,
    EnvBeginTransaction = 8,
    EnvCommitTransaction = 9,
    EnvRollbackTransaction = 10,
};

constexpr int headerSize = 8;
constexpr quint8 statusEndOfMessage = 0x01;

// One whole client message: its packets' payloads joined.
struct Message {
    quint8 type = 0;
    QByteArray payload;
};

// Gathers packets until one ends a message. Feed it bytes as they arrive.
class MessageReader {
public:
    void feed(const QByteArray& bytes) { m_buffer += bytes; }
    // The next whole message, if its last packet has arrived. Sets *malformed on a packet
    // header that cannot be right.
    std::optional<Message> next(bool* malformed);

private:
    QByteArray m_buffer;
    Message m_partial;
    bool m_inMessage = false;
};

// Splits a response into packets of at most packetSize bytes and writes them.
QByteArray framePackets(quint8 type, const QByteArray& payload, int packetSize);

QByteArray utf16(const QString& text);
QString fromUtf16(const QByteArray& bytes);

// The server's answer to PRELOGIN: a version, and encryption not supported.
QByteArray preLoginResponse();

struct LoginRequest {
    quint32 tdsVersion = 0;
    quint32 packetSize = 4096;
    QString hostName;
    QString userName;
    QString password;
    QString appName;
    QString serverName;
    QString database;
};

std::optional<LoginRequest> parseLogin7(const QByteArray& payload);

// LOGIN7 carries the password with every byte's nibbles swapped, then XOR 0xA5.
QString clearPassword(const QByteArray& obfuscated);

// The part of a request after its ALL_HEADERS.
QByteArray afterAllHeaders(const QByteArray& payload);

struct TransactionRequest {
    quint16 type = 0; // 5 begin, 7 commit, 8 rollback
    bool beginAnother = false;
};
enum TransactionRequestType : quint16 { TmBegin = 5, TmCommit = 7, TmRollback = 8 };
std::optional<TransactionRequest> parseTransactionRequest(const QByteArray& payload);

// The procedure an RPC request names ("" when it names one by number).
QString rpcProcedureName(const QByteArray& payload);

// How a column of a result goes on the wire, chosen from its values.
struct ColumnShape {
    // Texts longer than NVARCHAR(4000) go as NTEXT, as the suite's long text columns do (Qt's
    // ODBC driver over FreeTDS reads no value of an NVARCHAR(MAX) column).
    enum Kind { Int4, Int8, Float8, NVarChar, NText };
    Kind kind = NVarChar;
    QString name;
};
QList<ColumnShape> shapeColumns(const QStringList& names, const QList<QVariantList>& rows);

// Builds the token stream of one response.
class TokenWriter {
public:
    void loginAck(const QString& programName, quint8 major, quint8 minor, quint16 build);
    void envChange(quint8 type, const QByteArray& newValue, const QByteArray& oldValue);
    void envChangeText(quint8 type, const QString& newValue, const QString& oldValue);
    void error(qint32 number, quint8 state, quint8 severity, const QString& message,
               const QString& serverName);
    void done(quint16 status, quint16 command, quint64 rowCount);
    void columnMetadata(const QList<ColumnShape>& columns);
    void row(const QList<ColumnShape>& columns, const QVariantList& values);

    const QByteArray& bytes() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    void u8(quint8 v);
    void u16(quint16 v);
    void u32(quint32 v);
    void u64(quint64 v);
    void bVarchar(const QString& text);
    void usVarchar(const QString& text);
    void collation();

    QByteArray m_bytes;
};

// The collation the stand-in reports: Chinese (PRC), case-insensitive, accent-sensitive.
QByteArray serverCollation();

} // namespace tds
