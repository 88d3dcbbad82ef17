#include "sqltokenizer.h"

#include "servererrors.h"

namespace embedded {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#')
        || c == QLatin1Char('$') || c == QLatin1Char('@');
}

// Operators of two characters; every other punctuation character is a token of its own.
bool isTwoCharOperator(QChar a, QChar b)
{
    static const char* const operators[] = {"<>", "!=", "<=", ">=", "!<", "!>", "||"};
    for (const char* op : operators) {
        if (a == QLatin1Char(op[0]) && b == QLatin1Char(op[1]))
            return true;
    }
    return false;
}

class Tokenizer {
public:
    explicit Tokenizer(const QString& text) : m_text(text) {}

    TokenList run()
    {
        TokenList tokens;
        while (m_pos < m_text.size()) {
            const int start = m_pos;
            const TokenKind kind = scanOne();
            tokens.append(Token{kind, m_text.mid(start, m_pos - start)});
        }
        return tokens;
    }

private:
    QChar at(int i) const { return i < m_text.size() ? m_text[i] : QChar(); }

    TokenKind scanOne()
    {
        const QChar c = at(m_pos);
        if (c.isSpace()) {
            while (m_pos < m_text.size() && at(m_pos).isSpace())
                ++m_pos;
            return TokenKind::Space;
        }
        if (c == QLatin1Char('-') && at(m_pos + 1) == QLatin1Char('-')) {
            while (m_pos < m_text.size() && at(m_pos) != QLatin1Char('\n'))
                ++m_pos;
            return TokenKind::Comment;
        }
        if (c == QLatin1Char('/') && at(m_pos + 1) == QLatin1Char('*')) {
            scanBlockComment();
            return TokenKind::Comment;
        }
        if (c == QLatin1Char('\'')) {
            scanQuoted(QLatin1Char('\''), QLatin1Char('\''));
            return TokenKind::String;
        }
        if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && at(m_pos + 1) == QLatin1Char('\'')) {
            ++m_pos;
            scanQuoted(QLatin1Char('\''), QLatin1Char('\''));
            return TokenKind::String;
        }
        if (c == QLatin1Char('[')) {
            scanQuoted(QLatin1Char('['), QLatin1Char(']'));
            return TokenKind::QuotedName;
        }
        if (c == QLatin1Char('"')) {
            scanQuoted(QLatin1Char('"'), QLatin1Char('"'));
            return TokenKind::QuotedName;
        }
        if (c == QLatin1Char('@')) {
            ++m_pos;
            while (m_pos < m_text.size() && isNamePart(at(m_pos)))
                ++m_pos;
            return TokenKind::Variable;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && at(m_pos + 1).isDigit())) {
            scanNumber();
            return TokenKind::Number;
        }
        if (isNameStart(c)) {
            while (m_pos < m_text.size() && isNamePart(at(m_pos)))
                ++m_pos;
            return TokenKind::Word;
        }
        m_pos += isTwoCharOperator(c, at(m_pos + 1)) ? 2 : 1;
        return TokenKind::Punct;
    }

    // A quoted literal or name; the closing character written twice stands for itself.
    void scanQuoted(QChar open, QChar close)
    {
        const int start = m_pos;
        Q_ASSERT(at(m_pos) == open);
        ++m_pos;
        while (m_pos < m_text.size()) {
            if (at(m_pos) == close) {
                if (at(m_pos + 1) == close) {
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return;
            }
            ++m_pos;
        }
        throw errors::unclosedQuote(m_text.mid(start + 1));
    }

    // Block comments nest, as the server's do.
    void scanBlockComment()
    {
        int depth = 0;
        while (m_pos < m_text.size()) {
            if (at(m_pos) == QLatin1Char('/') && at(m_pos + 1) == QLatin1Char('*')) {
                ++depth;
                m_pos += 2;
            } else if (at(m_pos) == QLatin1Char('*') && at(m_pos + 1) == QLatin1Char('/')) {
                m_pos += 2;
                if (--depth == 0)
                    return;
            } else {
                ++m_pos;
            }
        }
        throw errors::missingEndComment();
    }

    void scanNumber()
    {
        while (at(m_pos).isDigit())
            ++m_pos;
        if (at(m_pos) == QLatin1Char('.')) {
            ++m_pos;
            while (at(m_pos).isDigit())
                ++m_pos;
        }
        if ((at(m_pos) == QLatin1Char('e') || at(m_pos) == QLatin1Char('E'))
            && (at(m_pos + 1).isDigit()
                || ((at(m_pos + 1) == QLatin1Char('+') || at(m_pos + 1) == QLatin1Char('-'))
                    && at(m_pos + 2).isDigit()))) {
            m_pos += 2;
            while (at(m_pos).isDigit())
                ++m_pos;
        }
    }

    const QString& m_text;
    int m_pos = 0;
};

QString unquote(const QString& body, QChar close)
{
    QString doubled(2, close);
    QString result = body;
    result.replace(doubled, QString(close));
    return result;
}

} // namespace

bool Token::isKeyword(const char* word) const
{
    return kind == TokenKind::Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString Token::nameValue() const
{
    if (kind != TokenKind::QuotedName)
        return text;
    const QChar close = text.startsWith(QLatin1Char('[')) ? QLatin1Char(']') : QLatin1Char('"');
    return unquote(text.mid(1, text.size() - 2), close);
}

QString Token::stringValue() const
{
    const int open = text.indexOf(QLatin1Char('\''));
    return unquote(text.mid(open + 1, text.size() - open - 2), QLatin1Char('\''));
}

TokenList tokenize(const QString& text)
{
    return Tokenizer(text).run();
}

QList<TokenList> splitStatements(const TokenList& tokens)
{
    QList<TokenList> statements;
    TokenList current;
    bool hasContent = false;
    auto finish = [&] {
        if (hasContent)
            statements.append(current);
        current.clear();
        hasContent = false;
    };
    for (const Token& token : tokens) {
        if (token.isPunct(QLatin1Char(';'))) {
            finish();
            continue;
        }
        current.append(token);
        hasContent = hasContent || token.isSignificant();
    }
    finish();
    return statements;
}

QString joinTokens(const TokenList& tokens)
{
    QString text;
    for (const Token& token : tokens)
        text += token.text;
    return text;
}

} // namespace embedded
