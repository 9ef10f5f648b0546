/*
 * Describes the seven register windows as data, so that one form class can serve them all. Small
 * builders make the recurring grid columns, one function per window combines them with tools,
 * filters and rules, and some windows start as a copy of another and change what differs.
 * RegisterWindows builds the table once, and RegisterWindow finds a row in it by code. Amounts and
 * SideWord derive from a row what the money calculation and the wording need.
 */
#include "WindowKind.h"

#include <algorithm>
#include <stdexcept>

namespace regwin {

namespace {

using K = CellKind;
using T = Tool;
using frame::Footer;

// A column of the grid under its objectName.
RegisterColumn col(const char* name, const char* caption, const char* field, CellKind kind, int tag = 0,
                   bool focusable = true)
{
    // Flags not named here keep their defaults; the builders below switch on the ones their column
    // needs. The name identifies the column in its window, not the field: v2Column2 shows Note in
    // one window and PayMent in another.
    return {{.field = field, .caption = caption, .name = name}, kind, tag, focusable};
}
// The same with a footer sum.
RegisterColumn summed(const char* name, const char* caption, const char* field, CellKind kind, int tag = 0)
{
    RegisterColumn c = col(name, caption, field, kind, tag);
    c.column.footer = Footer::Sum;
    return c;
}

RegisterColumn date(const char* caption = "日期") { return col("cxGridDBColumn1", caption, "CRTime", K::Date); }
// Fixed and out of the focus order in the windows that use it.
RegisterColumn party(const char* caption = "对方单位")
{
    return col("v2Column6", caption, "FactoryName", K::Fixed, 0, false);
}
RegisterColumn item(const char* caption = "项目及摘要") { return col("cxGridDBColumn3", caption, "YFName", K::Item); }
// The foreignCurrency flag marks currency, rate and original amount as one group, so a new column
// that belongs with them needs it too.
RegisterColumn currency()
{
    RegisterColumn c = col("VBZ", "币种", "BZType", K::Currency);
    c.foreignCurrency = true;
    return c;
}
RegisterColumn rate()
{
    RegisterColumn c = col("VHL", "汇率", "HuiLv", K::Rate);
    c.foreignCurrency = true;
    return c;
}
RegisterColumn amount()
{
    RegisterColumn c = summed("VYB", "原币金额", "Money", K::Amount);
    c.foreignCurrency = true;
    return c;
}
// The kind also decides the focus: the receivable window passes Fixed and gets a column that
// cannot be focused, while the default LocalAmount can be. The localAmount flag is set either way.
RegisterColumn local(CellKind kind = K::LocalAmount)
{
    RegisterColumn c = summed("VBB", "本币金额", "BBMoney", kind);
    c.focusable = kind != K::Fixed;
    c.localAmount = true;
    return c;
}
RegisterColumn order()
{
    RegisterColumn c = col("VOrderNo", "订单号", "OrderNo", K::Order);
    c.orderColumn = true;
    return c;
}
// Sets headerList but not headerColumn; the payable and input invoice windows add the latter
// themselves. The name is a parameter because the payable window has this column as v2Column3.
RegisterColumn header(CellKind kind, const char* name = "v2ZFTT")
{
    RegisterColumn c = col(name, "支付台头", "ComTaiTou", kind);
    c.headerList = true;
    return c;
}
// Fixed does not by itself mean unfocusable: PBName in the payable window and PIPayMent in the
// receivable one pass true.
RegisterColumn fixed(const char* name, const char* caption, const char* field, bool focusable = false)
{
    return col(name, caption, field, K::Fixed, 0, focusable);
}
RegisterColumn quantity(const char* name = "cxGridDBColumn5", int tag = 0)
{
    return summed(name, "数量", "Qty", K::Quantity, tag);
}
RegisterColumn unit(int tag = 0) { return col("cxGridDBColumn6", "数量单位", "QtyUnit", K::Unit, tag); }
RegisterColumn price(int tag = 0) { return col("v2Column1", "单价", "Price", K::Price, tag); }
// Shown only under "开票" (hidden by design).
RegisterColumn invoiced()
{
    // The footer sum is set up even though the column starts hidden, so it is there once the
    // column is shown.
    RegisterColumn c = summed("v2KP", "开票金额", "KPMoney", K::Invoiced);
    c.column.visible = false;
    c.invoiceColumn = true;
    return c;
}
// Works on its own copy and replaces whatever tag the builder gave, so a tag passed to quantity,
// unit or price would be lost here. Of the payable columns, only quantity, price and amount also
// ask for blankIsZero.
RegisterColumn tagged(RegisterColumn c, bool blankIsZero = false)
{
    c.tag = 2;
    c.column.blankIsZero = blankIsZero;
    return c;
}

// The receipt window's columns, which the receipt and payment variants extend.
std::vector<RegisterColumn> receiptColumns()
{
    return {date(), party(), item(), currency(), rate(), amount(), local(), order()};
}

// The header filter goes last, after the order number. The payable and input invoice windows write
// out their own lists, because their order or labels differ.
std::vector<frame::FilterSpec> panel(const char* partyLabel, bool withHeader)
{
    std::vector<frame::FilterSpec> p = {{"FactoryName", partyLabel}, {"YFName", "项目及摘要"}, {"OrderNo", "订单号"}};
    if (withHeader)
        p.push_back({"ComTaiTou", "支付台头"});
    return p;
}

// Also the starting point of receiptByOrder and payment, so a value changed here reaches both
// unless they set it again. The designated initializers must follow the order in which WindowKind
// declares its members, or the code does not compile.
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

// Keeps the caption, layout, tools and register kind of the receipt window, and appends its extra
// columns after the order number. The list source changes along with them, to RangeWithReceipts.
WindowKind receiptByOrder()
{
    WindowKind d = receipt();
    d.code = 52;
    d.formClass = "TfrmSKCRMivo";
    d.loadOnShow = false;
    d.list = ListSource::RangeWithReceipts;
    d.panel = panel("对方单位", true);
    d.columns.insert(d.columns.end(), {col("v2Column1", "代理", "YFDefFlag1", K::Agency), header(K::Plain),
                                       col("v2Column2", "备注", "Note", K::Plain),
                                       fixed("v2Column3", "应收款", "YSK"), fixed("v2Column4", "应收余额", "YSKYE")});
    d.orderSearchAbove = 3;
    d.headerItems = true;
    // Passed on by Amounts to the amount calculation; the other windows leave it at its default.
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
    // Listed anew instead of appended to the receipt columns, because PayMent stands between
    // currency and rate.
    d.columns = {date(),   party(),  item(),  currency(), col("v2Column2", "支付方式", "PayMent", K::PayMent),
                 rate(),   amount(), local(), order(),    col("v2Column1", "备注", "Note", K::PlainText),
                 header(K::Plain)};
    d.orderSearchAbove = 3;
    // Each field named here is also a column of this window. The Replace tool above and this list
    // go together: the payable window is the other one that has both.
    d.replaceFields = {"Note", "YFName", "ComTaiTou"};
    d.payMentMainType = "财务";
    d.headerItems = true;
    d.orderPickHeader = true;
    return d;
}

WindowKind payable()
{
    // Built before the initializer, since headerColumn has to be set on a finished column and a
    // designated initializer has no room for that statement.
    RegisterColumn head = tagged(header(K::Plain, "v2Column3"));
    head.headerColumn = true;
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
        .panel = {{"YFName", "项目及摘要"},
                  {"FactoryName", "对方单位"},
                  {"OrderNo", "订单号"},
                  {"ComTaiTou", "支付台头"},
                  {.name = "Price", .label = "单价", .tag = 1}},
        .columns = {tagged(date()),
                    party(),
                    tagged(item()),
                    tagged(col("v2PayMent", "支付方式", "PayMent", K::PayMent)),
                    tagged(quantity(), true),
                    tagged(unit()),
                    tagged(price(), true),
                    tagged(summed("VYB", "应付金额", "Money", K::Amount), true),
                    order(),
                    tagged(col("v2Note", "备注", "Note", K::Plain)),
                    fixed("v2Column2", "坯布名称", "PBName", true),
                    head,
                    fixed("v2Column4", "报关名称", "CPZHName"),
                    fixed("v2Column5", "成份%比", "CPCFBi")},
        .orderSearchAbove = 2,
        .orderSearchUntrimmed = true,
        .replaceFields = {"Note", "YFName", "ComTaiTou", "Price"},
        .headerItems = true,
        .headerRule = HeaderRule::PayableNoHeader,
        .singleCurrency = {.rateOnAdd = false, .rateOnEdit = true},
        .explicitSave = true,
        .orderPickHeader = true,
        .guardAutomatic = true,
        .askTwiceOnAutomatic = true};
}

// The only window with the Sync tool. It has no Replace, as the form has a single button for the
// two.
WindowKind receivable()
{
    // Shown only under "匹数" (hidden by design).
    RegisterColumn pieces = summed("v2PS", "匹数", "PS", K::Pieces);
    // Hidden but flagged, like the invoiced column: piecesColumn lets the window find it again
    // without relying on its name.
    pieces.column.visible = false;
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
                    col("v2Column2", "备注", "Note", K::PlainText),
                    fixed("v2Column3", "品名", "MPRTCodeName"),
                    fixed("v2Column4", "业务员", "Filler"),
                    fixed("v2Column5", "付款方式", "PIPayMent", true),
                    header(K::Plain),
                    col("v2Column7", "代理", "YFDefFlag1", K::Agency),
                    fixed("v2Column8", "报关名称", "CPZHName"),
                    fixed("v2Column9", "成份%比", "CPCFBi")},
        .orderSearchAbove = 3,
        .headerItems = true,
        .singleCurrency = {.storesRateOnAdd = true, .rateOnEdit = true},
        .orderPickHeader = true,
        .guardAutomatic = true,
        .anyTypeIsAutomatic = true,
        .automaticMessage = "自动生成数据不能更改!",
        .automaticOrderMessage = "自动生成数据不能删除!",
        .orderPickShowsProduct = true,
        .askTwiceOnAutomatic = true};
}

