#include "WindowKind.h"

#include <stdexcept>

namespace regwin {

namespace {

using K = CellKind;
using T = Tool;

ColumnDef date(const char* caption = "日期") { return {"cxGridDBColumn1", caption, "CRTime", K::Date}; }
ColumnDef party(const char* caption = "对方单位")
{
    return {"v2Column6", caption, "FactoryName", K::Fixed, 0, false};
}
ColumnDef item(const char* caption = "项目及摘要") { return {"cxGridDBColumn3", caption, "YFName", K::Item}; }
ColumnDef currency()
{
    ColumnDef c{"VBZ", "币种", "BZType", K::Currency};
    c.foreignCurrency = true;
    return c;
}
ColumnDef rate()
{
    ColumnDef c{"VHL", "汇率", "HuiLv", K::Rate};
    c.foreignCurrency = true;
    return c;
}
ColumnDef amount()
{
    ColumnDef c{"VYB", "原币金额", "Money", K::Amount, 0, true, true};
    c.foreignCurrency = true;
    return c;
}
ColumnDef local(CellKind kind = K::LocalAmount)
{
    ColumnDef c{"VBB", "本币金额", "BBMoney", kind, 0, kind != K::Fixed, true};
    c.localAmount = true;
    return c;
}
ColumnDef order()
{
    ColumnDef c{"VOrderNo", "订单号", "OrderNo", K::Order};
    c.orderColumn = true;
    return c;
}
ColumnDef header(CellKind kind, const char* name = "v2ZFTT")
{
    ColumnDef c{name, "支付台头", "ComTaiTou", kind};
    c.headerList = true;
    return c;
}
ColumnDef fixed(const char* name, const char* caption, const char* field, bool focusable = false)
{
    return {name, caption, field, K::Fixed, 0, focusable};
}
ColumnDef quantity(const char* name = "cxGridDBColumn5", int tag = 0)
{
    return {name, "数量", "Qty", K::Quantity, tag, true, true};
}
ColumnDef unit(int tag = 0) { return {"cxGridDBColumn6", "数量单位", "QtyUnit", K::Unit, tag}; }
ColumnDef price(int tag = 0) { return {"v2Column1", "单价", "Price", K::Price, tag}; }
ColumnDef invoiced()
{
    ColumnDef c{"v2KP", "开票金额", "KPMoney", K::Invoiced, 0, true, true};
    c.invoiceColumn = true;
    return c;
}
ColumnDef tagged(ColumnDef c, bool blankIsZero = false)
{
    c.tag = 2;
    c.blankIsZero = blankIsZero;
    return c;
}

// The receipt window's columns, which the receipt and payment variants extend.
std::vector<ColumnDef> receiptColumns()
{
    return {date(), party(), item(), currency(), rate(), amount(), local(), order()};
}

std::vector<PanelEdit> panel(const char* partyLabel, bool withHeader)
{
    std::vector<PanelEdit> p = {{"FactoryName", partyLabel, 2}, {"YFName", "项目及摘要", 2}, {"OrderNo", "订单号", 2}};
    if (withHeader)
        p.push_back({"ComTaiTou", "支付台头", 2});
    return p;
}

WindowKind receipt()
{
    return WindowKind{.code = 5,
                     .formClass = "TfrmSKCR",
                     .caption = "收款管理",
                     .kind = &kReceiptRegister,
                     .party = Party::Customers,
                     .layout = "收款登记",
                     .exportTitle = "付款列表",
                     .rangeDays = 50,
                     .loadOnShow = true,
                     .list = ListSource::Range,
                     .tools = {T::Refresh, T::Filter, T::Add, T::Delete, T::Export, T::Close},
                     .panel = panel("对方单位", false),
                     .columns = receiptColumns()};
}

WindowKind receiptByOrder()
{
    WindowKind d = receipt();
    d.code = 52;
    d.formClass = "TfrmSKCRMivo";
    d.loadOnShow = false;
    d.list = ListSource::RangeWithReceipts;
    d.panel = panel("对方单位", true);
    ColumnDef agency{"v2Column1", "代理", "YFDefFlag1", K::Agency};
    d.columns.insert(d.columns.end(), {agency, header(K::Plain), {"v2Column2", "备注", "Note", K::Plain},
                                       fixed("v2Column3", "应收款", "YSK"), fixed("v2Column4", "应收余额", "YSKYE")});
    d.orderSearchAbove = 3;
    d.headerItems = true;
    d.rateToOrder = true;
    d.orderPickMovesParty = true;
    d.orderPickHeader = true;
    return d;
}

WindowKind payment()
{
    WindowKind d = receipt();
    d.code = 21;
    d.formClass = "TfrmFKCRMivo";
    d.caption = "付款登记";
    d.kind = &kPaymentRegister;
    d.party = Party::Suppliers;
    d.layout = "付款登记";
    d.tools = {T::Refresh, T::Filter, T::Add, T::Delete, T::Replace, T::Export, T::Close};
    d.panel = panel("对方单位", true);
    d.columns = {date(),   party(), item(),  currency(), {"v2Column2", "支付方式", "PayMent", K::PayMent},
                 rate(),   amount(), local(), order(),   {"v2Column1", "备注", "Note", K::PlainText},
                 header(K::Plain)};
    d.orderSearchAbove = 3;
    d.replaceFields = {"Note", "YFName", "ComTaiTou"};
    d.payMentMainType = "财务";
    d.headerItems = true;
    d.orderPickHeader = true;
    return d;
}

WindowKind payable()
{
    ColumnDef money{"VYB", "应付金额", "Money", K::Amount, 2, true, true, true};
    ColumnDef head = tagged(header(K::Plain, "v2Column3"));
    head.headerColumn = true;
    ColumnDef order15 = order();
    return WindowKind{
        .code = 15,
        .formClass = "TfrmYFCRMivo",
        .caption = "应付款管理",
        .kind = &kPayableRegister,
        .party = Party::Suppliers,
        .layout = "应付款登记Tolu",
        .exportTitle = "应付款列表",
        .rangeDays = 50,
        .loadOnShow = true,
        .list = ListSource::PayableProcedure,
        .tools = {T::Refresh, T::Filter, T::Add, T::Replace, T::Delete, T::Save, T::Export, T::Close},
        .panel = {{"YFName", "项目及摘要", 2},
                  {"FactoryName", "对方单位", 2},
                  {"OrderNo", "订单号", 2},
                  {"ComTaiTou", "支付台头", 2},
                  {"Price", "单价", 1}},
        .columns = {tagged(date()),
                    party(),
                    tagged(item()),
                    tagged({"v2PayMent", "支付方式", "PayMent", K::PayMent}),
                    tagged(quantity(), true),
                    tagged(unit()),
                    tagged(price(), true),
                    money,
                    order15,
                    tagged({"v2Note", "备注", "Note", K::Plain}),
                    fixed("v2Column2", "坯布名称", "PBName", true),
                    head,
                    fixed("v2Column4", "报关名称", "CPZHName"),
                    fixed("v2Column5", "成份%比", "CPCFBi")},
        .orderSearchAbove = 2,
        .orderSearchUntrimmed = true,
        .replaceFields = {"Note", "YFName", "ComTaiTou", "Price"},
        .headerItems = true,
        .headerRule = HeaderRule::PayableNoHeader,
        .singleCurrencyRate = false,
        .rateOneOnEdit = true,
        .explicitSave = true,
        .orderPickHeader = true,
        .guardAutomatic = true,
        .askTwiceOnAutomatic = true};
}

WindowKind receivable()
{
    ColumnDef pieces{"v2PS", "匹数", "PS", K::Pieces, 0, true, true};
    pieces.piecesColumn = true;
    return WindowKind{
        .code = 43,
        .formClass = "TfrmYSCRTolu",
        .caption = "应收款管理",
        .kind = &kReceivableRegister,
        .party = Party::Customers,
        .layout = "应收款登记",
        .exportTitle = "应收款列表",
        .rangeDays = 50,
        .loadOnShow = false,
        .list = ListSource::ReceivableOrders,
        .tools = {T::Refresh, T::Filter, T::Add, T::Delete, T::Export, T::Sync, T::Close},
        .panel = panel("对方单位", true),
        .columns = {date(),
                    party(),
                    item(),
                    pieces,
                    quantity(),
                    unit(),
                    price(),
                    currency(),
                    rate(),
                    amount(),
                    local(K::Fixed),
                    invoiced(),
                    order(),
                    {"v2Column2", "备注", "Note", K::PlainText},
                    fixed("v2Column3", "品名", "MPRTCodeName"),
                    fixed("v2Column4", "业务员", "Filler"),
                    fixed("v2Column5", "付款方式", "PIPayMent", true),
                    header(K::Plain),
                    {"v2Column7", "代理", "YFDefFlag1", K::Agency},
                    fixed("v2Column8", "报关名称", "CPZHName"),
                    fixed("v2Column9", "成份%比", "CPCFBi")},
        .orderSearchAbove = 3,
        .headerItems = true,
        .rateOneOnEdit = true,
        .storeRateOnAdd = true,
        .orderPickHeader = true,
        .guardAutomatic = true,
        .anyTypeIsAutomatic = true,
        .automaticMessage = "自动生成数据不能更改!",
        .automaticOrderMessage = "自动生成数据不能删除!",
        .orderPickShowsProduct = true,
        .askTwiceOnAutomatic = true};
}

WindowKind inputInvoice()
{
    ColumnDef head = header(K::Plain);
    head.headerColumn = true;
    ColumnDef rate8 = rate();
    ColumnDef currency8 = currency();
    return WindowKind{
        .code = 8,
        .formClass = "TfrmYFFP",
        .caption = "进项发票管理",
        .kind = &kInputInvoiceRegister,
        .party = Party::Suppliers,
        .layout = "应付款发票",
        .exportTitle = "应付款列表",
        .rangeDays = 7,
        .loadOnShow = true,
        .list = ListSource::Range,
        .tools = {T::Refresh, T::Filter, T::Add, T::Delete, T::Export, T::Close},
        .panel = {{"YFName", "品名", 2}, {"FactoryName", "开票单位", 2}, {"OrderNo", "订单号", 2},
                  {"ComTaiTou", "支付台头", 2}},
        .columns = {party("开票单位"),
                    date("开票日期"),
                    {"v2Column2", "发票号", "KPNO", K::PlainText},
                    item("品名"),
                    {"v2PayMent", "支付方式", "PayMent", K::PayMent},
                    quantity(),
                    unit(),
                    price(),
                    currency8,
                    rate8,
                    invoiced(),
                    order(),
                    {"v2Note", "备注", "Note", K::PlainText},
                    head},
        .orderSearchAbove = 3,
        .payMentMainType = "财务",
        .headerItems = true,
        .headerRule = HeaderRule::InputInvoiceNoHeader,
        .noOrderHidesPanel = false,
        .singleCurrencyRate = false,
        .singleCurrencyCaption = false,
        .rateOneOnEdit = true,
        .priceFromInvoiced = true,
        .orderPickHeader = true,
        .balance = Balance::Invoiced,
        .dropEmptyAccount = false};
}

WindowKind outputInvoice()
{
    WindowKind d = inputInvoice();
    d.code = 9;
    d.formClass = "TfrmYSFP";
    d.caption = "销项发票管理";
    d.kind = &kOutputInvoiceRegister;
    d.party = Party::Customers;
    d.layout = "应收款发票";
    d.panel[1].label = "客户名称";
    d.columns.erase(d.columns.begin() + 2);  // no invoice number
    d.columns.front().caption = "客户名称";
    d.columns.back().kind = K::PlainText;
    d.columns.back().headerColumn = false;
    d.payMentMainType = "";
    d.headerRule = HeaderRule::None;
    d.priceFromInvoiced = false;
    return d;
}

}  // namespace

const std::vector<WindowKind>& RegisterWindows()
{
    static const std::vector<WindowKind> rows = {receipt(),    receiptByOrder(), payment(),      payable(),
                                                receivable(), inputInvoice(),   outputInvoice()};
    return rows;
}

const WindowKind& RegisterWindow(int code)
{
    for (const WindowKind& d : RegisterWindows())
        if (d.code == code)
            return d;
    throw std::out_of_range("no register window of code " + std::to_string(code));
}

const char* SideWord(const WindowKind& def) { return def.party == Party::Customers ? "收款" : "付款"; }

}  // namespace regwin
