/*
 * Writes and removes the automatic receivable rows in YF_Money_CR that belong to warehouse
 * movement lines, tied to them by MainId, the line's number. Sales and sale returns share one
 * writer that books signed quantities on the customer's account with amounts of 0, while customer
 * returns take price, currency and rate from the order and then compute the amounts. The line must
 * already carry its SPID when a writer is called. The writers do not replace a row they find, so a
 * caller that wants fresh quantities deletes the old rows first.
 */
#include "ReceivableLines.h"

#include "frame/RegisterRows.h"
#include "frame/RTFunData.h"

#include <set>

namespace receivable {

namespace {

using data::Value;
using text::trim;


// The line's date without its time; null when it has none.
Value lineDate(const data::DataSet& line)
{
    const Value v = line.value("CRTime");
    // A blank text counts as no date, so it is stored as null and never reaches the date
    // conversion.
    if (v.isNull() || trim(v.asString()).empty())
        return Value();
    return Value(v.asDateTime().date());
}

// The colour of the line: the one its editor shows (PRTColor) or, for a line
// that carries none, that of its order line.
std::string lineColour(data::Connection& c, const data::DataSet& line)
{
    // The presence of the field decides, not its content: a blank PRTColor in the line is returned
    // blank and the order line is not asked.
    if (line.fieldIndex("PRTColor") >= 0)
        return line.trimmedText("PRTColor");
    data::Query q(&c);
    q.setSql("select PRTColor from JYOrder_Sub where SubId=:SubId");
    q.setParam("SubId", Value(line.trimmedText("ORDSubIdRK")));
    q.open();
    return q.isEmpty() ? std::string() : trim(q.value("PRTColor").asString());
}

std::optional<std::string> existingRow(data::Connection& c, const std::string& number, const char* yfName)
{
    data::Query q(&c);
    q.setSql("select YFID from YF_Money_CR where MainId=:MainId and YFName=:YFName");
    q.setParam("MainId", Value(number));
    q.setParam("YFName", Value(yfName));
    q.setParam("YFType", Value(database::kAutomaticType));
    q.open();
    // The register number is returned rather than a plain yes, because the customer return needs
    // it to update the amounts of a row already there.
    if (q.isEmpty())
        return std::nullopt;
    return trim(q.value("YFID").asString());
}

// The values of an automatic register row that differ between the writers.
struct AutoRow {
    std::string yfid;
    std::int64_t crid = 0;
    const char* yfName = "";
    std::string factoryName;
    double sign = 1;
    double price = 0;
    // The defaults suit the quantity writers, which set no price or rate. An orderNo left unset
    // keeps the OrderNO column out of the insert altogether, which differs from storing a blank.
    double huiLv = 1;
    std::string bzType = "RMB";
    std::optional<std::string> orderNo;
    std::string colour;
};

void insertAutoRow(data::Connection& c, const data::DataSet& line, const AutoRow& r, const std::string& userName)
{
    const std::string number = line.trimmedText("SPID");
    // Each name serves as both column and parameter, so adding a column takes one entry here. The
    // SQL text is built from the same list, which keeps columns and values in the same order.
    data::Params params = {
        {"YFID", Value(r.yfid)},
        {"YFTypeId", Value(number)},
        {"CRID", Value(r.crid)},
        {"Filler", Value(trim(userName))},
        {"CRType", Value(kAutomaticReceivable.crType)},
        {"CRFlag", Value(kAutomaticReceivable.side)},
        {"QtyFlag", Value(kAutomaticReceivable.qtyFlag)},
        {"FactoryName", Value(r.factoryName)},
        {"ComTaiTou", Value(r.factoryName)},
        {"CRTime", lineDate(line)},
        {"YFType", Value(database::kAutomaticType)},
        {"PS", Value(data::round4(r.sign * line.value("PiQty").asFloat()))},
        {"Qty", Value(data::round4(r.sign * line.value("Qty").asFloat()))},
        {"Price", Value(data::round4(r.price))},
        {"Money", Value(0)},
        {"BBMoney", Value(0)},
        {"HuiLv", Value(data::round4(r.huiLv))},
        {"BZType", Value(r.bzType)},
        {"QtyUnit", Value(line.trimmedText("QtyUnit"))},
        {"YFName", Value(r.yfName)},
        {"MainId", Value(number)},
        {"subID", Value("")},
        {"P_CodeName", Value(line.trimmedText("SPName"))},
        {"P_Spec", Value(line.trimmedText("SPSpec"))},
        {"P_Color", Value(r.colour)},
        {"status", Value("0")},
    };
    if (r.orderNo)
        params.push_back({"OrderNO", Value(*r.orderNo)});
    // The loop joins the names with commas, giving "YFID,YFTypeId" on one side and
    // ":YFID,:YFTypeId" on the other.
    std::string columns, values;
    for (const data::Param& p : params) {
        columns += (columns.empty() ? "" : ",") + p.name;
        values += (values.empty() ? ":" : ",:") + p.name;
    }
    data::Query q(&c);
    q.setSql("insert into YF_Money_CR (" + columns + ") values (" + values + ")");
    for (const data::Param& p : params)
        q.setParam(p.name, p.value);
    q.execSQL();
}

// A new number of an automatic row; false after the outcome took both
// messages.
bool newNumber(data::Query& cmd, std::string& yfid, const char* failure, frame::Outcome& out)
{
    if (NewRegisterNo(cmd, kAutomaticReceivable, yfid, out))
        return true;
    out.refuse(failure);
    return false;
}

// Sale and sale return: the writers of quantities on a customer's account.
struct QuantityWriter {
    const char* yfName;
    const char* counterparty;  // field of the line naming the customer
    // 1 for a sale and -1 for a return; insertAutoRow multiplies both PiQty and Qty by it.
    double sign;
};

frame::Outcome writeQuantityRow(const QuantityWriter& w, data::Query& cmd, data::DataSet& line, const std::string& userName)
{
    data::Connection& c = QueryConnection(cmd);
    const std::string customer = line.trimmedText(w.counterparty);
    AutoRow r;
    // The account is found by customer and side, and its id links the row to that account;
    // DeleteReceivableRows later uses the id to know what to recompute.
    r.crid = OpenAccount(cmd, std::nullopt, customer, kAutomaticReceivable.side);
    frame::Outcome out;
    // An existing row is left as it is and the call still succeeds, so repeated calls for one line
    // do not book it twice.
    if (existingRow(c, line.trimmedText("SPID"), w.yfName))
        return out;
    if (!newNumber(cmd, r.yfid, "取应收最大号失败!", out))
        return out;
    r.yfName = w.yfName;
    r.factoryName = customer;
    r.sign = w.sign;
    r.colour = lineColour(c, line);
    insertAutoRow(c, line, r, userName);
    return out;
}

}  // namespace

void DeleteReceivableRows(data::Query& query, const std::string& number, const std::string& yfName)
{
    data::Connection& c = QueryConnection(query);
    std::string where = " where MainId=:MainId";
    // An empty name widens both the select and the delete to all rows of the line; the two share
    // one condition so the accounts collected match the rows removed.
    if (!yfName.empty())
        where += " and YFName=:YFName";
    data::Query q(&c);
    q.setParam("MainId", Value(trim(number)));
    q.setParam("YFName", Value(yfName));
    q.setSql("select distinct CRID from YF_Money_CR" + where);
    q.open();
    // The accounts are gathered before the delete, because the rows that name them are gone
    // afterwards. The set keeps each account once, so several rows on one account cost one
    // recompute.
    std::set<std::int64_t> accounts;
    // Rows without an account, null or 0, have nothing to recompute. Customer-return rows are
    // written with the 0 that AutoRow starts with.
    for (; !q.eof(); q.next())
        if (const Value v = q.value("CRID"); !v.isNull() && v.asInteger() != 0)
            accounts.insert(v.asInteger());
    q.close();
    q.setSql("delete from YF_Money_CR" + where);
    q.execSQL();
    for (std::int64_t crid : accounts)
        RecomputeAccount(query, crid);
}

frame::Outcome WriteSaleReceivable(data::Query& cmd, data::DataSet& line, const std::string& userName)
{
    // The customer of a sale is the receiving side of the issue, so the name comes from
    // ToFactoryName; a return reads FactoryName.
    return writeQuantityRow({kSaleName, "ToFactoryName", 1}, cmd, line, userName);
}

frame::Outcome WriteSaleReturnReceivable(data::Query& cmd, data::DataSet& line, const std::string& userName)
{
    return writeQuantityRow({kSaleReturnName, "FactoryName", -1}, cmd, line, userName);
}

frame::Outcome WriteCustomerReturnReceivable(data::Query& cmd, data::DataSet& line, const std::string& userName)
{
    frame::Outcome out;
    data::Connection& c = QueryConnection(cmd);
    AutoRow r;
    r.yfName = kCustomerReturnName;
    r.sign = -1;
    // Starts at 0 to mark a rate not found, which the test after the order lookup turns into 1.
    r.huiLv = 0;

    // Order lines without a rate take their sales-contract line's, or 1.
    data::Query q(&c);
    // Must run before the select below, which reads the rate it fills in. It covers all order
    // lines whose Huilv is 0, not just this line's.
    q.setSql("update JYOrder_Sub SET Huilv=isnull((select Huilv from JYOrderCon_Sub X "
             "where X.SubId=JYOrder_Sub.SOrddefstr10),1) where Huilv=0");
    q.execSQL();

    q.setSql("select B.PriceUnit, B.Huilv, fPrice=dbo.F_Get_Order_Price(B.MainId,B.SubId), A.CustomerNoName "
             "from JYOrder_Sub B inner join JYOrder_Main A on A.MainId=B.MainId where B.SubId=:SubId");
    q.setParam("SubId", Value(line.trimmedText("ORDSubIdRK")));
    q.open();
    if (!q.isEmpty()) {
        r.bzType = trim(q.value("PriceUnit").asString());
        r.price = q.value("fPrice").asFloat();
        r.huiLv = q.value("Huilv").asFloat();
        r.factoryName = trim(q.value("CustomerNoName").asString());
    }
    // Applies when the order line is missing or its rate rounds to 0 at four decimals; a rate of 0
    // would make BBMoney 0.
    if (data::round4(r.huiLv) == 0)
        r.huiLv = 1;

    const std::string number = line.trimmedText("SPID");
    if (auto found = existingRow(c, number, kCustomerReturnName)) {
        // The stored quantity, price and rate of a row already there are kept; only its two
        // amounts are computed again below.
        r.yfid = *found;
    } else {
        if (!newNumber(cmd, r.yfid, "取成品应收最大号失败!", out))
            return out;
        r.orderNo = line.trimmedText("OrderNo");
        r.colour = line.trimmedText("SPColor");
        insertAutoRow(c, line, r, userName);
    }
    data::Query amounts(&c);
    // Computed from the stored row, so new and existing rows take the same path. A return of 10 at
    // price 2.5 and rate 7 is stored with Qty -10 and gets Money -25 and BBMoney -175.
    amounts.setSql("update YF_Money_CR set Money=round(Price*Qty,4), BBMoney=round(Price*Qty*HuiLv,4) "
                   "where YFID=:YFID");
    amounts.setParam("YFID", Value(r.yfid));
    amounts.execSQL();
    return out;
}

}  // namespace receivable
