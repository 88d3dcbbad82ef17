#include "tdswire.h"

#include <QtEndian>
#include <cstring>
#include <limits>

namespace tds {

namespace {

quint16 readU16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 readU32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// A text of LOGIN7's variable part: an offset and a count of UTF-16 characters.
std::optional<QByteArray> loginField(const QByteArray& payload, int offsetAt)
{
    const int offset = readU16(payload, offsetAt);
    const int chars = readU16(payload, offsetAt + 2);
    if (chars == 0)
        return QByteArray();
    if (offset + chars * 2 > payload.size())
        return std::nullopt;
    return payload.mid(offset, chars * 2);
}

constexpr int maxPlainNVarCharChars = 4000;

} // namespace

std::optional<Message> MessageReader::next(bool* malformed)
{
    *malformed = false;
    while (m_buffer.size() >= headerSize) {
        const quint8 type = static_cast<quint8>(m_buffer.at(0));
        const quint8 status = static_cast<quint8>(m_buffer.at(1));
        const int length = qFromBigEndian<quint16>(m_buffer.constData() + 2);
        if (length < headerSize) {
            *malformed = true;
            return std::nullopt;
        }
        if (m_buffer.size() < length)
            return std::nullopt;
        if (!m_inMessage) {
            m_partial = Message{type, QByteArray()};
            m_inMessage = true;
        }
        m_partial.payload += m_buffer.mid(headerSize, length - headerSize);
        m_buffer.remove(0, length);
        if (status & statusEndOfMessage) {
            m_inMessage = false;
            return m_partial;
        }
    }
    return std::nullopt;
}

QByteArray framePackets(quint8 type, const QByteArray& payload, int packetSize)
{
    const int room = qMax(512, packetSize) - headerSize;
    QByteArray out;
    quint8 packetId = 1;
    int at = 0;
    do {
        const int chunk = qMin(room, int(payload.size()) - at);
        const bool last = at + chunk >= payload.size();
        char header[headerSize];
        header[0] = char(type);
        header[1] = char(last ? statusEndOfMessage : 0);
        qToBigEndian<quint16>(quint16(chunk + headerSize), header + 2);
        qToBigEndian<quint16>(quint16(51), header + 4); // the session id clients see
        header[6] = char(packetId++);
        header[7] = 0;
        out.append(header, headerSize);
        out.append(payload.constData() + at, chunk);
        at += chunk;
    } while (at < payload.size());
    return out;
}

QByteArray utf16(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

QString fromUtf16(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() / 2);
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(readU16(bytes, i)));
    return text;
}

QByteArray preLoginResponse()
{
    // Option table (token, offset, length), then the data the offsets point to.
    const QByteArray version("\x10\x00\x07\xd0\x00\x00", 6);
    const QByteArray encryptionNotSupported("\x02", 1);
    const QByteArray instanceMatches("\x00", 1);
    const QByteArray noMars("\x00", 1);
    const QList<QPair<quint8, QByteArray>> options = {
        {0x00, version}, {0x01, encryptionNotSupported}, {0x02, instanceMatches}, {0x04, noMars}};

    QByteArray table;
    QByteArray data;
    const int tableSize = options.size() * 5 + 1;
    for (const auto& option : options) {
        char entry[5];
        entry[0] = char(option.first);
        qToBigEndian<quint16>(quint16(tableSize + data.size()), entry + 1);
        qToBigEndian<quint16>(quint16(option.second.size()), entry + 3);
        table.append(entry, 5);
        data += option.second;
    }
    table.append(char(0xFF));
    return table + data;
}

std::optional<LoginRequest> parseLogin7(const QByteArray& payload)
{
    constexpr int fixedPart = 94;
    if (payload.size() < fixedPart || readU32(payload, 0) > quint32(payload.size()))
        return std::nullopt;
    LoginRequest login;
    login.tdsVersion = readU32(payload, 4);
    login.packetSize = readU32(payload, 8);

    const auto host = loginField(payload, 36);
    const auto user = loginField(payload, 40);
    const auto password = loginField(payload, 44);
    const auto app = loginField(payload, 48);
    const auto server = loginField(payload, 52);
    const auto database = loginField(payload, 68);
    if (!host || !user || !password || !app || !server || !database)
        return std::nullopt;
    login.hostName = fromUtf16(*host);
    login.userName = fromUtf16(*user);
    login.password = clearPassword(*password);
    login.appName = fromUtf16(*app);
    login.serverName = fromUtf16(*server);
    login.database = fromUtf16(*database);
    return login;
}

