#include "templatetreenodes.h"

#include "templatekind.h"

namespace templatetree {

const QList<Node>& nodes()
{
    static const QList<Node> table = {
        {QStringLiteral("SM"), QStringLiteral("关于"), QString()},
        {QStringLiteral("gy"), QStringLiteral("关于本工具"), QStringLiteral("SM")},
        {QStringLiteral("djmb"), QStringLiteral("单据显示模版"), QString()},
        {QStringLiteral("cggl"), QStringLiteral("采购管理"), QStringLiteral("djmb")},
        {QStringLiteral("cgqgd"), QStringLiteral("采购请购单显示模版"), QStringLiteral("cggl")},
        {QStringLiteral("cgdd"), QStringLiteral("采购订单显示模版"), QStringLiteral("cggl")},
        {QStringLiteral("cgdhd"), QStringLiteral("采购到货单显示模版"), QStringLiteral("cggl")},
        {QStringLiteral("cgzyfp"), QStringLiteral("采购专用发票显示模版"), QStringLiteral("cggl")},
        {QStringLiteral("cgptfp"), QStringLiteral("采购普通发票显示模版"), QStringLiteral("cggl")},
        {QStringLiteral("cgdggzqrd"), QStringLiteral("采购代管挂账确认单显示模版"), QStringLiteral("cggl")},
        {QStringLiteral("xsgl"), QStringLiteral("销售管理"), QStringLiteral("djmb")},
        {QStringLiteral("xsdd"), QStringLiteral("销售订单显示模版"), QStringLiteral("xsgl")},
        {QStringLiteral("xsfhd"), QStringLiteral("销售发货单显示模版"), QStringLiteral("xsgl")},
        {QStringLiteral("xsthd"), QStringLiteral("销售退货单显示模版"), QStringLiteral("xsgl")},
        {QStringLiteral("xsptfp"), QStringLiteral("销售普通发票显示模版"), QStringLiteral("xsgl")},
        {QStringLiteral("xszyfp"), QStringLiteral("销售专用发票显示模版"), QStringLiteral("xsgl")},
        {QStringLiteral("kcgl"), QStringLiteral("库存管理"), QStringLiteral("djmb")},
        {QStringLiteral("cgrkd"), QStringLiteral("采购入库单显示模版"), QStringLiteral("kcgl")},
        {QStringLiteral("qtrkd"), QStringLiteral("其他入库单显示模版"), QStringLiteral("kcgl")},
        {QStringLiteral("ccprkd"), QStringLiteral("产成品入库单显示模版"), QStringLiteral("kcgl")},
        {QStringLiteral("clckd"), QStringLiteral("材料出库单显示模版"), QStringLiteral("kcgl")},
        {QStringLiteral("xsckd"), QStringLiteral("销售出库单显示模版"), QStringLiteral("kcgl")},
        {QStringLiteral("qtckd"), QStringLiteral("其他出库单显示模版"), QStringLiteral("kcgl")},
        {QStringLiteral("dbd"), QStringLiteral("调拨单显示模版"), QStringLiteral("kcgl")},
        {QStringLiteral("xelld"), QStringLiteral("限额领料单显示模版"), QStringLiteral("kcgl")},
        {QStringLiteral("yfkgl"), QStringLiteral("应付款管理"), QStringLiteral("djmb")},
        {QStringLiteral("yfd"), QStringLiteral("应付单显示模版"), QStringLiteral("yfkgl")},
        {QStringLiteral("yffkd"), QStringLiteral("应付付款单显示模版"), QStringLiteral("yfkgl")},
        {QStringLiteral("yfskd"), QStringLiteral("应付收款单显示模版"), QStringLiteral("yfkgl")},
        {QStringLiteral("yskgl"), QStringLiteral("应收款管理"), QStringLiteral("djmb")},
        {QStringLiteral("ysd"), QStringLiteral("应收单显示模版"), QStringLiteral("yskgl")},
        {QStringLiteral("ysfkd"), QStringLiteral("应收付款单显示模版"), QStringLiteral("yskgl")},
        {QStringLiteral("ysskd"), QStringLiteral("应收收款单显示模版"), QStringLiteral("yskgl")},
        {QStringLiteral("chhs"), QStringLiteral("存货核算"), QStringLiteral("djmb")},
        {QStringLiteral("rktzd"), QStringLiteral("入库调整单显示模版"), QStringLiteral("chhs")},
        {QStringLiteral("cktzd"), QStringLiteral("出库调整单显示模版"), QStringLiteral("chhs")},
        {QStringLiteral("djdymb"), QStringLiteral("单据打印模版"), QString()},
        {QStringLiteral("djzdymb"), QStringLiteral("单据自定义模版"), QString()},
        {QStringLiteral("xsmb"), QStringLiteral("显示模版"), QStringLiteral("djzdymb")},
        {QStringLiteral("dymb"), QStringLiteral("打印模版"), QStringLiteral("djzdymb")},
    };
    return table;
}

namespace {

ClickAction document(const char16_t* key, const char16_t* name, const char16_t* group)
{
    return {ClickAction::Kind::Document, QString::fromUtf16(key), QString::fromUtf16(name),
            QString::fromUtf16(group), QString()};
}

} // namespace

const QList<ClickAction>& clickActions()
{
    // Three documents store their template's name without the module's leading word.
    static const QList<ClickAction> table = {
        document(u"cgqgd", u"采购请购单显示模版", u"采购管理"),
        document(u"cgdd", u"采购订单显示模版", u"采购管理"),
        document(u"cgdhd", u"到货单显示模版", u"采购管理"),
        document(u"cgzyfp", u"采购专用发票显示模版", u"采购管理"),
        document(u"cgptfp", u"采购普通发票显示模版", u"采购管理"),
        document(u"cgdggzqrd", u"采购代管挂账确认单显示模版", u"采购管理"),
        document(u"xsdd", u"销售订单显示模版", u"销售管理"),
        document(u"xsfhd", u"发货单显示模版", u"销售管理"),
        document(u"xsthd", u"退货单显示模版", u"销售管理"),
        document(u"xsptfp", u"销售普通发票显示模版", u"销售管理"),
        document(u"xszyfp", u"销售专用发票显示模版", u"销售管理"),
        document(u"cgrkd", u"采购入库单显示模版", u"库存管理"),
        document(u"qtrkd", u"其他入库单显示模版", u"库存管理"),
        document(u"ccprkd", u"产成品入库单显示模版", u"库存管理"),
        document(u"xsckd", u"销售出库单显示模版", u"库存管理"),
        document(u"clckd", u"材料出库单显示模版", u"库存管理"),
        document(u"qtckd", u"其他出库单显示模版", u"库存管理"),
        document(u"dbd", u"调拨单显示模版", u"库存管理"),
        document(u"xelld", u"限额领料单显示模版", u"库存管理"),
        document(u"yfd", u"应付单显示模版", u"应付款管理"),
        document(u"yffkd", u"应付付款单显示模版", u"应付款管理"),
        document(u"yfskd", u"应付收款单显示模版", u"应付款管理"),
        document(u"ysd", u"应收单显示模版", u"应收款管理"),
        document(u"ysskd", u"应收收款单显示模版", u"应收款管理"),
        document(u"ysfkd", u"应收付款单显示模版", u"应收款管理"),
        document(u"rktzd", u"入库调整单显示模版", u"存货核算"),
        document(u"cktzd", u"出库调整单显示模版", u"存货核算"),
        {ClickAction::Kind::About, QStringLiteral("gy"), QString(), QString(), QString()},
        {ClickAction::Kind::Custom, QStringLiteral("xsmb"), QString(), displayKindLabel(),
         QStringLiteral("请输入要从源账套复制的显示单据模版名称")},
        {ClickAction::Kind::Custom, QStringLiteral("dymb"), QString(), printKindLabel(),
         QStringLiteral("请输入要从源账套复制的打印单据模版名称")},
    };
    return table;
}

const ClickAction* clickActionFor(const QString& key)
{
    for (const ClickAction& action : clickActions()) {
        if (action.key == key)
            return &action;
    }
    return nullptr;
}

} // namespace templatetree