// Has neither an original nor a local amount column; the invoiced amount takes their place, which
// fits the Invoiced balance set below. Output invoices are derived from this row, so a change here
// affects both.
WindowKind inputInvoice()
{
    RegisterColumn head = header(K::Plain);
    head.headerColumn = true;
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
        .panel = {{"YFName", "品名"}, {"FactoryName", "开票单位"}, {"OrderNo", "订单号"}, {"ComTaiTou", "支付台头"}},
        .columns = {party("开票单位"),
                    date("开票日期"),
                    col("v2Column2", "发票号", "KPNO", K::PlainText),
                    item("品名"),
                    col("v2PayMent", "支付方式", "PayMent", K::PayMent),
                    quantity(),
                    unit(),
                    price(),
                    currency(),
                    rate(),
                    invoiced(),
                    order(),
                    col("v2Note", "备注", "Note", K::PlainText),
                    head},
        .orderSearchAbove = 3,
        .payMentMainType = "财务",
        .headerItems = true,
        .headerRule = HeaderRule::InputInvoiceNoHeader,
        .noOrderHidesPanel = false,
        .singleCurrency = {.rateOnAdd = false, .rateOnEdit = true, .localCaption = false},
        .priceFromInvoiced = true,
        .orderPickHeader = true,
        .balance = Balance::Invoiced,
        .dropEmptyAccount = false};
}

