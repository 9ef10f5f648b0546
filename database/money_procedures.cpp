// The list procedures of the receivables and payables module: production
// orders, order cost, counterparty statements, payable lines and receivables
// per order. Each runs one statement on the caller's connection with every
// value bound as a parameter; database/MONEY-PROCEDURES.md defines their
// columns.
#include "money_procedures.h"

#include "procedures.h"
#include "register_kinds.h"

#include <algorithm>
#include <map>

namespace database {

using data::Connection;
using data::Error;
using data::FieldType;
using data::Params;
using data::ResultSet;
using data::Value;

namespace {

// ---- running a statement into a result

// The result's columns of a kind: numbers rounded to 4 decimals, dates as
// dates, whatever the engine reported for a computed column.
struct Types {
    std::vector<std::string> numbers;
    std::vector<std::string> dates;
    std::vector<std::string> integers;
};

void applyTypes(ResultSet& rs, const Types& types)
{
    auto has = [](const std::vector<std::string>& names, const std::string& n) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& x) { return text::equalsNoCase(x, n); });
    };
    for (size_t i = 0; i < rs.fields.size(); ++i) {
        data::FieldDef& f = rs.fields[i];
        FieldType t = f.type;
        if (has(types.numbers, f.name))
            t = FieldType::Number;
        else if (has(types.dates, f.name))
            t = FieldType::DateTime;
        else if (has(types.integers, f.name))
            t = FieldType::Integer;
        else if (t == FieldType::Unknown)
            t = FieldType::Text;
        f.type = t;
        f.size = t == FieldType::Text ? std::max(f.size, 0) : 0;
        for (auto& row : rs.rows) {
            row[i] = data::coerce(row[i], t);
            if (t == FieldType::Number && !row[i].isNull())
                row[i] = Value(data::round4(row[i].asFloat()));
        }
    }
}

ResultSet select(Connection& c, const std::string& sql, const Params& params, const Types& types)
{
    ResultSet rs = selectNative(c, sql, params);
    applyTypes(rs, types);
    return rs;
}

size_t fieldIndex(const ResultSet& rs, const char* name)
{
    for (size_t i = 0; i < rs.fields.size(); ++i)
        if (text::equalsNoCase(rs.fields[i].name, name))
            return i;
    throw Error(std::string("result has no column ") + name);
}

// Adds a text column of the pinyin initials of another column.
void addInitials(ResultSet& rs, const char* of, const char* name)
{
    const size_t from = fieldIndex(rs, of);
    rs.fields.push_back({name, FieldType::Text, 100});
    for (auto& row : rs.rows)
        row.push_back(row[from].isNull() ? Value() : Value(pinYinInitials(row[from].asString())));
}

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

// Sum of a register column over the order's rows of one kind that belong to
// an account.
std::string orderSum(const std::string& column, const char* kindParam)
{
    return num("(select coalesce(sum(R." + column + "),0) from YF_Money_CR R inner join YF_Money_KC K on K.CRID = "
               "R.CRID where R.MainId = A.MainId and R.CRType = :" + kindParam + ")");
}

// ---- P_View_Order

const char* const kOrderColumns =
    "A.MainId, A.OrderNo, A.OrderNo as OrderNoM, A.ConNo, A.OrdDefStr1, A.OrdDefStr2, A.OrdPerson1, "
    "A.JGFactoryName, A.OrdDate, A.DlyDate, A.CustomerNo, A.CustomerNoName, A.MPRTCodeName, A.MPRTSpec, A.MPRTCF, "
    "A.MPRTMF, A.MPRTKZ, A.Note, A.MPRTColor as PRTColor, A.Filler";

std::string orderQty() { return num("(select coalesce(sum(B.PRTOrderQty),0) from JYOrder_Sub B where B.MainId = A.MainId)"); }

