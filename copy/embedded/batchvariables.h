#pragma once

// The variables of one text (a batch): declared there, gone when it ends, as on the server.
// Names compare without regard to case.

#include <QHash>
#include <QString>
#include <QVariant>

namespace embedded {

class BatchVariables {
public:
    void declare(const QString& name);         // throws SqlError 134 when declared already
    void set(const QString& name, const QVariant& value); // throws 137 when not declared
    QVariant value(const QString& name) const; // throws 137 when not declared
    void clear() { m_values.clear(); }

private:
    QHash<QString, QVariant> m_values; // lower-case name -> value (null until set)
};

} // namespace embedded
