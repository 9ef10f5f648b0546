/*
 * Turns a register row into the automatic receivable of an order at one price, with quantity and
 * piece count taken from the order's deliveries. CheckSync tests the typed price and the order and
 * writes nothing; SyncReceivable then does the work in one transaction and repeats the test for an
 * existing automatic row under a lock, since another session may have synchronised in between.
 * Both round the price to 4 decimals before comparing it, because rows and order lines are found
 * by equality. Unlike the single-cell edits, the outcome carries no rows.
 */
#include "SyncReceivable.h"

#include "database/register_kinds.h"
#include "database/warehouse_kinds.h"

#include "data/query.h"
#include "text/text.h"

namespace regedit {

using data::Value;
using database::kAutomaticType;
using database::kReceivableRegister;
using text::trim;

namespace {

void open(data::Query& q, const std::string& sql, const data::Params& params)
{
    q.setSql(sql);
    q.setParams(params);
    q.open();
}

// Tells only whether a row matches; the query closes on return.
bool any(data::Connection& c, const std::string& sql, const data::Params& params)
{
    data::Query q(&c);
    open(q, sql, params);
    return !q.isEmpty();
}

// Until the transaction ends, a second synchronisation of the order waits
// here. The embedded database's transactions hold its write lock already.
void holdOrder(data::Connection& c, const std::string& mainId)
{
    // Locks the order's row until commit or rollback, so it needs an open transaction. Without it
    // two runs could both find no automatic row and each write one.
    if (c.onServer())
        c.executeNative("select MainId from JYOrder_Main where MainId=:M for update", {{"M", Value(mainId)}});
}

// A row that is not automatic may not become a second automatic row of the
// order at its price.
bool hasAutomaticRow(data::Connection& c, const std::string& mainId, const Value& price)
{
    // An automatic row carries the order in YFTypeId as well as in MainId, so :M is used twice.
    // The price must arrive rounded, or the equality misses.
    return any(c,
               "select YFID from YF_Money_CR where MainId=:M and YFTypeId=:M and CRType=:CRType and YFType=:YFType "
               "and Price=:P",
               {{"M", Value(mainId)},
                {"CRType", Value(kReceivableRegister.crType)},
                {"YFType", Value(kAutomaticType)},
                {"P", price}});
}

constexpr char kAlreadySynchronised[] = "当前数据存在自动生成的数据无需同步!";

}  // namespace

EditOutcome CheckSync(data::Connection& c, const std::string& mainId, const Value& typedPrice, bool automatic)
{
    // Tested as text, so that an empty cell gets its own message instead of being converted to a
    // number.
    if (trim(typedPrice.asString()).empty())
        return EditOutcome::refusedWith("单价不能为空!");
    const std::string m = trim(mainId);
    if (m.empty())
        return EditOutcome::refusedWith("订单号不能为空!");
    try {
        // Inside the try because text that is not a number fails here. 12.34567 is looked up as
        // 12.3457.
        const Value price(data::round4(typedPrice.asFloat()));
        // Skipped for a row that is already automatic: it would find itself, and synchronising it
        // again is allowed.
        if (!automatic && hasAutomaticRow(c, m, price))
            return EditOutcome::refusedWith(kAlreadySynchronised);
        // At least one line of the order must have this price, as the deliveries are matched
        // through it.
        if (!any(c, "select SubId from JYOrder_Sub where MainId=:M and PRTPrice=:P", {{"M", Value(m)}, {"P", price}}))
            return EditOutcome::refusedWith("生产指示单没有相对应的价格不能同步!");
    } catch (const std::exception& e) {
        return EditOutcome::failed({"同步失败!"}, e);
    }
    return {};
}

EditOutcome SyncReceivable(data::Connection& c, const std::string& yfid, const std::string& mainId, double price,
                           bool automatic, const std::string& userName)
{
    const std::string id = trim(yfid);
    const std::string m = trim(mainId);
    const double p = data::round4(price);
    try {
        data::Transaction tx(c);
        // Comes before the check below, whose answer then holds until the commit.
        holdOrder(c, m);
        if (!automatic && hasAutomaticRow(c, m, Value(p)))
            return EditOutcome::refusedWith(kAlreadySynchronised);

        // The deliveries: the first one's day, and what those of the lines at
        // the price add up to, in one pass.
        data::Query delivered(&c);
        // Used twice in the statement, for the sum and for the count, so both cover the same
        // records. The values stay parameters.
        const std::string counted = "A.CRType=:Delivered and A.CPType=:Grade and B.PRTPrice=:P";
        // The left join keeps every stock record of the order, so N and FirstDay cover all of
        // them, while Qty and PS take only those that meet the condition. Three records of which
        // two match with 40 and 60.5 give N 3, Qty 100.5 and PS 2.
        open(delivered,
             "select count(*) as N, min(A.CRTime) as FirstDay,"
             " round(isnull(sum(case when " + counted + " then A.Qty end),0),4) as Qty,"
             " count(case when " + counted + " then 1 end) as PS"
             " from CK_BanCP_CR A left join JYOrder_Sub B on A.SubId=B.SubId where A.MainId=:M",
             {{"M", Value(m)}, {"Delivered", Value(database::kDeliveredType)}, {"Grade", Value(database::kFirstGrade)}, {"P", Value(p)}});
        // Refuses only when the order has no stock record at all. Records that all miss the
        // condition pass with quantity 0.
        if (delivered.value("N").asInteger() == 0)
            return EditOutcome::refusedWith("没有发货不能同步应收款!");
        const Value firstDay = delivered.value("FirstDay");
        // Drops the time of day; a missing date stays NULL.
        const Value day = firstDay.isNull() ? Value() : Value(firstDay.asDateTime().toDateString());
        const double qty = delivered.value("Qty").asFloat();
        const std::int64_t pieces = delivered.value("PS").asInteger();

        data::Query order(&c);
        open(order, "select CustomerNoName,OrderNo from JYOrder_Main where MainId=:M", {{"M", Value(m)}});
        // An order that is not stored ends in the same refusal as one without customer name and
        // number.
        const std::string customer = order.isEmpty() ? std::string()
                                                     : OrderAccountName(order.value("CustomerNoName").asString(),
                                                                        order.value("OrderNo").asString());
        if (customer.empty())
            return EditOutcome::refusedWith("订单号不能为空!");

        data::Query line(&c);
        // Lines at the same price may differ in currency or unit; ordering by SubId makes the
        // first line decide every time.
        open(line, "select top 1 PriceUnit,OrderUnit from JYOrder_Sub where MainId=:M and PRTPrice=:P order by SubId",
             {{"M", Value(m)}, {"P", Value(p)}});
        const std::string currency = line.isEmpty() ? std::string() : trim(line.value("PriceUnit").asString());
        const std::string unit = line.isEmpty() ? std::string() : trim(line.value("OrderUnit").asString());

        data::Query before(&c);
        // Read before the update overwrites CRID. It also shows that the row still exists before
        // an account is opened for it.
        open(before, "select CRID from YF_Money_CR where YFID=:YFID", {{"YFID", Value(id)}});
        if (before.isEmpty())
            return EditOutcome::refusedWith(kRowGone);
        // Keeps a NULL CRID apart from a number, so no recomputation is run for an account the row
        // never had.
        const bool hadAccount = !before.value("CRID").isNull();
        const std::int64_t oldCrid = hadAccount ? before.value("CRID").asInteger() : 0;

        data::Query q(&c);
        const std::int64_t crid = OpenAccount(q, std::nullopt, customer, kReceivableRegister.side);
        // Only the money of the result is used. The local amount is left to the update, where the
        // row's own HuiLv is at hand: 100.5 at price 12 gives Money 1206, and with rate 7 BBMoney
        // 8442.
        const LineAmounts amounts = ComputeLineAmounts("Qty", {qty, p, 0, 0, 0});
        // Kept as a list of its own because the second update takes exactly these five.
        const data::Params counts = {{"M", Value(m)}, {"P", Value(p)}, {"Qty", Value(qty)},
                                     {"PS", Value(pieces)}, {"YFID", Value(id)}};
        data::Params row = counts;
        row.insert(row.end(), {{"CRID", Value(crid)},
                               {"Filler", Value(trim(userName))},
                               {"CRType", Value(kReceivableRegister.crType)},
                               {"CRFlag", Value(kReceivableRegister.side)},
                               {"QtyFlag", Value(kReceivableRegister.qtyFlag)},
                               {"Name", Value(customer)},
                               {"Day", day},
                               {"YFType", Value(kAutomaticType)},
                               {"BZType", Value(currency)},
                               {"QtyUnit", Value(unit)},
                               {"YFName", Value(database::kSalesAmountItem)},
                               {"Money", Value(amounts.money)}});
        // Setting YFTypeId, YFType and Price together is what lets hasAutomaticRow find the row
        // next time. HuiLv is not assigned, so the rate in the BBMoney expression is the stored
        // one.
        c.execute("update YF_Money_CR set YFTypeId=:M,CRID=:CRID,Filler=:Filler,CRType=:CRType,CRFlag=:CRFlag,"
                  "QtyFlag=:QtyFlag,FactoryName=:Name,CRTime=:Day,YFType=:YFType,Price=:P,BZType=:BZType,"
                  "QtyUnit=:QtyUnit,YFName=:YFName,MainId=:M,Qty=:Qty,PS=:PS,Money=:Money,"
                  "BBMoney=round(:P*:Qty*HuiLv,4) where YFID=:YFID",
                  row);
        // Other rows of the order at the price take the counts too.
        c.execute("update YF_Money_CR set Qty=:Qty,PS=:PS where YFTypeId=:M and Price=:P and YFID<>:YFID", counts);
        // Follows both updates, so the totals see the new amounts. The other rows changed only in
        // Qty and PS, which leaves their amounts as they were; the account this row came from is
        // rebuilt only if it is a different one.
        RecomputeAccount(q, crid);
        if (hadAccount && oldCrid != crid)
            RecomputeAccount(q, oldCrid);
        // Every return and exception before this point leaves the transaction uncommitted, so an
        // account opened on the way goes too.
        tx.commit();
        return {};
    } catch (const std::exception& e) {
        return EditOutcome::failed({"同步失败!"}, e);
    }
}

}  // namespace regedit
