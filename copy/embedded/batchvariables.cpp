#include "batchvariables.h"

#include "servererrors.h"

namespace embedded {

void BatchVariables::declare(const QString& name)
{
    const QString key = name.toLower();
    if (m_values.contains(key))
        throw errors::variableRedeclared(name);
    m_values.insert(key, QVariant());
}

void BatchVariables::set(const QString& name, const QVariant& value)
{
    const auto it = m_values.find(name.toLower());
    if (it == m_values.end())
        throw errors::undeclaredVariable(name);
    *it = value;
}

QVariant BatchVariables::value(const QString& name) const
{
    const auto it = m_values.constFind(name.toLower());
    if (it == m_values.constEnd())
        throw errors::undeclaredVariable(name);
    return *it;
}

} // namespace embedded
