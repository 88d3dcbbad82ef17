#include "usagenotes.h"

#include <QStringList>

namespace {

struct NoteBlock {
    bool numbered;
    const char16_t* text;
};

// Blocks 4 and 5 are the two cases of item 2, indented under it.
const NoteBlock kBlocks[] = {
    {false, u"关于本程序的说明："},
    {true, u"本工具可以进行单个单据模版的账套间复制。"},
    {true, u"根据要复制的单据模版名称 查 目的账套中有无此模版"},
    {false, u"    如果目的账套中有此单据模版，再到源账套查是否存在本单据模版名称，如果没有，则提示没有并退出；如果有，则复制。"},
    {false, u"    如果目的账套中无此单据模版，再到源账套查是否存在本单据模版名称，如果没有，则提示没有并退出；如果有，则复制。"},
    {true, u"单据显示模版：可以复制固定名称的显示模版"},
    {true, u"单据打印模版：可以复制固定名称的打印模版，现在没有编译完成，可以用下面的单据自定义模版功能复制。"},
    {true, u"单据自定义模版：可以灵活地复制显示模版及打印模版，模版名称需手工填写，参照路径为：源账套中的单据设置\\单据格式设置中的完整名称。"},
    {true, u"对于自定义模版，如果需要用sql的查询分析器查表名，可以select vt_name,* from vouchertemplates where vt_name like '%单据名%'"},
};

} // namespace

QString usageNotes()
{
    // Each break is a line feed before a carriage return, twice: one empty line between blocks.
    const QString blockBreak = QStringLiteral("\n\r\n\r");
    QStringList blocks;
    int item = 0;
    for (const NoteBlock& block : kBlocks) {
        QString text = QString::fromUtf16(block.text);
        if (block.numbered)
            text.prepend(QString::number(++item) + QStringLiteral("、"));
        blocks << text;
    }
    return blocks.join(blockBreak);
}
