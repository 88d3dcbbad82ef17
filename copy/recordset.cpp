#include "recordset.h"

#include "connection.h"
#include "dberror.h"

void Recordset::open(const QString& text, Connection& connection, int, int, int)
{
    m_open = false;
    m_table = ResultTable();
    m_row = 0;
    const QList<ResultTable> results = connection.execute(text);
    // A text that returns rows leaves the set on the first row of its first result; one that
    // returns none leaves it closed, ready for the next open.
    for (const ResultTable& table : results) {
        if (!table.columns.isEmpty()) {
            m_table = table;
            m_open = true;
            break;
        }
    }
}

static void requireOpen(bool open)
{
    if (!open)
        throw DbError(QStringLiteral("对象关闭时，不允许操作。"));
}

int Recordset::recordCount() const
{
    requireOpen(m_open);
    return static_cast<int>(m_table.rows.size());
}

bool Recordset::eof() const
{
    requireOpen(m_open);
    return m_row >= m_table.rows.size();
}

QVariant Recordset::field(int position) const
{
    requireOpen(m_open);
    if (eof())
        throw DbError(QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除。"));
    const QVariantList& row = m_table.rows.at(m_row);
    if (position < 0 || position >= row.size())
        throw DbError(QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"));
    return row.at(position);
}

void Recordset::moveNext()
{
    requireOpen(m_open);
    if (!eof())
        ++m_row;
}
