#include "embeddedbackend.h"

#include "dberror.h"
#include "embeddedserver.h"

EmbeddedBackend::EmbeddedBackend() = default;
EmbeddedBackend::~EmbeddedBackend() = default;

namespace {

template <typename Call>
auto translated(Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const embedded::SqlError& error) {
        throw DbError(error.message(), error.number());
    }
}

} // namespace

void EmbeddedBackend::open(const ConnectionSettings& settings)
{
    m_session = translated([&] {
        return embedded::Session::open(embeddedFolderOf(settings.dataSource), settings.userId,
                                       settings.password, settings.initialCatalog);
    });
}

bool EmbeddedBackend::isOpen() const
{
    return m_session != nullptr;
}

QList<ResultTable> EmbeddedBackend::execute(const QString& text)
{
    return translated([&] {
        QList<ResultTable> tables;
        for (const embedded::ResultSet& set : m_session->execute(text))
            tables.append(ResultTable{set.columns, set.rows});
        return tables;
    });
}

void EmbeddedBackend::beginTransaction()
{
    translated([&] { m_session->beginTransaction(); });
}

void EmbeddedBackend::commitTransaction()
{
    translated([&] { m_session->commitTransaction(); });
}

void EmbeddedBackend::rollbackTransaction()
{
    translated([&] { m_session->rollbackTransaction(); });
}

void EmbeddedBackend::refuseStatementFromNow(int n)
{
    m_session->refuseStatementFromNow(n);
}
