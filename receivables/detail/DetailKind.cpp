/*
 * Builds the four constant window definitions and the condition text of the query window. Small
 * helpers make the column groups that several windows share, and joined strings them together in
 * the order the grid adds them. The filters and definitions are constructed in the order they
 * stand, so a filter list must stay above the definitions that copy it. The parameter names in a
 * statement must match what TReceivableDetail binds: begdate and enddate, plus WSql where ownRows
 * is set or the search covers every date.
 */
#include "DetailKind.h"

#include "MoneyColumns.h"

#include "frame/RTFunData.h"
#include "text/text.h"

#include <initializer_list>

namespace ysdetail {

namespace {

DetailColumn shown(const char* field, const char* caption, Cell cell = Cell::Fixed)
{
    return {moneylist::Column(field, caption), cell};
}

DetailColumn summed(const char* field, const char* caption, Cell cell = Cell::Fixed)
{
    return {moneylist::Summed(field, caption), cell};
}

// The last value marks CRTime as dateOnly, which gives the column the date editor; the caption is
// a parameter because the query window calls it 发货日期.
DetailColumn date(const char* caption) { return {moneylist::Column("CRTime", caption), Cell::Fixed, true}; }

// The date and the shipped quantity, price and currency of an order line.
std::vector<DetailColumn> shipped(const char* dateCaption)
{
    return {date(dateCaption),          shown("OrderNo", "订单号"), shown("MPRTCodeName", "品名"),
            summed("Qty", "出货数量"),  shown("QtyUnit", "数量单位"), shown("Price", "单价"),
            shown("BZType", "币种"),    shown("HuiLv", "汇率")};
}

// Payment terms, salesperson, collection status and note; the status and
// the note are written back where the window edits.
std::vector<DetailColumn> collection(bool editable)
{
    return {shown("FKFS", "付款方式"), shown("Filler", "业务员"),
            shown("OrdDefNote3", "收款进度", editable ? Cell::Status : Cell::Fixed),
            shown("OrdDefNote4", "备注", editable ? Cell::Text : Cell::Fixed)};
}

std::vector<DetailColumn> joined(std::initializer_list<std::vector<DetailColumn>> parts)
{
    std::vector<DetailColumn> out;
    for (const std::vector<DetailColumn>& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The collection statuses and two empty entries, none chosen at first.
std::vector<const char*> statusItems()
{
    std::vector<const char*> items = CollectionStatuses();
    items.insert(items.end(), {"", ""});
    return items;
}

const frame::FilterSpec kStatusFilter{
    .name = "OrdDefNote3", .label = "收款进度", .items = statusItems(), .tag = 1, .emptyFirst = false};
const frame::FilterSpec kOrderNoFilter{"OrderNo", "订单号"};
const std::vector<frame::FilterSpec> kOrderLineFilters = {{"MPRTCodeName", "品名"}, kOrderNoFilter, kStatusFilter};

}  // namespace

// The status and note cells are editable here, and Enter in the order box runs kSearchSql in place
// of this statement.
const DetailKind kYSHZMX{
    "应收账款明细",
    " exec  P_OrderNo_YSK :begdate,:enddate,1,'' ",
    "应收账款明细",
    "应收账款列表",
    kOrderLineFilters,
    nullptr,
    Search::WithinDates,
    false,
    false,
    joined({shipped("日期"),
            {summed("YSYBMoney", "金额"), summed("YSYBYMoney", "应收原币余额"), summed("SKYBMoney", "已收款原币金额"),
             summed("SKTSBBMoney", "退税金额"), summed("PJMoney", "牌价款"), summed("SKBBMoney", "已收款本币金额"),
             summed("KPMoney", "开票金额")},
            collection(true)}),
};

// The note is that of the order line: SOrdDefNote4 is written to JYOrder_Sub by SubId, so the
// procedure's rows must carry SubId although no column shows it. The customer box is also the
// nameBox, so runFilter passes its text to PartyFilter as well.
const DetailKind kYSHZMXPesk{
    "应收账款明细",
    " exec  P_OrderNo_YSK :begdate,:enddate",
    "应收账款明细",
    "应收账款列表",
    {{.name = "CustomerNoName", .label = "客户", .tag = 0},
     kOrderNoFilter,
     {"PRTCodeName", "品名款式"},
     {"SCNO", "生产单号"},
     {"PRTColor", "颜色"},
     {"PRTSpec", "规格"}},
    "CustomerNoName",
    Search::None,
    false,
    false,
    {
        date("日期"),
        shown("OrderNo", "订单号"),
        shown("Filler", "业务员"),
        shown("CustomerNoName", "客户"),
        shown("SCNO", "生产单号"),
        shown("PRTCodeName", "品名款式"),
        shown("PRTColor", "颜色"),
        shown("PRTSpec", "规格"),
        summed("Qty", "发货数量"),
        shown("Price", "单价"),
        summed("YSBBMoney", "应收款金额"),
        summed("SKBBMoney", "已收款金额"),
        summed("YSBBYMoney", "未收余额"),
        shown("SOrdDefNote4", "备注", Cell::Text),
    },
};

// YSYBMoneyY is the one Number cell among the four windows: its typed balance is stored in
// YSYBMoneyFZ. With Search::None no Enter handler is attached, and the order box just filters the
// loaded rows.
const DetailKind kYSHZMXDL{
    "应收账款明细(代理)",
    " exec  P_OrderNo_YSKDL :begdate,:enddate",
    "应收账款明细DL",
    "应收账款列表代理",
    kOrderLineFilters,
    nullptr,
    Search::None,
    false,
    false,
    joined({shipped("日期"),
            {summed("YSYBMoney", "金额"), summed("SKBBMoney", "已收款金额"), summed("KPMoney", "开票金额"),
             summed("YSKPMoneyY", "应收开票余额"), summed("YSYBMoneyY", "应收原币余额", Cell::Number)},
            collection(true)}),
};

// Ageing turns editing off in the window, hence collection(false). The colours read SKYBMoney,
// SKBBMoney, Qty and CRTime through the grid, so dropping one of these columns removes the
// colours.
const DetailKind kYSHZMXView{
    "应收账款查询",
    " exec  P_OrderNo_YSK_View :begdate,:enddate,:WSql",
    "应收账款明细查询",
    "应收账款列表",
    {kOrderNoFilter, kStatusFilter},
    nullptr,
    Search::AllDates,
    true,
    true,
    joined({shipped("发货日期"),
            {summed("YSYBMoney", "应收原币金额"), summed("YSBBMoney", "应收本币金额"), summed("SKYBMoney", "已收原币金额"),
             summed("SKBBMoney", "已收款本币金额"), summed("YSYBYMoney", "应收原币余额"),
             summed("YSBBYMoney", "应收本币余额"), summed("KPMoney", "开票金额")},
            collection(false)}),
};

const std::vector<const char*>& CollectionStatuses()
{
    // Created on the first call, so the filter constants above can use it while they are being
    // initialised.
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
