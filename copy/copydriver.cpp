#include "copydriver.h"

#include "copytransaction.h"
#include "dbfailure.h"
#include "labeloffset.h"
#include "module1.h"
#include "rowcopybatch.h"
#include "sqltext.h"
#include "templatekind.h"
#include "templatelookups.h"
#include "userinterface.h"

#include <QStringList>

namespace {

const QString& hint()
{
    static const QString title = QStringLiteral("提示");
    return title;
}

// The look-ups run while the copy holds the server; their messages wait until it has let go,
// so that no box stands open in the middle of a transaction. They reach the user in the same
// order as they were asked.
class DeferredMessages : public MessageBoxInterface {
public:
    Answer show(const QString& text, const QString& title, Buttons, Icon) override
    {
        m_messages.append({text, title});
        return Answer::Ok;
    }

    void showOn(MessageBoxInterface& box)
    {
        for (const auto& [text, title] : m_messages)
            box.show(text, title);
        m_messages.clear();
    }

private:
    QList<QPair<QString, QString>> m_messages;
};

// Chooses the destination identifier and the label offset; false when the source lacks the
// template and the copy ends here.
bool prepareCopy(Module1& m, MessageBoxInterface& box, const QString& sourceDb,
                 const QString& destDb, const QString& name)
{
    FindTemplateIdByName(m, box, destDb, name);
    const bool destinationHasIt = !trimSpaces(m.strFoundVtId).isEmpty();
    if (destinationHasIt)
        m.strDestVtId = m.strFoundVtId;
    else
        box.show(QStringLiteral("目的账套无名称为") + name + QStringLiteral("的模版。"), hint());

    FindTemplateIdByName(m, box, sourceDb, name);
    if (trimSpaces(m.strFoundVtId).isEmpty()) {
        box.show(QStringLiteral("源账套无名称为") + name + QStringLiteral("的显示模版，复制不成功。"),
                 hint());
        return false;
    }
    m.strSourceVtId = m.strFoundVtId;
    const QString sourceId = trimSpaces(m.strSourceVtId);

    if (!destinationHasIt) {
        FindTemplateIdById(m, box, destDb, sourceId);
        if (trimSpaces(m.strFoundVtId).isEmpty()) {
            m.strDestVtId = sourceId;
        } else {
            NextTemplateId(m, box, destDb);
            m.strDestVtId = m.strFoundVtId;
        }
    }

    NextDestLabelAutoId(m, destDb);
    MinSourceLabelAutoId(m, sourceDb, sourceId);
    m.strLabelAutoId = labelOffset(m.strLabelAutoId, m.strSourceMinAutoId);
    return true;
}

enum class Outcome { Copied, SourceLacksTemplate };

// Everything that reads or writes the databases, in one transaction: a copy that stops for
// any reason leaves the destination as it was.
Outcome copyUnderLock(Module1& m, MessageBoxInterface& box, const QString& sourceDb,
                      const QString& destDb, const QString& name)
{
    Connection& connection = *m.cnSystem;
    beginCopyTransaction(connection);
    try {
        if (!prepareCopy(m, box, sourceDb, destDb, name)) {
            rollBackCopyTransaction(connection, QString());
            return Outcome::SourceLacksTemplate;
        }
        if (templateKindOf(m.strTemplateGroup) == TemplateKind::Print)
            CopyPrintTemplate(m);
        else
            CopyDisplayTemplate(m);
        connection.commitTransaction();
    } catch (const DbError&) {
        rollBackCopyTransaction(connection, destDb);
        throw;
    }
    return Outcome::Copied;
}

} // namespace

void CopyTemplate(Module1& m, MessageBoxInterface& box)
{
    m.strSourceVtId.clear();
    m.strDestVtId.clear();
    const QString sourceDb = trimSpaces(m.strSourceDb);
    const QString destDb = trimSpaces(m.strDestDb);
    const QString name = trimSpaces(m.strTemplateName);

    if (!isPlainDatabaseName(sourceDb) || !isPlainDatabaseName(destDb)) {
        box.show(QStringLiteral("账套数据库名称不合法（只能由字母、数字和下划线组成），复制已取消：")
                     + sourceDb + QStringLiteral("，") + destDb,
                 hint());
        return;
    }
    if (!m.isConnected()) {
        box.show(QStringLiteral("数据库连接未打开，复制已取消。"), hint());
        return;
    }

    DeferredMessages lookupMessages;
    Outcome outcome;
    try {
        outcome = copyUnderLock(m, lookupMessages, sourceDb, destDb, name);
    } catch (const DbError& error) {
        lookupMessages.showOn(box);
        if (dynamic_cast<const CopyBusyError*>(&error) || error.nativeCode() == kLockTimeoutError)
            box.show(QStringLiteral("另一个模版复制正在进行，本次复制没有写入任何数据，请稍后再试。"), hint());
        else
            reportDatabaseFailure(box, m, QStringLiteral("复制失败，目的账套保持原样，没有任何改动。"), error);
        return;
    }
    lookupMessages.showOn(box);
    if (outcome == Outcome::Copied)
        box.show(QStringLiteral("复制成功，请登陆软件进行检查。"));
}
