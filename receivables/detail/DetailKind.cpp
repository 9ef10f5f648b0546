#include "DetailKind.h"

#include "frame/RTFunData.h"
#include "text/text.h"

namespace ysdetail {

namespace {

const FilterDef kStatusFilter{"OrdDefNote3", "收款进度", 1, true};

}  // namespace

const DetailKind kYSHZMX{
    "应收账款明细",
    " exec  P_OrderNo_YSK :begdate,:enddate,1,'' ",
    "应收账款明细",
    "应收账款列表",
    {{"MPRTCodeName", "品名", 2}, {"OrderNo", "订单号", 2}, kStatusFilter},
    nullptr,
    Search::WithinDates,
    false,
    false,
    {
        {"CRTime", "日期", false, Cell::Fixed, true},
        {"OrderNo", "订单号"},
        {"MPRTCodeName", "品名"},
        {"Qty", "出货数量", true},
        {"QtyUnit", "数量单位"},
        {"Price", "单价"},
        {"BZType", "币种"},
        {"HuiLv", "汇率"},
        {"YSYBMoney", "金额", true},
        {"YSYBYMoney", "应收原币余额", true},
        {"SKYBMoney", "已收款原币金额", true},
        {"SKTSBBMoney", "退税金额", true},
        {"PJMoney", "牌价款", true},
        {"SKBBMoney", "已收款本币金额", true},
        {"KPMoney", "开票金额", true},
        {"FKFS", "付款方式"},
        {"Filler", "业务员"},
        {"OrdDefNote3", "收款进度", false, Cell::Status},
        {"OrdDefNote4", "备注", false, Cell::Text},
    },
};

const DetailKind kYSHZMXPesk{
    "应收账款明细",
    " exec  P_OrderNo_YSK :begdate,:enddate",
    "应收账款明细",
    "应收账款列表",
    {{"CustomerNoName", "客户", 0},
     {"OrderNo", "订单号", 2},
     {"PRTCodeName", "品名款式", 2},
     {"SCNO", "生产单号", 2},
     {"PRTColor", "颜色", 2},
     {"PRTSpec", "规格", 2}},
    "CustomerNoName",
    Search::None,
    false,
    false,
    {
        {"CRTime", "日期", false, Cell::Fixed, true},
        {"OrderNo", "订单号"},
        {"Filler", "业务员"},
        {"CustomerNoName", "客户"},
        {"SCNO", "生产单号"},
        {"PRTCodeName", "品名款式"},
        {"PRTColor", "颜色"},
        {"PRTSpec", "规格"},
        {"Qty", "发货数量", true},
        {"Price", "单价"},
        {"YSBBMoney", "应收款金额", true},
        {"SKBBMoney", "已收款金额", true},
        {"YSBBYMoney", "未收余额", true},
        {"SOrdDefNote4", "备注", false, Cell::Text},
    },
};

const DetailKind kYSHZMXDL{
    "应收账款明细(代理)",
    " exec  P_OrderNo_YSKDL :begdate,:enddate",
    "应收账款明细DL",
    "应收账款列表代理",
    {{"MPRTCodeName", "品名", 2}, {"OrderNo", "订单号", 2}, kStatusFilter},
    nullptr,
    Search::None,
    false,
    false,
    {
        {"CRTime", "日期", false, Cell::Fixed, true},
        {"OrderNo", "订单号"},
        {"MPRTCodeName", "品名"},
        {"Qty", "出货数量", true},
        {"QtyUnit", "数量单位"},
        {"Price", "单价"},
        {"BZType", "币种"},
        {"HuiLv", "汇率"},
        {"YSYBMoney", "金额", true},
        {"SKBBMoney", "已收款金额", true},
        {"KPMoney", "开票金额", true},
        {"YSKPMoneyY", "应收开票余额", true},
        {"YSYBMoneyY", "应收原币余额", true, Cell::Number},
        {"FKFS", "付款方式"},
        {"Filler", "业务员"},
        {"OrdDefNote3", "收款进度", false, Cell::Status},
        {"OrdDefNote4", "备注", false, Cell::Text},
    },
};

const DetailKind kYSHZMXView{
    "应收账款查询",
    " exec  P_OrderNo_YSK_View :begdate,:enddate,:WSql",
    "应收账款明细查询",
    "应收账款列表",
    {{"OrderNo", "订单号", 2}, kStatusFilter},
    nullptr,
    Search::AllDates,
    true,
    true,
    {
        {"CRTime", "发货日期", false, Cell::Fixed, true},
        {"OrderNo", "订单号"},
        {"MPRTCodeName", "品名"},
        {"Qty", "出货数量", true},
        {"QtyUnit", "数量单位"},
        {"Price", "单价"},
        {"BZType", "币种"},
        {"HuiLv", "汇率"},
        {"YSYBMoney", "应收原币金额", true},
        {"YSBBMoney", "应收本币金额", true},
        {"SKYBMoney", "已收原币金额", true},
        {"SKBBMoney", "已收款本币金额", true},
        {"YSYBYMoney", "应收原币余额", true},
        {"YSBBYMoney", "应收本币余额", true},
        {"KPMoney", "开票金额", true},
        {"FKFS", "付款方式"},
        {"Filler", "业务员"},
        {"OrdDefNote3", "收款进度"},
        {"OrdDefNote4", "备注"},
    },
};

const std::vector<const char*>& CollectionStatuses()
{
    static const std::vector<const char*> items{"已交单", "已承兑", "已押汇", "已收款", "押汇中", "借款"};
    return items;
}

std::string ViewConditions(const std::string& orderNo, bool manager, const std::string& userName)
{
    std::string wsql;
    if (const std::string n = text::trim(orderNo); !n.empty())
        wsql += " and A.OrderNo like " + QuotedStr("%" + n + "%");
    if (!manager)
        wsql += " and A.Filler=" + QuotedStr(text::trim(userName));
    return wsql;
}

}  // namespace ysdetail
