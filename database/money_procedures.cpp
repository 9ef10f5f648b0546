// The list procedures of the receivables and payables module: production
// orders, order cost, counterparty statements, payable lines and receivables
// per order. Each runs one statement on the caller's connection with every
// value bound as a parameter; database/MONEY-PROCEDURES.md defines their
// columns.
#include "money_procedures.h"

#include "procedures.h"
#include "register_kinds.h"
#include "warehouse_kinds.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <unordered_map>

namespace database {

using data::Connection;
using data::Error;
using data::FieldType;
using data::Params;
using data::RowSink;
using data::Value;

namespace {

// ---- running a statement to the caller

using Cell = data::DataSet::Cell;

// The result's columns of a kind: numbers rounded to 4 decimals, dates as
// dates, whatever the engine reported for a computed column.
struct Types {
    std::vector<std::string> numbers;
    std::vector<std::string> dates;
    std::vector<std::string> integers;
};

size_t fieldIndex(const std::vector<data::FieldDef>& fields, const char* name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (text::equalsNoCase(fields[i].name, name))
            return i;
    throw Error(std::string("result has no column ") + name);
}

// Hands a statement's rows on to the caller's sink as the engine steps
// them, each cell in its column's type; a procedure's own columns are
// worked out row by row (`shapeFields` once, `shapeRow` on each row).
class Output : public data::RowSink {
public:
    Output(data::RowSink& to, Types types) : to_(to), types_(std::move(types)) {}

    std::function<void(std::vector<data::FieldDef>&)> shapeFields;
    std::function<void(std::vector<Cell>&)> shapeRow;

    void columns(const std::vector<data::FieldDef>& fields) override
    {
        auto has = [](const std::vector<std::string>& names, const std::string& n) {
            return std::any_of(names.begin(), names.end(), [&](const std::string& x) { return text::equalsNoCase(x, n); });
        };
        std::vector<data::FieldDef> out = fields;
        for (data::FieldDef& f : out) {
            if (has(types_.numbers, f.name))
                f.type = FieldType::Number;
            else if (has(types_.dates, f.name))
                f.type = FieldType::DateTime;
            else if (has(types_.integers, f.name))
                f.type = FieldType::Integer;
            else if (f.type == FieldType::Unknown)
                f.type = FieldType::Text;
            f.size = f.type == FieldType::Text ? std::max(f.size, 0) : 0;
            typesOf_.push_back(f.type);
        }
        if (shapeFields)
            shapeFields(out);
        to_.columns(out);
    }

    void cells(const Cell* cells, int count) override
    {
        row_.assign(cells, cells + count);
        converted_.clear();
        converted_.reserve(size_t(count));
        for (size_t i = 0; i < row_.size() && i < typesOf_.size(); ++i) {
            Cell& c = row_[i];
            const FieldType t = typesOf_[i];
            if (c.type != FieldType::Unknown && c.type != t)
                c = toCell(data::coerce(valueOf(c), t));
            if (c.type == FieldType::Number)
                c.number = data::round4(c.number);
        }
        if (shapeRow)
            shapeRow(row_);
        to_.cells(row_.data(), int(row_.size()));
    }

    void row(const std::vector<Value>& values) override
    {
        std::vector<Cell> cells;
        cells.reserve(values.size());
        for (const Value& v : values)
            cells.push_back(cellOf(v));
        this->cells(cells.data(), int(cells.size()));
    }

private:
    static Value valueOf(const Cell& c)
    {
        switch (c.type) {
        case FieldType::Boolean: return Value(c.integer != 0);
        case FieldType::Integer: return Value(c.integer);
        case FieldType::Number: return Value(c.number);
        case FieldType::DateTime: return Value(text::DateTime::fromMsecs(c.integer));
        case FieldType::Text: return Value(std::string(c.text));
        default: return Value();
        }
    }
    static Cell cellOf(const Value& v)
    {
        Cell c;
        c.type = v.isNull() ? FieldType::Unknown : v.type();
        switch (c.type) {
        case FieldType::Boolean: c.integer = v.asBoolean() ? 1 : 0; break;
        case FieldType::Integer: c.integer = v.asInteger(); break;
        case FieldType::Number: c.number = v.asFloat(); break;
        case FieldType::DateTime: c.integer = v.asDateTime().msecs(); break;
        case FieldType::Text: c.text = *v.textIf(); break;
        default: c.type = FieldType::Unknown; break;
        }
        return c;
    }
    // A converted value's cell; the value stays until the next row.
    Cell toCell(Value v)
    {
        converted_.push_back(std::move(v));
        return cellOf(converted_.back());
    }

