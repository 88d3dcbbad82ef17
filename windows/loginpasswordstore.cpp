#include "loginpasswordstore.h"

#include <QSettings>

#include <sodium.h>

namespace {

const QString& hashKey()
{
    static const QString key = QStringLiteral("login/passwordHash");
    return key;
}

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

unsigned long long LoginPasswordStore::interactiveOpsLimit()
{
    return crypto_pwhash_OPSLIMIT_INTERACTIVE;
}

std::size_t LoginPasswordStore::interactiveMemLimit()
{
    return crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

LoginPasswordStore::LoginPasswordStore(QSettings& settings, unsigned long long opsLimit,
                                       std::size_t memLimit)
    : m_settings(settings), m_opsLimit(opsLimit), m_memLimit(memLimit)
{
}

bool LoginPasswordStore::isSet() const
{
    return !m_settings.value(hashKey()).toByteArray().isEmpty();
}

bool LoginPasswordStore::set(const QString& password)
{
    if (!sodiumReady())
        return false;
    QByteArray utf8 = password.toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    const int result = crypto_pwhash_str_alg(hashed, utf8.constData(),
                                             static_cast<unsigned long long>(utf8.size()),
                                             m_opsLimit, m_memLimit, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
    if (result != 0)
        return false;
    m_settings.setValue(hashKey(), QByteArray(hashed));
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

LoginPasswordStore::Check LoginPasswordStore::check(const QString& typed) const
{
    const QByteArray stored = m_settings.value(hashKey()).toByteArray();
    if (stored.isEmpty())
        return Check::NotSet;
    if (!sodiumReady())
        return Check::Mismatch;
    QByteArray utf8 = typed.toUtf8();
    const int result = crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                                static_cast<unsigned long long>(utf8.size()));
    sodium_memzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
    return result == 0 ? Check::Match : Check::Mismatch;
}

QString LoginPasswordStore::howToSetMessage()
{
    return QStringLiteral("尚未设置登录口令。请先在命令行运行 template_copy --set-login-password，"
                          "从标准输入输入新口令，然后重新连接。");
}