QString clearPassword(const QByteArray& obfuscated)
{
    QByteArray bytes = obfuscated;
    for (char& c : bytes) {
        const auto b = quint8(static_cast<quint8>(c) ^ 0xA5);
        c = char(quint8((b << 4) | (b >> 4)));
    }
    return fromUtf16(bytes);
}

QByteArray afterAllHeaders(const QByteArray& payload)
{
    if (payload.size() < 4)
        return payload;
    const quint32 total = readU32(payload, 0);
    // Without ALL_HEADERS (clients before 7.2) the text starts at once.
    if (total < 4 || total > quint32(payload.size()))
        return payload;
    return payload.mid(int(total));
}

std::optional<TransactionRequest> parseTransactionRequest(const QByteArray& payload)
{
    const QByteArray body = afterAllHeaders(payload);
    if (body.size() < 2)
        return std::nullopt;
    TransactionRequest request;
    request.type = readU16(body, 0);
    if (request.type == TmCommit || request.type == TmRollback) {
        // XACT_NAME (B_VARBYTE), then XACT_FLAGS whose lowest bit asks for a new transaction.
        if (body.size() < 3)
            return std::nullopt;
        const int nameBytes = static_cast<quint8>(body.at(2));
        const int flagsAt = 3 + nameBytes;
        if (flagsAt < body.size())
            request.beginAnother = (static_cast<quint8>(body.at(flagsAt)) & 0x01) != 0;
    }
    return request;
}

QString rpcProcedureName(const QByteArray& payload)
{
    const QByteArray body = afterAllHeaders(payload);
    if (body.size() < 2)
        return QString();
    const quint16 chars = readU16(body, 0);
    if (chars == 0xFFFF || 2 + chars * 2 > body.size())
        return QString();
    return fromUtf16(body.mid(2, chars * 2));
}

QList<ColumnShape> shapeColumns(const QStringList& names, const QList<QVariantList>& rows)
{
    QList<ColumnShape> shapes;
    for (int c = 0; c < names.size(); ++c) {
        bool anyValue = false;
        bool allIntegers = true;
        bool allNumbers = true;
        bool fitsInt4 = true;
        int longestText = 0;
        for (const QVariantList& row : rows) {
            const QVariant& v = c < row.size() ? row.at(c) : QVariant();
            if (v.isNull())
                continue;
            anyValue = true;
            const int type = v.typeId();
            const bool integer = type == QMetaType::LongLong || type == QMetaType::Int
                || type == QMetaType::Bool || type == QMetaType::UInt || type == QMetaType::ULongLong;
            const bool number = integer || type == QMetaType::Double;
            allIntegers = allIntegers && integer;
            allNumbers = allNumbers && number;
            if (integer) {
                const qlonglong n = v.toLongLong();
                fitsInt4 = fitsInt4 && n >= std::numeric_limits<qint32>::min()
                    && n <= std::numeric_limits<qint32>::max();
            }
            longestText = qMax(longestText, int(v.toString().size()));
        }
        ColumnShape shape;
        shape.name = names.at(c);
        if (anyValue && allIntegers)
            shape.kind = fitsInt4 ? ColumnShape::Int4 : ColumnShape::Int8;
        else if (anyValue && allNumbers)
            shape.kind = ColumnShape::Float8;
        else
            shape.kind = longestText > maxPlainNVarCharChars ? ColumnShape::NText : ColumnShape::NVarChar;
        shapes << shape;
    }
    return shapes;
}

QByteArray serverCollation()
{
    // LCID 0x0804 in the low 20 bits; ignore case, width and kana; sort id 0.
    const quint32 info = 0x0804u | (1u << 20) | (1u << 22) | (1u << 23);
    QByteArray bytes(5, '\0');
    qToLittleEndian<quint32>(info, bytes.data());
    return bytes;
}

void TokenWriter::u8(quint8 v)
{
    m_bytes.append(char(v));
}

void TokenWriter::u16(quint16 v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    m_bytes.append(b, 2);
}

void TokenWriter::u32(quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    m_bytes.append(b, 4);
}

void TokenWriter::u64(quint64 v)
{
    char b[8];
    qToLittleEndian<quint64>(v, b);
    m_bytes.append(b, 8);
}

void TokenWriter::bVarchar(const QString& text)
{
    const QString cut = text.left(255);
    u8(quint8(cut.size()));
    m_bytes += utf16(cut);
}

void TokenWriter::usVarchar(const QString& text)
{
    const QString cut = text.left(65535);
    u16(quint16(cut.size()));
    m_bytes += utf16(cut);
}

