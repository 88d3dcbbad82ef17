#pragma once

#include <QString>
#include <stdexcept>

// A statement or an open that the server refused. Carries the server's own message, so that
// the user can be told what the server said.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int nativeCode = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode) {}

    QString message() const { return m_message; }
    int nativeCode() const { return m_nativeCode; }

private:
    QString m_message;
    int m_nativeCode;
};
