/*
 * Turns one register row into the automatic receivable of its order: CheckSync only reads and
 * decides whether the row qualifies, SyncReceivable then rewrites it in its own transaction. Both
 * trim the order id and pass the price through data::round4, so the price comparisons in SQL work
 * on equally rounded values. In the rewrite the order, price and account go in first, quantity and
 * pieces are computed from them, money from those, and the balances last.
 */
#include "SyncReceivable.h"

#include "data/query.h"
#include "text/text.h"

namespace regedit {

using data::Value;
using text::trim;

namespace {

void open(data::Query& q, const std::string& sql, const data::Params& params)
{
    q.setSql(sql);
    q.setParams(params);
    q.open();
}

bool any(data::Connection& c, const std::string& sql, const data::Params& params)
{
    data::Query q(&c);
    open(q, sql, params);
    return !q.isEmpty();
}

}  // namespace

// The text tests come first, so a blank price or order id is refused without a query. What the
// conversion or the queries throw becomes a failed outcome built from the exception.
EditOutcome CheckSync(data::Connection& c, const std::string& mainId, const std::string& priceText, bool automatic)
{
    if (trim(priceText).empty())
        return EditOutcome::refusedWith("单价不能为空!");
    const std::string m = trim(mainId);
    if (m.empty())
        return EditOutcome::refusedWith("订单号不能为空!");
    try {
        const Value price(data::round4(Value(trim(priceText)).asFloat()));
        const data::Params p = {{"M", Value(m)}, {"P", price}};
        // A row that is already automatic skips this test, because a synchronised row carries
        // these same values and would find itself.
        if (!automatic
            && any(c,
                   "select YFID from YF_Money_CR where MainId=:M and YFTypeId=:M and CRType='应收款登记' "
                   "and YFType='自动生成' and Price=:P",
                   p))
            return EditOutcome::refusedWith("当前数据存在自动生成的数据无需同步!");
        if (!any(c, "select SubId from JYOrder_Sub where MainId=:M and PRTPrice=:P", p))
            return EditOutcome::refusedWith("生产指示单没有相对应的价格不能同步!");
    } catch (const std::exception& e) {
        return EditOutcome::failed(e);
    }
    return {};
}

EditOutcome SyncReceivable(data::Connection& c, const std::string& yfid, const std::string& mainId, double price,
                           const std::string& userName)
{
    const std::string id = trim(yfid);
    const std::string m = trim(mainId);
    const Value p(data::round4(price));
    try {
        data::Transaction tx(c);
        data::Query delivery(&c);
        open(delivery, "select CRTime from CK_BanCP_CR where MainId=:M order by CRTime", {{"M", Value(m)}});
        if (delivery.isEmpty())
            return EditOutcome::refusedWith("没有发货不能同步应收款!");
        const std::string day = delivery.value("CRTime").asDateTime().toDateString();

        data::Query order(&c);
        open(order, "select CustomerNoName,OrderNo from JYOrder_Main where MainId=:M", {{"M", Value(m)}});
        std::string customer = order.isEmpty() ? std::string() : trim(order.value("CustomerNoName").asString());
        if (customer.empty() && !order.isEmpty())
            customer = trim(order.value("OrderNo").asString());

        data::Query line(&c);
        open(line, "select PriceUnit,OrderUnit from JYOrder_Sub where MainId=:M and PRTPrice=:P order by SubId",
                                {{"M", Value(m)}, {"P", p}});
        const std::string currency = line.isEmpty() ? std::string() : trim(line.value("PriceUnit").asString());
        const std::string unit = line.isEmpty() ? std::string() : trim(line.value("OrderUnit").asString());

        // The old account has to be read before the update below overwrites CRID. A null CRID
        // means the row had none; the 0 is then only a filler that hadAccount keeps from being
        // used.
        data::Query before(&c);
        open(before, "select CRID from YF_Money_CR where YFID=:YFID", {{"YFID", Value(id)}});
        if (before.isEmpty())
            return EditOutcome::refusedWith(kRowGone);
        const bool hadAccount = !before.value("CRID").isNull();
        const std::int64_t oldCrid = hadAccount ? before.value("CRID").asInteger() : 0;

        data::Query q(&c);
        const std::int64_t crid = OpenAccount(q, std::nullopt, customer, kReceivableSide);
        // Runs before the quantity update, whose subqueries read YFTypeId and Price back from the
        // stored row.
        c.execute("update YF_Money_CR set YFTypeId=:M,CRID=:CRID,Filler=:Filler,CRType='应收款登记',CRFlag='应收收',"
                  "QtyFlag=1,FactoryName=:Name,CRTime=:Day,YFType='自动生成',Price=:P,BZType=:BZType,QtyUnit=:QtyUnit,"
                  "YFName='销售金额',MainId=:M where YFID=:YFID",
                  {{"M", Value(m)},
                   {"CRID", Value(crid)},
                   {"Filler", Value(trim(userName))},
                   {"Name", Value(customer)},
                   {"Day", Value(day)},
                   {"P", p},
                   {"BZType", Value(currency)},
                   {"QtyUnit", Value(unit)},
                   {"YFID", Value(id)}});
        // Shared tail of both subqueries; its last bracket closes the one opened before each
        // select. Deliveries of 120.5 and 80 at the price give Qty 200.5 and PS 2.
        const std::string delivered =
            " from CK_BanCP_CR A inner join JYOrder_Sub B on A.SubId=B.SubId where A.MainId=YF_Money_CR.YFTypeId"
            " and A.CRType='正常出库' and A.CPType='正品' and B.PRTPrice=YF_Money_CR.Price)";
        c.execute("update YF_Money_CR set Qty=(select round(isnull(sum(A.Qty),0),4)" + delivered
                      + ",PS=(select count(*)" + delivered + " where YFTypeId=:M and Price=:P",
                  {{"M", Value(m)}, {"P", p}});
        // A separate statement, since assignments within one update would still see the old Qty.
        // Price 2.5, Qty 100 and HuiLv 7 give Money 250 and BBMoney 1750.
        c.execute("update YF_Money_CR set Money=round(Price*Qty,4),BBMoney=round(Price*Qty*HuiLv,4) where YFID=:YFID",
                  {{"YFID", Value(id)}});
        RecomputeAccount(q, crid);
        // Moving from account 7 to 9 recomputes both; staying in 7 recomputes it once.
        if (hadAccount && oldCrid != crid)
            RecomputeAccount(q, oldCrid);
        tx.commit();
        return {};
    } catch (const std::exception&) {
        return EditOutcome::refusedWith("同步失败!");
    }
}

}  // namespace regedit