ResultSet viewOrder(Connection& c, const std::vector<Value>& args)
{
    expectArgs(args, 3, 3, "P_View_Order");
    Params p;
    std::string sql = std::string("select ") + kOrderColumns + ", " + orderQty() + " as OrderQty from JYOrder_Main A where 1=1";
    addRange(sql, p, "A.OrdDate", dateArg(args, 0, "P_View_Order", false), dateArg(args, 1, "P_View_Order", false));
    addWSql(sql, p, textArg(args, 2), {"Filler", "OrderNo"});
    sql += " order by A.OrdDate, A.OrderNo, A.MainId";
    return select(c, sql, p, {{"OrderQty"}, {"OrdDate", "DlyDate"}, {}});
}

// ---- P_View_Cost

ResultSet viewCost(Connection& c, const std::vector<Value>& args)
{
    expectArgs(args, 3, 3, "P_View_Cost");
    Params p = kindParams();
    p.push_back({"delivered", Value("正常出库")});
    p.push_back({"firstGrade", Value("正品")});
    p.push_back({"grey", Value("坯布")});
    p.push_back({"in", Value("入库")});
    p.push_back({"saleReturn", Value("销售退回")});
    const std::string firstLine = "(select B.SubId from JYOrder_Sub B where B.MainId = A.MainId order by B.SubId limit 1)";
    const std::string greyIn = "from CK_SXPB_CR G where G.ORDMainIdRK = A.MainId and G.CKName = :grey and "
                               "G.CRFlag = :in and coalesce(G.CRType,'') <> :saleReturn";
    std::string sql =
        "select X.*, " + num("X.YSKYB - X.SKYB") + " as YMoneyYB, " + num("X.YSK - X.SK") + " as YMoneyBB, "
        + num("X.YSK - X.YFK") + " as MLR from (select A.MainId, A.OrderNo, A.OrderNo as OrderNoM, A.OrdDefStr1, "
        "A.Filler, A.CustomerNoName, A.MPRTCodeName, " + orderQty() + " as OrderQty, "
        "(select B.OrderUnit from JYOrder_Sub B where B.SubId = " + firstLine + ") as OrderUnit, "
        "(select B.PRTPrice from JYOrder_Sub B where B.SubId = " + firstLine + ") as PRTPrice, "
        "(select B.PriceUnit from JYOrder_Sub B where B.SubId = " + firstLine + ") as PriceUnit, "
        + num("(select coalesce(sum(D.Qty),0) from CK_BanCP_CR D where D.MainId = A.MainId and D.CRType = :delivered "
              "and D.CPType = :firstGrade)") + " as FHQty, "
        + orderSum("Money", "kYS") + " as YSKYB, " + orderSum("BBMoney", "kYS") + " as YSK, "
        + orderSum("Money", "kSK") + " as SKYB, " + orderSum("BBMoney", "kSK") + " as SK, "
        + orderSum("BBMoney", "kYF") + " as YFK, " + orderSum("BBMoney", "kFK") + " as FK, "
        + num("(select coalesce(sum(G.Qty),0) " + greyIn + ")") + " as DPQty, "
        "(select G.QtyUnit " + greyIn + " order by G.SPID limit 1) as DPUnit, "
        "A.OrdDate, A.DlyDate, A.MPRTMF, A.MPRTKZ from JYOrder_Main A where 1=1";
    addRange(sql, p, "A.OrdDate", dateArg(args, 0, "P_View_Cost", true), dateArg(args, 1, "P_View_Cost", true));
    addWSql(sql, p, textArg(args, 2), {"OrderNo", "Filler"});
    sql += ") X order by X.OrdDate, X.OrderNo, X.MainId";
    return select(c, sql, p,
                  {{"OrderQty", "PRTPrice", "FHQty", "YSKYB", "YSK", "SKYB", "SK", "YFK", "FK", "DPQty", "YMoneyYB",
                    "YMoneyBB", "MLR"},
                   {"OrdDate", "DlyDate"},
                   {}});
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

ResultSet statement(Connection& c, const std::vector<Value>& args, const StatementSide& s)
{
    expectArgs(args, 2, 2, s.proc);
    Params p = {{"side", Value(s.booked.side)},       {"booked", Value(s.booked.crType)},
                {"settled", Value(s.settled.crType)}, {"invoice", Value(s.invoice.crType)},
                {"cash", Value("现金")},
                {"begdate", *dateArg(args, 0, s.proc, false)}, {"enddate", *dateArg(args, 1, s.proc, false)}};
    // Sums over the account's rows of the side; `when` limits the rows.
    auto sum = [](const std::string& column, const std::string& when) {
        return num("(select coalesce(sum(R." + column + "),0) from YF_Money_CR R where R.CRID = K.CRID and "
                   "R.CRFlag = :side and " + when + ")");
    };
    const std::string before = "R.CRTime < :begdate";
    const std::string inRange = "R.CRTime >= :begdate and R.CRTime < :enddate";
    const std::string upToEnd = "R.CRTime < :enddate";
    const std::string balanceKinds = "R.CRType in (:booked, :settled)";
    auto money = [&](const char* column, const char* suffix) {
        std::string q;
        q += sum(std::string(column) + " * R.QtyFlag", before + " and " + balanceKinds) + " as SQMoney" + suffix + ", ";
        q += sum(column, inRange + " and R.CRType = :booked") + " as YFMoney" + suffix + ", ";
        q += sum(column, inRange + " and R.CRType = :settled") + " as FKMoney" + suffix + ", ";
        return q;
    };
    std::string sql = "select X.*, " + num("X.SQMoney + X.YFMoney - X.FKMoney") + " as BQMoney";
    if (s.foreign)
        sql += ", " + num("X.SQMoneyYB + X.YFMoneyYB - X.FKMoneyYB") + " as BQMoneyYB";
    sql += " from (select K.CRID, "
           "(select R.ComTaiTou from YF_Money_CR R where R.CRID = K.CRID and R.CRFlag = :side and "
           "coalesce(R.ComTaiTou,'') <> '' order by R.CRTime desc, R.YFID desc limit 1) as ComTaiTou, "
           "K.FactoryName, ";
    if (s.foreign)
        sql += money("Money", "YB");
    sql += money("BBMoney", "");
    if (s.cash)
        sql += sum("BBMoney", inRange + " and R.CRType = :settled and R.PayMent = :cash") + " as FKMoneyXJ, ";
    sql += sum("KPMoney", inRange + " and R.CRType = :invoice") + " as BQKP, ";
    sql += num(sum("BBMoney", upToEnd + " and R.CRType = :booked") + " - "
               + sum("KPMoney", upToEnd + " and R.CRType = :invoice")) + " as WKP ";
    sql += "from YF_Money_KC K where K.ZdyStr1 = :side or exists (select 1 from YF_Money_CR R where R.CRID = K.CRID "
           "and R.CRFlag = :side)) X order by X.FactoryName, X.CRID";
    ResultSet rs = select(c, sql, p,
                          {{"SQMoney", "YFMoney", "FKMoney", "FKMoneyXJ", "BQMoney", "BQKP", "WKP", "SQMoneyYB",
                            "YFMoneyYB", "FKMoneyYB", "BQMoneyYB"},
                           {},
                           {"CRID"}});
    addInitials(rs, "FactoryName", "KHZJM");
    return rs;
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

ResultSet viewYfk(Connection& c, const std::vector<Value>& args)
{
    expectArgs(args, 4, 4, "P_View_YFK");
    const std::int64_t mode = args[2].asInteger();
    Params p = {{"kind", Value(kPayableRegister.crType)}, {"grey", Value("坯布")}, {"in", Value("入库")}};
    std::string sql = std::string("select ") + kRegisterColumns + ", C.OrderNo, "
        "(select G.SPName from CK_SXPB_CR G where G.ORDMainIdRK = A.MainId and G.CKName = :grey and G.CRFlag = :in "
        "order by G.SPID limit 1) as PBName, "
        "(select H.CPZHName from JYOrderCon_Main H where H.ConNo = C.ConNo order by H.MainId limit 1) as CPZHName, "
        "(select H.CPCFBi from JYOrderCon_Main H where H.ConNo = C.ConNo order by H.MainId limit 1) as CPCFBi "
        "from YF_Money_CR A inner join YF_Money_KC B on B.CRID = A.CRID left join JYOrder_Main C on C.MainId = A.MainId "
        "where A.CRType = :kind";
    if (mode == 1) {
        addRange(sql, p, "A.CRTime", dateArg(args, 0, "P_View_YFK", false), dateArg(args, 1, "P_View_YFK", false));
    } else if (mode == 2) {
        sql += " and C.OrderNo like :orderno";
        p.push_back({"orderno", Value(textArg(args, 3))});
    } else {
        throw Error("P_View_YFK: mode " + std::to_string(mode) + " is neither 1 nor 2");
    }
    sql += " order by A.CRTime, A.YFID";
    return select(c, sql, p, kRegisterTypes);
}

// ---- receivables per order

// What one order owes: its receivable rows (R), its receipts (S), its
// invoiced amounts, each counting the rows that belong to an account.
std::string orderReceivableColumns()
{
    auto rows = [](const char* alias, const char* kind, const std::string& what) {
        const std::string a = alias;
        return "(select " + what + " from YF_Money_CR " + a + " inner join YF_Money_KC " + a + "K on " + a
               + "K.CRID = " + a + ".CRID where " + a + ".MainId = A.MainId and " + a + ".CRType = :" + kind;
    };
    auto first = [&](const char* column) {
        return rows("R", "kYS", std::string("R.") + column) + " order by R.CRTime, R.YFID limit 1)";
    };
    auto total = [&](const char* alias, const char* kind, const char* column) {
        return num(rows(alias, kind, std::string("coalesce(sum(") + alias + "." + column + "),0)") + ")");
    };
    return "A.MainId, " + rows("R", "kYS", "min(R.CRTime)") + ") as CRTime, A.OrderNo, A.MPRTCodeName, "
           + total("R", "kYS", "Qty") + " as Qty, " + first("QtyUnit") + " as QtyUnit, " + first("Price")
           + " as Price, " + first("BZType") + " as BZType, " + first("HuiLv") + " as HuiLv, "
           + total("R", "kYS", "Money") + " as YSYBMoney, " + total("R", "kYS", "BBMoney") + " as YSBBMoney, "
           + total("S", "kSK", "Money") + " as SKYBMoney, " + total("S", "kSK", "BBMoney") + " as SKBBMoney, "
           + num(rows("S", "kSK", "coalesce(sum(S.BBMoney),0)") + " and S.YFName like :refund)") + " as SKTSBBMoney, "
           + num("(" + total("R", "kYS", "KPMoney") + " + " + total("V", "kYSFP", "KPMoney") + ")") + " as KPMoney, "
           "(select H.Payment from JYOrderCon_Main H where H.ConNo = A.ConNo order by H.MainId limit 1) as FKFS, "
           "A.Filler, A.OrdDefNote3, A.OrdDefNote4, A.YSYBMoneyFZ, A.YSYBFlag";
}

const Types kOrderReceivableTypes{{"Qty", "Price", "HuiLv", "YSYBMoney", "YSBBMoney", "SKYBMoney", "SKBBMoney",
                                   "SKTSBBMoney", "KPMoney", "YSYBMoneyFZ", "YSYBYMoney", "YSBBYMoney", "PJMoney",
                                   "YSKPMoneyY", "YSYBMoneyY"},
                                  {"CRTime"},
                                  {"YSYBFlag"}};

enum class Agency { Without, Only };

// The per-order rows: orders with a receivable row, their first receivable
// date in the range, with or without agency rows.
ResultSet ordersReceivable(Connection& c, const std::optional<Value>& beg, const std::optional<Value>& end,
                           Agency agency, const std::string& extraSql, const Params& extraParams)
{
    Params p = kindParams();
    p.push_back({"refund", Value("%退税%")});
    for (const auto& e : extraParams)
        p.push_back(e);
    std::string sql =
        "select X.*, " + num("X.YSBBMoney - X.SKBBMoney") + " as YSBBYMoney, "
        + num("case when X.YSYBFlag = 1 then coalesce(X.YSYBMoneyFZ,0) else X.YSYBMoney - X.SKYBMoney end")
        + " as YSYBYMoney, " + num("X.YSBBMoney") + " as PJMoney, " + num("X.YSBBMoney - X.KPMoney")
        + " as YSKPMoneyY from (select " + orderReceivableColumns() + " from JYOrder_Main A where "
        + (agency == Agency::Only ? "" : "not ")
        + "exists (select 1 from YF_Money_CR G where G.MainId = A.MainId and G.CRType = :kYS and G.YFDefFlag1 = 1) "
          "and exists (select 1 from YF_Money_CR R where R.MainId = A.MainId and R.CRType = :kYS)"
        + extraSql + ") X where 1=1";
    addRange(sql, p, "X.CRTime", beg, end);
    sql += " order by X.CRTime, X.OrderNo, X.MainId";
    ResultSet rs = select(c, sql, p, kOrderReceivableTypes);
    // The manual balance is the agency window's column too.
    const size_t yb = fieldIndex(rs, "YSYBYMoney");
    rs.fields.push_back({"YSYBMoneyY", FieldType::Number, 0});
    for (auto& row : rs.rows)
        row.push_back(row[yb]);
    return rs;
}

// One row per order line: its deliveries priced at the line's price and
// rate, and the order's receipts shared over its lines by that amount.
ResultSet linesReceivable(Connection& c, const Value& beg, const Value& end)
{
    Params p = {{"kSK", Value(kReceiptRegister.crType)}, {"delivered", Value("正常出库")}, {"firstGrade", Value("正品")},
                {"begdate", beg}, {"enddate", end}};
    const std::string delivered = "from CK_BanCP_CR D where D.SubId = B.SubId and D.CRType = :delivered and "
                                  "D.CPType = :firstGrade";
    const std::string lineAmount = "coalesce(B.PRTPrice,0) * case when coalesce(B.Huilv,0) = 0 then 1 else B.Huilv end";
    std::string sql =
        "select A.MainId, B.SubId, (select min(D.CRTime) " + delivered + ") as CRTime, A.OrderNo, A.Filler, "
        "A.CustomerNoName, A.OrdDefStr1 as SCNO, A.MPRTCodeName as PRTCodeName, B.PRTColor, A.MPRTSpec as PRTSpec, "
        + num("(select coalesce(sum(D.Qty),0) " + delivered + ")") + " as Qty, B.PRTPrice as Price, "
        + num("(select coalesce(sum(D.Qty),0) " + delivered + ") * " + lineAmount) + " as YSBBMoney, "
        + num("(select coalesce(sum(S.BBMoney),0) from YF_Money_CR S inner join YF_Money_KC K on K.CRID = S.CRID "
              "where S.MainId = A.MainId and S.CRType = :kSK)")
        + " as OrderSK, B.SOrdDefNote4 "
        "from JYOrder_Sub B inner join JYOrder_Main A on A.MainId = B.MainId "
        "where exists (select 1 " + delivered + ")";
    sql = "select Y.* from (" + sql + ") Y where Y.CRTime >= :begdate and Y.CRTime < :enddate "
          "order by Y.CRTime, Y.OrderNo, Y.SubId";
    ResultSet rs = select(c, sql, p, {{"Qty", "Price", "YSBBMoney", "OrderSK"}, {"CRTime"}, {}});

    // Receipts per line: the order's receipts in proportion to the line's
    // amount among all the order's delivered lines (listed or not).
    const ResultSet totals = selectNative(
        c,
        "select B.MainId, " + num("sum((select coalesce(sum(D.Qty),0) " + delivered + ") * " + lineAmount + ")")
            + " from JYOrder_Sub B group by B.MainId",
        p);
    std::map<std::string, double> orderAmount;
    for (const auto& row : totals.rows)
        orderAmount[text::toUpperAscii(text::trimRight(row[0].asString()))] = row[1].isNull() ? 0 : row[1].asFloat();
    const size_t mainId = fieldIndex(rs, "MainId"), ys = fieldIndex(rs, "YSBBMoney"), sk = fieldIndex(rs, "OrderSK");
    rs.fields[sk].name = "SKBBMoney";
    rs.fields.push_back({"YSBBYMoney", FieldType::Number, 0});
    for (auto& row : rs.rows) {
        const double total = orderAmount[text::toUpperAscii(text::trimRight(row[mainId].asString()))];
        const double line = row[ys].isNull() ? 0 : row[ys].asFloat();
        const double share = total != 0 ? data::round4(row[sk].asFloat() * line / total) : 0;
        row[sk] = Value(share);
        row.push_back(Value(data::round4(line - share)));
    }
    addInitials(rs, "CustomerNoName", "KHZJM");
    return rs;
}

ResultSet orderNoYsk(Connection& c, const std::vector<Value>& args)
{
    if (args.size() != 2 && args.size() != 4)
        throw Error("P_OrderNo_YSK expects 2 or 4 arguments");
    const Value beg = *dateArg(args, 0, "P_OrderNo_YSK", false);
    const Value end = *dateArg(args, 1, "P_OrderNo_YSK", false);
    if (args.size() == 2)
        return linesReceivable(c, beg, end);
    const std::int64_t mode = args[2].asInteger();
    if (mode == 1)
        return ordersReceivable(c, beg, end, Agency::Without, "", {});
    if (mode == 2)
        return ordersReceivable(c, beg, end, Agency::Without, " and A.OrderNo like :orderno",
                                {{"orderno", Value(textArg(args, 3))}});
    throw Error("P_OrderNo_YSK: mode " + std::to_string(mode) + " is neither 1 nor 2");
}

ResultSet orderNoYskDl(Connection& c, const std::vector<Value>& args)
{
    expectArgs(args, 2, 2, "P_OrderNo_YSKDL");
    return ordersReceivable(c, *dateArg(args, 0, "P_OrderNo_YSKDL", false), *dateArg(args, 1, "P_OrderNo_YSKDL", false),
                            Agency::Only, "", {});
}

ResultSet orderNoYskView(Connection& c, const std::vector<Value>& args)
{
    expectArgs(args, 3, 3, "P_OrderNo_YSK_View");
    std::string where;
    Params p;
    addWSql(where, p, textArg(args, 2), {"Filler", "OrderNo"});
    return ordersReceivable(c, *dateArg(args, 0, "P_OrderNo_YSK_View", false),
                            *dateArg(args, 1, "P_OrderNo_YSK_View", false), Agency::Without, where, p);
}

}  // namespace

void registerMoneyProcedures(data::Registry& r)
{
    r.addProcedure("P_View_Order", viewOrder);
    r.addProcedure("P_View_Cost", viewCost);
    r.addProcedure("P_YFFK_List", [](Connection& c, const std::vector<Value>& a) { return statement(c, a, kPayables); });
    r.addProcedure("P_YSSK_List", [](Connection& c, const std::vector<Value>& a) { return statement(c, a, kReceivables); });
    r.addProcedure("P_View_YFK", viewYfk);
    r.addProcedure("P_OrderNo_YSK", orderNoYsk);
    r.addProcedure("P_OrderNo_YSKDL", orderNoYskDl);
    r.addProcedure("P_OrderNo_YSK_View", orderNoYskView);
}

}  // namespace database
