#include "serverfunctions.h"

#include "embeddedserver.h"

#include <QString>
#include <QUuid>

#include <sqlite3.h>

namespace embedded {

namespace {

int trimmedLength(int length, const unsigned char* text)
{
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

bool isAscii(int length, const unsigned char* text)
{
    for (int i = 0; i < length; ++i) {
        if (text[i] >= 0x80)
            return false;
    }
    return true;
}

unsigned char asciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

int collate(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    return compareCiAs(lengthA, a, lengthB, b);
}

void newId(sqlite3_context* context, int, sqlite3_value**)
{
    const QByteArray text = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

int compareCiAs(int lengthA, const void* a, int lengthB, const void* b)
{
    const auto* textA = static_cast<const unsigned char*>(a);
    const auto* textB = static_cast<const unsigned char*>(b);
    lengthA = trimmedLength(lengthA, textA);
    lengthB = trimmedLength(lengthB, textB);

    // Most texts are ASCII: compare them without building strings. Folding ASCII to lower
    // case orders them as the Unicode path below does.
    if (isAscii(lengthA, textA) && isAscii(lengthB, textB)) {
        const int common = qMin(lengthA, lengthB);
        for (int i = 0; i < common; ++i) {
            const unsigned char ca = asciiLower(textA[i]);
            const unsigned char cb = asciiLower(textB[i]);
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
    }
    const QString stringA = QString::fromUtf8(reinterpret_cast<const char*>(textA), lengthA);
    const QString stringB = QString::fromUtf8(reinterpret_cast<const char*>(textB), lengthB);
    const int order = QString::compare(stringA, stringB, Qt::CaseInsensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void registerServerFunctions(sqlite3* db)
{
    sqlite3_create_collation(db, textCollationName(), SQLITE_UTF8, nullptr, &collate);
    // Not deterministic: every call, and so every row, gets a new value.
    sqlite3_create_function(db, "newid", 0, SQLITE_UTF8, nullptr, &newId, nullptr, nullptr);
}

} // namespace embedded
