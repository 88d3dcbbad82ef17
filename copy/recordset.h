#pragma once

#include "resulttable.h"

#include <QString>
#include <QVariant>

class Connection;

// A result set with a client-side cursor: every row is brought to the client when it opens.
// A statement without rows leaves it closed, ready for the next open.
class Recordset {
public:
    static constexpr int adUseClient = 3;
    static constexpr int adOpenDynamic = 2;
    static constexpr int adLockOptimistic = 3;
    static constexpr int adCmdText = 1;

    void setCursorLocation(int location) { m_cursorLocation = location; }
    int cursorLocation() const { return m_cursorLocation; }

    // Throws DbError; the set is then closed.
    void open(const QString& text, Connection& connection, int cursorType = adOpenDynamic,
              int lockType = adLockOptimistic, int options = adCmdText);

    bool isOpen() const { return m_open; }
    int recordCount() const;
    bool eof() const;
    QVariant field(int position) const;
    void moveNext();

private:
    int m_cursorLocation = 2;
    bool m_open = false;
    ResultTable m_table;
    int m_row = 0;
};