void TokenWriter::collation()
{
    m_bytes += serverCollation();
}

void TokenWriter::loginAck(const QString& programName, quint8 major, quint8 minor, quint16 build)
{
    u8(0xAD);
    const QString name = programName.left(255);
    u16(quint16(1 + 4 + 1 + name.size() * 2 + 4));
    u8(1); // T-SQL
    m_bytes.append("\x74\x00\x00\x04", 4); // TDS 7.4
    bVarchar(name);
    u8(major);
    u8(minor);
    u8(quint8(build >> 8));
    u8(quint8(build & 0xFF));
}

void TokenWriter::envChange(quint8 type, const QByteArray& newValue, const QByteArray& oldValue)
{
    u8(0xE3);
    u16(quint16(1 + 1 + newValue.size() + 1 + oldValue.size()));
    u8(type);
    u8(quint8(newValue.size()));
    m_bytes += newValue;
    u8(quint8(oldValue.size()));
    m_bytes += oldValue;
}

void TokenWriter::envChangeText(quint8 type, const QString& newValue, const QString& oldValue)
{
    const QString n = newValue.left(255);
    const QString o = oldValue.left(255);
    u8(0xE3);
    u16(quint16(1 + 1 + n.size() * 2 + 1 + o.size() * 2));
    u8(type);
    bVarchar(n);
    bVarchar(o);
}

void TokenWriter::error(qint32 number, quint8 state, quint8 severity, const QString& message,
                        const QString& serverName)
{
    const QString text = message.left(65535);
    const QString server = serverName.left(255);
    u8(0xAA);
    u16(quint16(4 + 1 + 1 + 2 + text.size() * 2 + 1 + server.size() * 2 + 1 + 4));
    u32(quint32(number));
    u8(state);
    u8(severity);
    usVarchar(text);
    bVarchar(server);
    bVarchar(QString()); // no procedure
    u32(1);              // line number
}

void TokenWriter::done(quint16 status, quint16 command, quint64 rowCount)
{
    u8(0xFD);
    u16(status);
    u16(command);
    u64(rowCount);
}

void TokenWriter::columnMetadata(const QList<ColumnShape>& columns)
{
    u8(0x81);
    u16(quint16(columns.size()));
    for (const ColumnShape& column : columns) {
        u32(0);      // user type
        u16(0x0001); // nullable
        switch (column.kind) {
        case ColumnShape::Int4:
            u8(0x26);
            u8(4);
            break;
        case ColumnShape::Int8:
            u8(0x26);
            u8(8);
            break;
        case ColumnShape::Float8:
            u8(0x6D);
            u8(8);
            break;
        case ColumnShape::NVarChar:
            u8(0xE7);
            u16(maxPlainNVarCharChars * 2);
            collation();
            break;
        case ColumnShape::NText:
            u8(0x63);
            u32(0x7FFFFFFF);
            collation();
            u8(1); // the table name, in one part
            usVarchar(QStringLiteral("result"));
            break;
        }
        bVarchar(column.name);
    }
}

void TokenWriter::row(const QList<ColumnShape>& columns, const QVariantList& values)
{
    u8(0xD1);
    for (int c = 0; c < columns.size(); ++c) {
        const QVariant& v = c < values.size() ? values.at(c) : QVariant();
        const bool null = v.isNull();
        switch (columns.at(c).kind) {
        case ColumnShape::Int4:
            if (null) {
                u8(0);
            } else {
                u8(4);
                u32(quint32(qint32(v.toLongLong())));
            }
            break;
        case ColumnShape::Int8:
            if (null) {
                u8(0);
            } else {
                u8(8);
                u64(quint64(v.toLongLong()));
            }
            break;
        case ColumnShape::Float8:
            if (null) {
                u8(0);
            } else {
                u8(8);
                const double d = v.toDouble();
                quint64 bits;
                std::memcpy(&bits, &d, sizeof bits);
                u64(bits);
            }
            break;
        case ColumnShape::NVarChar:
            if (null) {
                u16(0xFFFF);
            } else {
                const QByteArray text = utf16(v.toString());
                u16(quint16(text.size()));
                m_bytes += text;
            }
            break;
        case ColumnShape::NText:
            // A text pointer and a timestamp before the value; a null has an empty pointer.
            if (null) {
                u8(0);
            } else {
                const QByteArray text = utf16(v.toString());
                u8(16);
                m_bytes += QByteArray(16, '\x01');
                m_bytes += QByteArray(8, '\0');
                u32(quint32(text.size()));
                m_bytes += text;
            }
            break;
        }
    }
}

} // namespace tds