// Copies the input invoice window and then removes or overrides what differs. Balance,
// dropEmptyAccount, noOrderHidesPanel and the single currency rules are inherited unchanged.
WindowKind outputInvoice()
{
    WindowKind d = inputInvoice();
    d.code = 9;
    d.formClass = "TfrmYSFP";
    d.caption = "销项发票管理";
    d.kind = &kOutputInvoiceRegister;
    d.party = Party::Customers;
    d.layout = "应收款发票";
    for (frame::FilterSpec& f : d.panel)
        if (std::string_view(f.name) == "FactoryName")
            f.label = "客户名称";
    // Erasing needs an existing element, so the input invoice window must keep a column of this
    // name. If it were renamed, find_if would return end, which erase does not accept.
    d.columns.erase(std::find_if(d.columns.begin(), d.columns.end(), [](const RegisterColumn& c) {
        return std::string_view(c.column.name) == "v2Column2";  // no invoice number
    }));
    ColumnNamed(d, "v2Column6").column.caption = "客户名称";
    // Taken after the erase, which would have invalidated a reference to a later column. The
    // column stays a headerList one; only its kind and the headerColumn flag change.
    RegisterColumn& header = ColumnNamed(d, "v2ZFTT");
    header.kind = K::PlainText;
    header.headerColumn = false;
    d.payMentMainType = "";
    d.headerRule = HeaderRule::None;
    d.priceFromInvoiced = false;
    return d;
}

}  // namespace

// The table is built on the first call and lives until the program ends. The form keeps a
// reference to its row rather than a copy, so the vector must not be changed or rebuilt
// afterwards.
const std::vector<WindowKind>& RegisterWindows()
{
    static const std::vector<WindowKind> rows = {receipt(),    receiptByOrder(), payment(),      payable(),
                                                receivable(), inputInvoice(),   outputInvoice()};
    return rows;
}

// Codes have to be unique, since the first match wins: 52 gives the receipt window by order. An
// unknown code throws and never falls back to another window.
const WindowKind& RegisterWindow(int code)
{
    for (const WindowKind& d : RegisterWindows())
        if (d.code == code)
            return d;
    throw std::out_of_range("no register window of code " + std::to_string(code));
}

// Depends on the party, not on the register kind, so receivables and output invoices also answer
// 收款.
const char* SideWord(const WindowKind& def) { return def.party == Party::Customers ? "收款" : "付款"; }

regedit::AmountPolicy Amounts(const WindowKind& def, bool singleCurrency)
{
    // The rate is fixed at one only if the caller works in a single currency and the window has
    // rateOnEdit. The payable window sets rateOnAdd to false and rateOnEdit to true, so it still
    // gets true here; rateOnAdd plays no part.
    return {.balance = def.balance,
            .rateIsOne = singleCurrency && def.singleCurrency.rateOnEdit,
            .rateToOrder = def.rateToOrder,
            .priceFromInvoiced = def.priceFromInvoiced};
}

// Returns a reference into the definition, so the caller can change the column in place; it lasts
// until the columns are next inserted, erased or replaced. A wrong name throws, which shows up
// while the table is being built.
RegisterColumn& ColumnNamed(WindowKind& def, std::string_view name)
{
    for (RegisterColumn& c : def.columns)
        if (std::string_view(c.column.name) == name)
            return c;
    throw std::out_of_range("no register column " + std::string(name));
}

}  // namespace regwin