    data::RowSink& to_;
    Types types_;
    std::vector<FieldType> typesOf_;
    std::vector<Cell> row_;
    std::vector<Value> converted_;  // reserved for a row's cells: never moves
};

void select(Connection& c, const std::string& sql, const Params& params, Output& out)
{
    c.executeNative(sql, params, &out);
}

void select(Connection& c, const std::string& sql, const Params& params, Types types, RowSink& to)
{
    Output out(to, std::move(types));
    select(c, sql, params, out);
}

// A text column of the pinyin initials of another column, each name's
// worked out once.
class Initials {
public:
    Initials(const char* of, const char* name) : of_(of), name_(name) {}
    void addField(std::vector<data::FieldDef>& fields)
    {
        from_ = fieldIndex(fields, of_);
        fields.push_back({name_, FieldType::Text, 100});
    }
    void addCell(std::vector<Cell>& row)
    {
        Cell c;
        if (row[from_].type != FieldType::Unknown) {
            const std::string name(row[from_].text);
            auto it = initials_.find(name);
            if (it == initials_.end())
                it = initials_.emplace(name, pinYinInitials(name)).first;
            c.type = FieldType::Text;
            c.text = it->second;
        }
        row.push_back(c);
    }

private:
    const char* of_;
    const char* name_;
    size_t from_ = 0;
    std::unordered_map<std::string, std::string> initials_;
};

// A numeric SQL expression that the engine hands back as a number.
std::string num(const std::string& expr) { return "cast(" + expr + " as double precision)"; }

// ---- arguments

std::string textArg(const std::vector<Value>& args, size_t i) { return i < args.size() ? args[i].asString() : ""; }

// A date argument: "yyyy-MM-dd" text or a date; empty when allowEmpty.
std::optional<Value> dateArg(const std::vector<Value>& args, size_t i, const char* proc, bool allowEmpty)
{
    if (i >= args.size() || args[i].isNull() || text::trim(args[i].asString()).empty()) {
        if (allowEmpty)
            return std::nullopt;
        throw Error(std::string(proc) + ": date argument " + std::to_string(i + 1) + " is missing");
    }
    std::optional<text::DateTime> d;
    if (args[i].type() == FieldType::DateTime)
        d = args[i].asDateTime();
    else
        d = text::DateTime::parse(text::trim(args[i].asString()));
    if (!d)
        throw Error(std::string(proc) + ": '" + args[i].asString() + "' is not a date");
    // Compared as the stored text: a day alone stands before every time of it.
    return Value(d->hasTime() ? d->toIsoString() : d->toDateString());
}

void expectArgs(const std::vector<Value>& args, size_t min, size_t max, const char* proc)
{
    if (args.size() < min || args.size() > max)
        throw Error(std::string(proc) + " expects " + std::to_string(min)
                    + (min == max ? "" : " to " + std::to_string(max)) + " arguments");
}

// Appends " and <col> >= :b and <col> < :e" for the range's given ends.
void addRange(std::string& sql, Params& p, const std::string& column, const std::optional<Value>& beg,
              const std::optional<Value>& end)
{
    if (beg) {
        sql += " and " + column + " >= :begdate";
        p.push_back({"begdate", *beg});
    }
    if (end) {
        sql += " and " + column + " < :enddate";
        p.push_back({"enddate", *end});
    }
}

void addWSql(std::string& sql, Params& p, const std::string& wsql, const std::vector<std::string>& allowed)
{
    WhereClause w = parseWSql(wsql, allowed);
    sql += w.sql;
    for (auto& param : w.params)
        p.push_back(std::move(param));
}

Params kindParams()
{
    return {{"kYS", Value(kReceivableRegister.crType)},    {"kSK", Value(kReceiptRegister.crType)},
            {"kYF", Value(kPayableRegister.crType)},       {"kFK", Value(kPaymentRegister.crType)},
            {"kYFFP", Value(kInputInvoiceRegister.crType)}, {"kYSFP", Value(kOutputInvoiceRegister.crType)},
            {"sideYS", Value(kReceivableSide)},            {"sidePay", Value(kPayableSide)}};
}

// A row's kind, side, movement type or grade against the constants in the
// named parameters, inside a sum. These texts hold no letters, so comparing
// their bytes with trailing blanks ignored answers as the text collation
// does, at a fraction of its cost on the server. Conditions meant for an
// index keep the collation of the column (`=`).
std::string is(const std::string& column, std::initializer_list<const char*> params)
{
    std::string s = column + " collate RTRIM ";
    if (params.size() == 1)
        return s + "= :" + *params.begin();
    s += "in (";
    for (const char* p : params)
        s += (s.back() == '(' ? ":" : ", :") + std::string(p);
    return s + ")";
}

// sum(<expr> when <condition>), 0 over no rows.
std::string sumWhen(const std::string& condition, const std::string& expr)
{
    return "coalesce(sum(case when " + condition + " then " + expr + " end),0)";
}

// The rows that belong to an account: the only rows the procedures count.
// (A correlated test, so that the embedded engine never reads the rows
// account by account.)
const char* const kHasAccount = "exists (select 1 from YF_Money_KC K where K.CRID = R.CRID)";
// The same test for a statement that checks many rows on the server: the
// accounts are read once into a hash table instead of looked up for each row.
const char* const kHasAccountOnce = "coalesce(R.CRID in (select K.CRID from YF_Money_KC K), false)";

// A row's order key equal to an order's, written as a range so that the
// server reads each order's rows along the key's index: hashing every
// register row's key under the text collation would cost more than the
// whole statement does on the embedded engine.
std::string sameKey(const std::string& column, const std::string& key)
{
    return column + " >= " + key + " and " + column + " <= " + key;
}

// An order's received grey cloth (alias G): the rows of the grey-cloth
// warehouse received for the order `key`, read along the order key's index
// whatever the planner's statistics say. On a file never analysed, the
// embedded engine would otherwise take the warehouse-and-flag index, which
// holds every grey-cloth receipt, for each order. A unary plus keeps the
// column's collation but takes it off the index; the server, whose SQL has
// no unary plus on text, keeps its statistics itself.
std::string greyClothOf(const std::string& key, bool server)
{
    const char* const mark = server ? "" : "+";
    return std::string("from CK_SXPB_CR G where G.ORDMainIdRK = ") + key + " and " + mark + "G.CKName = :grey and "
           + mark + "G.CRFlag = :in";
}

// ---- P_View_Order

const char* const kOrderColumns =
    "A.MainId, A.OrderNo, A.OrderNo as OrderNoM, A.ConNo, A.OrdDefStr1, A.OrdDefStr2, A.OrdPerson1, "
    "A.JGFactoryName, A.OrdDate, A.DlyDate, A.CustomerNo, A.CustomerNoName, A.MPRTCodeName, A.MPRTSpec, A.MPRTCF, "
    "A.MPRTMF, A.MPRTKZ, A.Note, A.MPRTColor as PRTColor, A.Filler";

// The orders of the range, read along the order date's index, each with its
// lines' quantity summed along the lines' order key. (Grouping a join by the
// order's key made both engines read every order in key order.)
void viewOrder(Connection& c, const std::vector<Value>& args, RowSink& out)
{
    expectArgs(args, 3, 3, "P_View_Order");
    Params p;
    std::string sql = std::string("select ") + kOrderColumns + ", "
                      + num("(select coalesce(sum(B.PRTOrderQty),0) from JYOrder_Sub B where B.MainId = A.MainId)")
                      + " as OrderQty from JYOrder_Main A where 1=1";
    addRange(sql, p, "A.OrdDate", dateArg(args, 0, "P_View_Order", false), dateArg(args, 1, "P_View_Order", false));
    addWSql(sql, p, textArg(args, 2), {"Filler", "OrderNo"});
    sql += " order by A.OrdDate, A.OrderNo, A.MainId";
    select(c, sql, p, {{"OrderQty"}, {"OrdDate", "DlyDate"}, {}}, out);
}

// ---- P_View_Cost

// One grouped join of the range's orders with their register rows; the
// order's lines, deliveries and grey cloth are read by key, once an order.
void viewCost(Connection& c, const std::vector<Value>& args, RowSink& out)
{
    expectArgs(args, 3, 3, "P_View_Cost");
    Params p = kindParams();
    p.push_back({"delivered", Value(kDeliveredType)});
    p.push_back({"firstGrade", Value(kFirstGrade)});
    p.push_back({"grey", Value(kGreyClothWarehouse.name)});
    p.push_back({"in", Value(kReceiptFlag)});
    p.push_back({"saleReturn", Value(kSaleReturnType)});
    const std::string greyIn = greyClothOf("S.MainId", c.onServer()) + " and coalesce(G.CRType,'') <> :saleReturn";
    // S: the range's orders with their register rows' sums, grouped by the
    // order's key alone; the order's lines, first line, deliveries and grey
    // cloth are read by key after it, once an order.
    std::string grouped =
        "select A.MainId, A.OrderNo, A.OrdDefStr1, A.Filler, A.CustomerNoName, A.MPRTCodeName, A.OrdDate, A.DlyDate, "
        "A.MPRTMF, A.MPRTKZ, " + sumWhen(is("R.CRType", {"kYS"}), "R.Money") + " as YSKYB, "
        + sumWhen(is("R.CRType", {"kYS"}), "R.BBMoney") + " as YSK, " + sumWhen(is("R.CRType", {"kSK"}), "R.Money")
        + " as SKYB, " + sumWhen(is("R.CRType", {"kSK"}), "R.BBMoney") + " as SK, "
        + sumWhen(is("R.CRType", {"kYF"}), "R.BBMoney") + " as YFK, " + sumWhen(is("R.CRType", {"kFK"}), "R.BBMoney")
        + " as FK from JYOrder_Main A left join YF_Money_CR R on " + sameKey("R.MainId", "A.MainId") + " and "
        + kHasAccount + " where 1=1";
    addRange(grouped, p, "A.OrdDate", dateArg(args, 0, "P_View_Cost", true), dateArg(args, 1, "P_View_Cost", true));
    addWSql(grouped, p, textArg(args, 2), {"OrderNo", "Filler"});
    grouped += " group by A.MainId";
    // The order's lines give its quantity and first line, its grey cloth the
    // received quantity and first unit. The embedded engine reads each by key;
    // the server reads the lines once and the grey cloth once (lateral, the
    // sum taken over all rows before the first is kept): five look-ups an
    // order instead of nine.
    std::string orderQty, dpQty, dpUnit, joins;
    if (c.onServer()) {
        orderQty = num("coalesce(F.OrderQty,0)");
        dpQty = num("coalesce(P.DPQty,0)");
        dpUnit = "P.QtyUnit";
        joins = "left join lateral (select B.OrderUnit, B.PRTPrice, B.PriceUnit, sum(B.PRTOrderQty) over () as OrderQty "
                "from JYOrder_Sub B where B.MainId = S.MainId order by B.SubId limit 1) F on 1=1 "
                "left join lateral (select G.QtyUnit, sum(G.Qty) over () as DPQty " + greyIn
                + " order by G.SPID limit 1) P on 1=1";
    } else {
        orderQty = num("(select coalesce(sum(B.PRTOrderQty),0) from JYOrder_Sub B where B.MainId = S.MainId)");
        dpQty = num("(select coalesce(sum(G.Qty),0) " + greyIn + ")");
        dpUnit = "(select G.QtyUnit " + greyIn + " order by G.SPID limit 1)";
        joins = "left join JYOrder_Sub F on " + sameKey("F.SubId", "(select B.SubId from JYOrder_Sub B where "
                "B.MainId = S.MainId order by B.SubId limit 1)");
    }
    const std::string sql =
        "select S.MainId, S.OrderNo, S.OrderNo as OrderNoM, S.OrdDefStr1, S.Filler, S.CustomerNoName, S.MPRTCodeName, "
        + orderQty + " as OrderQty, F.OrderUnit, F.PRTPrice, F.PriceUnit, "
        + num("(select coalesce(sum(D.Qty),0) from CK_BanCP_CR D where D.MainId = S.MainId and D.CRType = :delivered "
              "and D.CPType = :firstGrade)") + " as FHQty, "
        + num("S.YSKYB") + " as YSKYB, " + num("S.YSK") + " as YSK, " + num("S.SKYB") + " as SKYB, " + num("S.SK")
        + " as SK, " + num("S.YFK") + " as YFK, " + num("S.FK") + " as FK, " + dpQty + " as DPQty, " + dpUnit
        + " as DPUnit, " + num("S.YSKYB - S.SKYB") + " as YMoneyYB, " + num("S.YSK - S.SK") + " as YMoneyBB, "
        + num("S.YSK - S.YFK") + " as MLR, S.OrdDate, S.DlyDate, S.MPRTMF, S.MPRTKZ "
        "from (" + grouped + ") S " + joins + " order by S.OrdDate, S.OrderNo, S.MainId";
    select(c, sql, p,
           {{"OrderQty", "PRTPrice", "FHQty", "YSKYB", "YSK", "SKYB", "SK", "YFK", "FK", "DPQty", "YMoneyYB", "YMoneyBB",
             "MLR"},
            {"OrdDate", "DlyDate"},
            {}},
           out);
}

// ---- P_YFFK_List, P_YSSK_List

// The side's accounts and rows are those of the booked kind's side.
struct StatementSide {
    const char* proc;
    const RegisterKind& booked;   // kind that adds to the balance
    const RegisterKind& settled;  // kind that takes from it
    const RegisterKind& invoice;  // kind that carries the invoiced amounts
    bool foreign;                 // also the ...YB columns on Money
    bool cash;                    // FKMoneyXJ
};

const StatementSide kPayables{"P_YFFK_List", kPayableRegister, kPaymentRegister, kInputInvoiceRegister, false, true};
const StatementSide kReceivables{"P_YSSK_List", kReceivableRegister, kReceiptRegister, kOutputInvoiceRegister, true,
                                 false};

// One pass over the side's rows, grouped by account; the header is the
// account's latest row that has one, read backwards along the account's index.
// Invoiced is the invoiced amount of the invoice rows and of the booked rows
// alike, the amounts that the account's KCKPMoney holds.
void statement(Connection& c, const std::vector<Value>& args, const StatementSide& s, RowSink& to)
{
    expectArgs(args, 2, 2, s.proc);
    Params p = {{"side", Value(s.booked.side)},       {"booked", Value(s.booked.crType)},
                {"settled", Value(s.settled.crType)}, {"invoice", Value(s.invoice.crType)},
                {"cash", Value(kCashPayment)},
                {"begdate", *dateArg(args, 0, s.proc, false)}, {"enddate", *dateArg(args, 1, s.proc, false)}};
    const std::string before = "R.CRTime < :begdate and ";
    const std::string inRange = "R.CRTime >= :begdate and R.CRTime < :enddate and ";
    const std::string upToEnd = "R.CRTime < :enddate and ";
    auto sums = [&](const char* column, const char* suffix) {
        const std::string c = std::string("R.") + column;
        return sumWhen(before + is("R.CRType", {"booked", "settled"}), c + " * R.QtyFlag") + " as SQMoney" + suffix
               + ", " + sumWhen(inRange + is("R.CRType", {"booked"}), c) + " as YFMoney" + suffix + ", "
               + sumWhen(inRange + is("R.CRType", {"settled"}), c) + " as FKMoney" + suffix + ", ";
    };
    std::string grouped = "select R.CRID, ";
    if (s.foreign)
        grouped += sums("Money", "YB");
    grouped += sums("BBMoney", "");
    if (s.cash)
        grouped += sumWhen(inRange + is("R.CRType", {"settled"}) + " and " + is("R.PayMent", {"cash"}), "R.BBMoney")
                   + " as FKMoneyXJ, ";
    grouped += sumWhen(inRange + is("R.CRType", {"booked", "invoice"}), "R.KPMoney") + " as BQKP, "
               + sumWhen(upToEnd + is("R.CRType", {"booked"}), "R.BBMoney") + " - "
               + sumWhen(upToEnd + is("R.CRType", {"booked", "invoice"}), "R.KPMoney") + " as WKP "
               "from YF_Money_CR R where " + is("R.CRFlag", {"side"}) + " group by R.CRID";

    auto column = [](const char* name) { return num("coalesce(S." + std::string(name) + ",0)") + " as " + name + ", "; };
    std::string sql = "select K.CRID, "
                      "(select R.ComTaiTou from YF_Money_CR R where R.CRID = K.CRID and R.CRFlag = :side and "
                      "coalesce(R.ComTaiTou,'') <> '' order by R.CRTime desc, R.YFID desc limit 1) as ComTaiTou, "
                      "K.FactoryName, ";
    for (const char* suffix : s.foreign ? std::vector<const char*>{"YB", ""} : std::vector<const char*>{""}) {
        const std::string sf = suffix;
        sql += column(("SQMoney" + sf).c_str()) + column(("YFMoney" + sf).c_str()) + column(("FKMoney" + sf).c_str());
        sql += num("coalesce(S.SQMoney" + sf + ",0) + coalesce(S.YFMoney" + sf + ",0) - coalesce(S.FKMoney" + sf + ",0)")
               + " as BQMoney" + sf + ", ";
    }
    if (s.cash)
        sql += column("FKMoneyXJ");
    sql += column("BQKP") + num("coalesce(S.WKP,0)") + " as WKP "
           "from YF_Money_KC K left join (" + grouped + ") S on S.CRID = K.CRID "
           "where K.ZdyStr1 = :side or S.CRID is not null order by K.FactoryName, K.CRID";
    Output out(to, {{"SQMoney", "YFMoney", "FKMoney", "FKMoneyXJ", "BQMoney", "BQKP", "WKP", "SQMoneyYB", "YFMoneyYB",
                     "FKMoneyYB", "BQMoneyYB"},
                    {},
                    {"CRID"}});
    Initials initials("FactoryName", "KHZJM");
    out.shapeFields = [&](std::vector<data::FieldDef>& f) { initials.addField(f); };
    out.shapeRow = [&](std::vector<Cell>& row) { initials.addCell(row); };
    select(c, sql, p, out);
}

// ---- P_View_YFK

// The register row's columns but its own OrderNO, which the order's number replaces.
const char* const kRegisterColumns =
    "A.YFID, A.YFTypeId, A.CRID, A.Filler, A.CRType, A.CRFlag, A.QtyFlag, A.FactoryNo, A.FactoryName, A.CRTime, "
    "A.YFType, A.YFCode, A.YFName, A.QtyUnit, A.BZType, A.HuiLv, A.Money, A.BBMoney, A.KPMoney, A.KPNO, A.Qty, "
    "A.Price, A.PS, A.PayMent, A.ComTaiTou, A.Note, A.MainId, A.subID, A.P_CodeName, A.P_Spec, A.P_Color, A.status, "
    "A.YFDefFlag1, A.Editer, A.Edittime";

const Types kRegisterTypes{{"HuiLv", "Money", "BBMoney", "KPMoney", "Qty", "Price", "PS"},
                           {"CRTime", "Edittime"},
                           {"CRID", "QtyFlag", "YFDefFlag1"}};

// The join condition of the first sales contract (lowest MainId) whose
// ConNo is `conNo`, as alias `h`: the contracts are joined once instead of
// the first one being looked up for every row.
std::string firstContract(const std::string& h, const std::string& conNo)
{
    return h + ".ConNo = " + conNo + " and not exists (select 1 from JYOrderCon_Main " + h + "2 where " + h
           + "2.ConNo = " + h + ".ConNo and " + h + "2.MainId < " + h + ".MainId)";
}

void viewYfk(Connection& c, const std::vector<Value>& args, RowSink& out)
{
    expectArgs(args, 4, 4, "P_View_YFK");
    const std::int64_t mode = args[2].asInteger();
    Params p = {{"kind", Value(kPayableRegister.crType)}, {"grey", Value(kGreyClothWarehouse.name)},
                {"in", Value(kReceiptFlag)}};
    // The order's first grey cloth: the embedded engine looks it up for each
    // row. The server reads the order with its first grey cloth, and the
    // order's first contract, each in a sub-query of its own (lateral), which
    // lets it keep the answers of an order, and of a contract number, for the
    // next rows that share it instead of hashing every order and contract.
    const bool server = c.onServer();
    const std::string firstGrey = "select G.SPName " + greyClothOf("A.MainId", server) + " order by G.SPID limit 1";
    const std::string related =
        server
            ? "left join lateral (select C.OrderNo, C.ConNo, (" + firstGrey + ") as PBName from (select 1) One "
              "left join JYOrder_Main C on C.MainId = A.MainId offset 0) C on 1=1 left join lateral (select "
              "H.CPZHName, H.CPCFBi from JYOrderCon_Main H where H.ConNo = C.ConNo order by H.MainId limit 1) H on 1=1"
            : "left join JYOrder_Main C on C.MainId = A.MainId left join JYOrderCon_Main H on "
              + firstContract("H", "C.ConNo");
    std::string sql = std::string("select ") + kRegisterColumns + ", C.OrderNo, "
        + (server ? std::string("C.PBName") : "(" + firstGrey + ") as PBName") + ", H.CPZHName, H.CPCFBi "
        "from YF_Money_CR A inner join YF_Money_KC B on B.CRID = A.CRID " + related + " where A.CRType = :kind";
    if (mode == 1) {
        addRange(sql, p, "A.CRTime", dateArg(args, 0, "P_View_YFK", false), dateArg(args, 1, "P_View_YFK", false));
    } else if (mode == 2) {
        sql += " and C.OrderNo like :orderno";
        p.push_back({"orderno", Value(textArg(args, 3))});
    } else {
        throw Error("P_View_YFK: mode " + std::to_string(mode) + " is neither 1 nor 2");
    }
    sql += " order by A.CRTime, A.YFID";
    select(c, sql, p, kRegisterTypes, out);
}

// ---- receivables per order

const Types kOrderReceivableTypes{{"Qty", "Price", "HuiLv", "YSYBMoney", "YSBBMoney", "SKYBMoney", "SKBBMoney",
                                   "SKTSBBMoney", "KPMoney", "YSYBMoneyFZ", "YSYBYMoney", "YSBBYMoney", "PJMoney",
                                   "YSKPMoneyY", "YSYBMoneyY"},
                                  {"CRTime"},
                                  {"YSYBFlag"}};

enum class Agency { Without, Only };

// The per-order rows: orders whose first receivable row falls in the range,
// with or without agency rows. The orders that can qualify (a receivable row
// in the range, the header's conditions `orderSql` on A) are read with their
// receivable, receipt and output-invoice rows and grouped once; the first
// receivable row is read by key.
void ordersReceivable(Connection& c, const Value& beg, const Value& end, Agency agency, const std::string& orderSql,
                      const Params& orderParams, RowSink& to)
{
    Params p = kindParams();
    p.push_back({"refund", Value(std::string("%") + kTaxRefundWord + "%")});
    p.push_back({"begdate", beg});
    p.push_back({"enddate", end});
    p.push_back({"agency", Value(agency == Agency::Only ? 1 : 0)});
    for (const auto& e : orderParams)
        p.push_back(e);
    // The server reads an order's register rows in a sub-query of their own
    // (lateral), which compares each row's kind once instead of once a sum,
    // and takes the first receivable row's columns along the index by the
    // order's first receivable time; the embedded engine looks the first row
    // up by key.
    const bool server = c.onServer();
    std::string ys = is("R.CRType", {"kYS"}), sk = is("R.CRType", {"kSK"}), invoiced = is("R.CRType", {"kYS", "kYSFP"});
    std::string rows = "inner join YF_Money_CR R on " + sameKey("R.MainId", "A.MainId") + " and " + kHasAccount;
    if (server) {
        rows = "cross join lateral (select R.CRTime, R.Qty, R.Money, R.BBMoney, R.KPMoney, R.YFName, R.YFDefFlag1, " + ys
               + " as ys, " + sk + " as sk, " + invoiced + " as invoiced from YF_Money_CR R where "
               + sameKey("R.MainId", "A.MainId") + " and " + kHasAccount + " offset 0) R";
        ys = "R.ys", sk = "R.sk", invoiced = "R.invoiced";
    }
    const std::string firstRow =
        server ? std::string("left join lateral (select R.QtyUnit, R.Price, R.BZType, R.HuiLv from YF_Money_CR R "
                             "where R.MainId = S.MainId and R.CRType = :kYS and R.CRTime = S.CRTime and ")
                     + kHasAccount + " order by R.YFID limit 1) F on 1=1"
               : std::string("left join YF_Money_CR F on F.YFID = (select R.YFID from YF_Money_CR R where "
                             "R.MainId = S.MainId and R.CRType = :kYS and ")
                     + kHasAccount + " order by R.CRTime, R.YFID limit 1)";
    const std::string firstReceivable = "min(case when " + ys + " then R.CRTime end)";
    // The orders with a receivable row in the range: the embedded engine reads
    // those rows along the kind-and-time index, whatever number of orders
    // there are; the server tests each order for one along the order key.
    const std::string withReceivable =
        server ? "exists (select 1 from YF_Money_CR Q where Q.MainId = A.MainId and Q.CRType = :kYS and "
                 "Q.CRTime >= :begdate and Q.CRTime < :enddate)"
               : "A.MainId in (select Q.MainId from YF_Money_CR Q where Q.CRType = :kYS and Q.CRTime >= :begdate "
                 "and Q.CRTime < :enddate)";
    const std::string grouped =
        "select A.MainId, A.OrderNo, A.MPRTCodeName, A.ConNo, A.Filler, A.OrdDefNote3, A.OrdDefNote4, A.YSYBMoneyFZ, "
        "A.YSYBFlag, " + firstReceivable + " as CRTime, "
        + sumWhen(ys, "R.Qty") + " as Qty, " + sumWhen(ys, "R.Money") + " as YSYBMoney, "
        + sumWhen(ys, "R.BBMoney") + " as YSBBMoney, " + sumWhen(sk, "R.Money") + " as SKYBMoney, "
        + sumWhen(sk, "R.BBMoney") + " as SKBBMoney, " + sumWhen(sk + " and R.YFName like :refund", "R.BBMoney")
        + " as SKTSBBMoney, " + sumWhen(invoiced, "R.KPMoney") + " as KPMoney "
        "from JYOrder_Main A " + rows + " where " + withReceivable + orderSql + " group by A.MainId having "
        + firstReceivable + " >= :begdate and " + firstReceivable + " < :enddate and "
        "max(case when " + ys + " and R.YFDefFlag1 = 1 then 1 else 0 end) = :agency";
    const std::string sql =
        "select S.MainId, S.CRTime, S.OrderNo, S.MPRTCodeName, " + num("S.Qty") + " as Qty, F.QtyUnit, F.Price, "
        "F.BZType, F.HuiLv, " + num("S.YSYBMoney") + " as YSYBMoney, " + num("S.YSBBMoney") + " as YSBBMoney, "
        + num("S.SKYBMoney") + " as SKYBMoney, " + num("S.SKBBMoney") + " as SKBBMoney, " + num("S.SKTSBBMoney")
        + " as SKTSBBMoney, " + num("S.KPMoney") + " as KPMoney, "
        "(select H.Payment from JYOrderCon_Main H where H.ConNo = S.ConNo order by H.MainId limit 1) as FKFS, "
        "S.Filler, S.OrdDefNote3, S.OrdDefNote4, S.YSYBMoneyFZ, S.YSYBFlag, "
        + num("S.YSBBMoney - S.SKBBMoney") + " as YSBBYMoney, "
        + num("case when S.YSYBFlag = 1 then coalesce(S.YSYBMoneyFZ,0) else S.YSYBMoney - S.SKYBMoney end")
        + " as YSYBYMoney, " + num("S.YSBBMoney") + " as PJMoney, " + num("S.YSBBMoney - S.KPMoney")
        + " as YSKPMoneyY "
        "from (" + grouped + ") S " + firstRow + " order by S.CRTime, S.OrderNo, S.MainId";
    // The manual balance is the agency window's column too.
    Output out(to, kOrderReceivableTypes);
    size_t yb = 0;
    out.shapeFields = [&](std::vector<data::FieldDef>& f) {
        yb = fieldIndex(f, "YSYBYMoney");
        f.push_back({"YSYBMoneyY", FieldType::Number, 0});
    };
    out.shapeRow = [&](std::vector<Cell>& row) {
        const Cell balance = row[yb];
        row.push_back(balance);
    };
    select(c, sql, p, out);
}

// One row per order line: its first-grade deliveries priced at the line's
// price and rate, and the order's receipts shared over its delivered lines
// (listed or not) by that amount. The lines of the orders delivered in the
// range are read with their deliveries and grouped once; the order's
// receipts are read by key.
void linesReceivable(Connection& c, const Value& beg, const Value& end, RowSink& to)
{
    Params p = {{"kSK", Value(kReceiptRegister.crType)}, {"delivered", Value(kDeliveredType)},
                {"firstGrade", Value(kFirstGrade)}, {"begdate", beg}, {"enddate", end}};
    auto delivered = [](const std::string& d) {
        return is(d + ".CRType", {"delivered"}) + " and " + is(d + ".CPType", {"firstGrade"});
    };
    auto rate = [](const std::string& b) {
        return "coalesce(" + b + ".PRTPrice,0) * case when coalesce(" + b + ".Huilv,0) = 0 then 1 else " + b
               + ".Huilv end";
    };
    // The embedded engine: L, every line of the orders that have a line
    // delivered in the range, with its deliveries grouped and priced, read
    // once; T, each of those orders' delivered amount summed over L and its
    // receipts; then the lines first delivered in the range.
    const std::string embedded =
        "with L as materialized (select B.SubId, B.MainId, min(D.CRTime) as CRTime, coalesce(sum(D.Qty),0) as Qty, "
        "coalesce(sum(D.Qty),0) * " + rate("B") + " as Amount from JYOrder_Sub B inner join CK_BanCP_CR D on "
        "D.SubId = B.SubId and " + delivered("D") + " where B.MainId in (select M.MainId from JYOrder_Sub M where "
        "M.SubId in (select E.SubId from CK_BanCP_CR E where E.CRTime >= :begdate and E.CRTime < :enddate and "
        + delivered("E") + ")) group by B.SubId), "
        "T as materialized (select L.MainId, sum(L.Amount) as OrderAmount, (select coalesce(sum(R.BBMoney),0) from "
        "YF_Money_CR R where R.MainId = L.MainId and R.CRType = :kSK and " + kHasAccount + ") as OrderSK "
        "from L group by L.MainId) "
        "select A.MainId, B.SubId, L.CRTime, A.OrderNo, A.Filler, A.CustomerNoName, A.OrdDefStr1 as SCNO, "
        "A.MPRTCodeName as PRTCodeName, B.PRTColor, A.MPRTSpec as PRTSpec, " + num("L.Qty") + " as Qty, "
        "B.PRTPrice as Price, " + num("L.Amount") + " as YSBBMoney, B.SOrdDefNote4, "
        + num("T.OrderSK") + " as OrderSK, " + num("T.OrderAmount") + " as OrderAmount "
        "from L inner join JYOrder_Sub B on B.SubId = L.SubId inner join JYOrder_Main A on A.MainId = L.MainId "
        "inner join T on T.MainId = L.MainId where L.CRTime >= :begdate and L.CRTime < :enddate "
        "order by L.CRTime, A.OrderNo, B.SubId";
    // The server: O, the orders with a line delivered in the range, each with
    // its header and receipts, in key order, so that the look-ups by order
    // below walk the indexes in order; then each order's lines (N), each
    // line's deliveries read once along the key's index (Y), and the order's
    // delivered amount summed over its lines in the same pass. The range is
    // applied to the lines after that sum: lines first delivered outside it
    // still take their part of the order's receipts. The sums come back as
    // the server's numeric (the layer reads them as numbers; a cast to double
    // would format and parse every value on the server).
    const std::string server =
        std::string("with O as materialized (select A.MainId, A.OrderNo, A.Filler, A.CustomerNoName, A.OrdDefStr1, "
        "A.MPRTCodeName, A.MPRTSpec, (select coalesce(sum(R.BBMoney),0) from YF_Money_CR R where R.MainId = A.MainId and "
        "R.CRType = :kSK and ") + kHasAccountOnce + ") as OrderSK from JYOrder_Main A where A.MainId in (select "
        "B.MainId from JYOrder_Sub B where B.SubId in (select E.SubId from CK_BanCP_CR E where E.CRTime >= :begdate "
        "and E.CRTime < :enddate and " + delivered("E") + ")) order by A.MainId) "
        "select O.MainId, N.SubId, N.CRTime, O.OrderNo, O.Filler, O.CustomerNoName, O.OrdDefStr1 as SCNO, "
        "O.MPRTCodeName as PRTCodeName, N.PRTColor, O.MPRTSpec as PRTSpec, N.Qty, N.PRTPrice as Price, "
        "N.Amount as YSBBMoney, N.SOrdDefNote4, O.OrderSK, N.OrderAmount "
        "from O cross join lateral (select M.SubId, M.PRTColor, M.PRTPrice, M.SOrdDefNote4, Y.CRTime, "
        "coalesce(Y.Qty,0) as Qty, coalesce(Y.Qty,0) * " + rate("M") + " as Amount, sum(coalesce(Y.Qty,0) * "
        + rate("M") + ") over () as OrderAmount from JYOrder_Sub M cross join lateral (select min(D.CRTime) as CRTime, "
        "sum(D.Qty) as Qty from CK_BanCP_CR D where D.SubId = M.SubId and " + delivered("D") + ") Y "
        "where M.MainId = O.MainId) N where N.CRTime >= :begdate and N.CRTime < :enddate "
        "order by N.CRTime, O.OrderNo, N.SubId";
    const std::string& sql = c.onServer() ? server : embedded;
    // The order's receipts become the line's share of them; its delivered
    // amount is left out.
    Output out(to, {{"Qty", "Price", "YSBBMoney", "OrderSK", "OrderAmount"}, {"CRTime"}, {}});
    Initials initials("CustomerNoName", "KHZJM");
    size_t ys = 0, sk = 0, total = 0;
    out.shapeFields = [&](std::vector<data::FieldDef>& f) {
        ys = fieldIndex(f, "YSBBMoney");
        sk = fieldIndex(f, "OrderSK");
        total = fieldIndex(f, "OrderAmount");
        f[sk].name = "SKBBMoney";
        f.erase(f.begin() + std::ptrdiff_t(total));
        f.push_back({"YSBBYMoney", FieldType::Number, 0});
        initials.addField(f);
    };
    out.shapeRow = [&](std::vector<Cell>& row) {
        auto number = [](const Cell& c) { return c.type == FieldType::Number ? c.number : 0.0; };
        const double line = number(row[ys]), amount = number(row[total]);
        const double share = amount != 0 ? data::round4(number(row[sk]) * line / amount) : 0;
        row[sk].type = FieldType::Number;
        row[sk].number = share;
        row.erase(row.begin() + std::ptrdiff_t(total));
        Cell rest;
        rest.type = FieldType::Number;
        rest.number = data::round4(line - share);
        row.push_back(rest);
        initials.addCell(row);
    };
    select(c, sql, p, out);
}

void orderNoYsk(Connection& c, const std::vector<Value>& args, RowSink& out)
{
    if (args.size() != 2 && args.size() != 4)
        throw Error("P_OrderNo_YSK expects 2 or 4 arguments");
    const Value beg = *dateArg(args, 0, "P_OrderNo_YSK", false);
    const Value end = *dateArg(args, 1, "P_OrderNo_YSK", false);
    if (args.size() == 2)
        return linesReceivable(c, beg, end, out);
    const std::int64_t mode = args[2].asInteger();
    if (mode == 1)
        return ordersReceivable(c, beg, end, Agency::Without, "", {}, out);
    if (mode == 2)
        return ordersReceivable(c, beg, end, Agency::Without, " and A.OrderNo like :orderno",
                                {{"orderno", Value(textArg(args, 3))}}, out);
    throw Error("P_OrderNo_YSK: mode " + std::to_string(mode) + " is neither 1 nor 2");
}

void orderNoYskDl(Connection& c, const std::vector<Value>& args, RowSink& out)
{
    expectArgs(args, 2, 2, "P_OrderNo_YSKDL");
    return ordersReceivable(c, *dateArg(args, 0, "P_OrderNo_YSKDL", false), *dateArg(args, 1, "P_OrderNo_YSKDL", false),
                            Agency::Only, "", {}, out);
}

void orderNoYskView(Connection& c, const std::vector<Value>& args, RowSink& out)
{
    expectArgs(args, 3, 3, "P_OrderNo_YSK_View");
    std::string where;
    Params p;
    addWSql(where, p, textArg(args, 2), {"Filler", "OrderNo"});
    return ordersReceivable(c, *dateArg(args, 0, "P_OrderNo_YSK_View", false),
                            *dateArg(args, 1, "P_OrderNo_YSK_View", false), Agency::Without, where, p, out);
}

}  // namespace

void registerMoneyProcedures(data::Registry& r)
{
    r.addProcedure("P_View_Order", viewOrder);
    r.addProcedure("P_View_Cost", viewCost);
    r.addProcedure("P_YFFK_List",
                   [](Connection& c, const std::vector<Value>& a, RowSink& out) { statement(c, a, kPayables, out); });
    r.addProcedure("P_YSSK_List",
                   [](Connection& c, const std::vector<Value>& a, RowSink& out) { statement(c, a, kReceivables, out); });
    r.addProcedure("P_View_YFK", viewYfk);
    r.addProcedure("P_OrderNo_YSK", orderNoYsk);
    r.addProcedure("P_OrderNo_YSKDL", orderNoYskDl);
    r.addProcedure("P_OrderNo_YSK_View", orderNoYskView);
}

}  // namespace database
