#pragma once

// The T-SQL token stream every statement is read and rewritten on. Tokens keep their original
// text, so a statement that is passed on changes only where it is rewritten: a literal such as
// 'a..b; drop table x' goes through exactly as it came.

#include <QList>
#include <QString>

namespace embedded {

enum class TokenKind {
    Word,       // plain identifier or keyword: select, VT_ID, zkdata_001_2024
    QuotedName, // [bracketed] or "double-quoted" identifier
    String,     // 'text' with '' escapes, or N'text'
    Number,     // 42, 4.5, 1e3
    Variable,   // @name, @@name
    Punct,      // operators and ( ) , . ;
    Space,      // blanks and line breaks
    Comment     // -- to the end of the line, or /* */ (nested)
};

struct Token {
    TokenKind kind;
    QString text; // exactly as written

    bool isSignificant() const { return kind != TokenKind::Space && kind != TokenKind::Comment; }
    bool isPunct(QChar c) const { return kind == TokenKind::Punct && text.size() == 1 && text[0] == c; }
    bool isKeyword(const char* word) const; // a Word equal to word, without regard to case
    bool isName() const { return kind == TokenKind::Word || kind == TokenKind::QuotedName; }
    QString nameValue() const;   // Word as written, QuotedName without its quotes and escapes
    QString stringValue() const; // String without N, quotes and '' escapes
};

using TokenList = QList<Token>;

// Throws SqlError for an unclosed literal, quoted name or comment.
TokenList tokenize(const QString& text);

// The statements of a text: split on ';' outside literals, names and comments. Statements
// holding nothing but blanks and comments are left out.
QList<TokenList> splitStatements(const TokenList& tokens);

// The tokens written back as text, one after another.
QString joinTokens(const TokenList& tokens);

} // namespace embedded
