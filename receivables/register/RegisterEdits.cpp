/*
 * Writes single edits of the money register to YF_Money_CR and keeps the account balances in
 * YF_Money_KC in step. The public writes pass their statements as a lambda to inTransaction,
 * mostly through onStoredRow, which trims the number, checks the column names and confirms the row
 * before any step runs. Steps report a refusal through the outcome and an error by throwing;
 * neither reaches the commit. Steps that change an amount adjust or recompute the account before
 * the transaction ends.
 */
#include "RegisterEdits.h"

#include "data/query.h"
#include "text/text.h"

#include <algorithm>
#include <set>

namespace regedit {

using data::Value;
using text::trim;

namespace {

// Column names cannot be bound as parameters, so this list is what limits them. The match is
// case-sensitive: "Money" passes, "money" does not.
const std::set<std::string, std::less<>>& writableColumns()
{
    static const std::set<std::string, std::less<>> names = {
        "CRTime", "YFCode", "YFName", "BZType", "HuiLv", "Money", "BBMoney", "KPMoney", "KPNO", "Qty", "Price", "PS",
        "QtyUnit", "PayMent", "ComTaiTou", "Note", "MainId", "YFDefFlag1"};
    return names;
}

// Expects an already trimmed number. It reads on the caller's connection, so inside onStoredRow
// the look-up belongs to the same transaction as the write.
bool rowStored(data::Connection& c, const std::string& yfid)
{
    data::Query q(&c);
    q.setSql("select YFID from YF_Money_CR where YFID=:YFID");
    q.setParam("YFID", Value(yfid));
    q.open();
    return !q.isEmpty();
}

// Runs the steps in one transaction; a refusal or an error rolls it back.
template <class F>
EditOutcome inTransaction(data::Connection& c, F&& steps)
{
    // The try block encloses the transaction object, so a failing commit is also reported as an
    // outcome and tx is gone before the handler builds it.
    try {
        data::Transaction tx(c);
        EditOutcome out = steps();
        if (!out.done)
            return out;
        tx.commit();
        return out;
    } catch (const std::exception& e) {
        return EditOutcome::failed(e);
    }
}

// Throws instead of returning a refusal, so the name ends up in databaseError and not among the
// messages.
void checkColumns(const ColumnValues& columns)
{
    for (const data::Param& p : columns)
        if (!IsWritableColumn(p.name))
            throw data::Error("Column '" + p.name + "' cannot be written here");
}

// Runs the steps on the stored row of the number in one transaction, after
// the columns to be written are checked: nothing for a blank number, refused
// when the row is gone meanwhile.
template <class F>
EditOutcome onStoredRow(data::Connection& c, const std::string& yfid, const ColumnValues& written, F&& steps)
{
    const std::string id = trim(yfid);
    // Leaves before a transaction is opened; the default outcome counts as done.
    if (id.empty())
        return {};
    return inTransaction(c, [&]() -> EditOutcome {
        // Checked inside the lambda because the exception must be caught by inTransaction; outside
        // it would escape to the caller.
        checkColumns(written);
        if (!rowStored(c, id))
            return EditOutcome::refusedWith(kRowGone);
        data::Query q(&c);
        return steps(id, q);
    });
}

// Every receivable row of the order takes the rate and its local amount;
// the local balances of the order's receivable-side accounts follow.
void propagateRate(data::Connection& c, const std::string& mainId, double rate)
{
    const data::Params p = {{"HuiLv", Value(data::round4(rate))}, {"MainId", Value(mainId)}};
    c.execute("update YF_Money_CR set HuiLv=:HuiLv where MainId=:MainId and CRType='应收款登记'", p);
    // A separate statement, because an update reads the old column values: with Money 100 and the
    // rate going from 7 to 7.1234, a combined update would store 700 instead of 712.34.
    c.execute("update YF_Money_CR set BBMoney=round(Money*HuiLv,4) where MainId=:MainId and CRType='应收款登记'",
              {p[1]});
    // The sum runs over all rows of each account, other orders included; MainId only selects which
    // accounts are recomputed.
    c.execute("update YF_Money_KC set KCBBMoney=(select round(isnull(sum(R.BBMoney*R.QtyFlag),0),4) from YF_Money_CR R "
              "where R.CRID=YF_Money_KC.CRID) "
              "where CRID in (select CRID from YF_Money_CR where MainId=:MainId and CRFlag='应收收')",
              {p[1]});
}

double blankAsZero(const std::string& textValue)
{
    const std::string t = trim(textValue);
    return t.empty() ? 0.0 : Value(t).asFloat();
}

}  // namespace

// Adds no message, which lets PickReceiptOrder tell a database error from the row-gone refusal.
EditOutcome EditOutcome::failed(const std::exception& e)
{
    EditOutcome out;
    out.done = false;
    out.databaseError = e.what();
    return out;
}

EditOutcome EditOutcome::refusedWith(std::string text)
{
    EditOutcome out;
    out.refuse(std::move(text));
    return out;
}

bool IsWritableColumn(const std::string& field) { return writableColumns().count(field) > 0; }

EditOutcome WriteColumns(data::Connection& c, const std::string& yfid, const ColumnValues& columns,
                         const std::string& userName, Balance balance)
{
    return onStoredRow(c, yfid, columns, [&](const std::string& id, data::Query& q) -> EditOutcome {
        UpdateRegisterRow(q, id, columns, userName, balance);
        return {};
    });
}

EditOutcome WriteRateWithOrder(data::Connection& c, const std::string& yfid, const std::string& mainId, double rate,
                               const ColumnValues& columns, const std::string& userName)
{
    return onStoredRow(c, yfid, columns, [&](const std::string& id, data::Query& q) -> EditOutcome {
        // The order's rows and balances are settled first; the row's own update then moves its
        // account by a difference against those figures. Without an order only the row itself
        // changes.
        if (!trim(mainId).empty())
            propagateRate(c, trim(mainId), rate);
        UpdateRegisterRow(q, id, columns, userName);
        return {};
    });
}

EditOutcome PickReceiptOrder(data::Connection& c, const std::string& yfid, std::int64_t oldCrid,
                             const OrderChoice& order, const std::string& rateText, const std::string& userName,
                             std::int64_t& newCrid)
{
    // Set up front so that the caller holds a valid account on every failing path, including one
    // where a newly opened account is rolled back.
    newCrid = oldCrid;
    std::int64_t crid = oldCrid;
    EditOutcome out = onStoredRow(c, yfid, {}, [&](const std::string& id, data::Query& q) -> EditOutcome {
        // Comes before the update because the row has to store the account's number.
        crid = OpenAccount(q, trim(order.customerNo), trim(order.customerName), kReceivableSide);
        c.execute("update YF_Money_CR set MainId=:MainId,ComTaiTou=:ComTaiTou,FactoryNo=:FactoryNo,"
                  "FactoryName=:FactoryName,CRID=:CRID,Editer=:Editer,Edittime=getdate() where YFID=:YFID",
                  {{"MainId", Value(trim(order.mainId))},
                   {"ComTaiTou", Value(trim(order.header))},
                   {"FactoryNo", Value(trim(order.customerNo))},
                   {"FactoryName", Value(trim(order.customerName))},
                   {"CRID", Value(crid)},
                   {"Editer", Value(trim(userName))},
                   {"YFID", Value(id)}});
        // Needs both an order and a rate. A typed "0" is not blank and does set the order's local
        // amounts to 0.
        if (!trim(order.mainId).empty() && !trim(rateText).empty())
            propagateRate(c, trim(order.mainId), blankAsZero(rateText));
        // Runs after the row has changed accounts, so the old sum no longer holds it and the new
        // one does. When the customer keeps the same account, one recomputation is enough.
        RecomputeAccount(q, oldCrid);
        if (crid != oldCrid)
            RecomputeAccount(q, crid);
        return {};
    });
    if (!out.done) {
        // Whatever went wrong, the clerk reads the system's message.
        EditOutcome refused = EditOutcome::refusedWith("增行失败!");
        // Only the row-gone refusal keeps its own text; any other cause, a database error too, is
        // replaced by the general message.
        if (out.messages.size() == 1 && out.messages[0].text == kRowGone)
            refused = out;
        return refused;
    }
    newCrid = crid;
    return out;
}

EditOutcome DeleteRow(data::Connection& c, const std::string& yfid, Balance balance, bool dropEmptyAccount)
{
    return onStoredRow(c, yfid, {}, [&](const std::string& id, data::Query& q) -> EditOutcome {
        DeleteRegisterRow(q, id, balance, dropEmptyAccount);
        return {};
    });
}

EditOutcome SavePayableRow(data::Connection& c, data::DataSet& row, const std::vector<SavedField>& fields)
{
    const std::string id = trim(row.value("YFID").asString());
    EditOutcome out = inTransaction(c, [&]() -> EditOutcome {
        for (const SavedField& f : fields)
            if (!IsWritableColumn(f.field))
                throw data::Error("Column '" + f.field + "' cannot be saved here");
        // A blank number is not skipped here as in onStoredRow; it goes through the same look-up
        // and is refused when nothing is found.
        data::Query stored(&c);
        stored.setSql("select * from YF_Money_CR where YFID=:YFID");
        stored.setParam("YFID", Value(id));
        stored.open();
        if (stored.isEmpty())
            throw data::Error("no stored row");
        stored.edit();
        stored.setValue("MainId", row.value("MainId"));
        EditOutcome assigned;
        if (!AssignSavedFields(stored, row, fields, assigned))
            throw data::Error("fields not assigned");
        // Must follow AssignSavedFields, otherwise the local amount would copy the Money stored
        // before this save.
        stored.setValue("BBMoney", stored.value("Money"));
        // Posted before the recomputation, which works from the stored rows.
        stored.post();
        data::Query q(&c);
        RecomputeAccountOfRow(q, id);
        return {};
    });
    if (!out.done)
        return EditOutcome::refusedWith("保存失败!");
    return out;
}

EditOutcome ReplaceText(data::Connection& c, const std::string& field, const std::vector<ReplacedRow>& rows)
{
    return inTransaction(c, [&]() -> EditOutcome {
        // The name is joined into the statement below, so it is limited to these three text
        // columns, a narrower choice than IsWritableColumn.
        if (field != "Note" && field != "YFName" && field != "ComTaiTou")
            throw data::Error("Column '" + field + "' cannot be replaced");
        for (const ReplacedRow& r : rows) {
            const std::string id = trim(r.yfid);
            if (!id.empty())
                c.execute("update YF_Money_CR set " + field + "=:v where YFID=:YFID",
                          {{"v", Value(trim(r.value))}, {"YFID", Value(id)}});
        }
        return {};
    });
}

EditOutcome ReplacePrice(data::Connection& c, const std::vector<ReplacedRow>& rows)
{
    return inTransaction(c, [&]() -> EditOutcome {
        data::Query q(&c);
        for (const ReplacedRow& r : rows) {
            const std::string id = trim(r.yfid);
            if (id.empty())
                continue;
            const data::Params p = {{"Price", Value(data::round4(blankAsZero(r.value)))}, {"YFID", Value(id)}};
            c.execute("update YF_Money_CR set Price=:Price where YFID=:YFID", p);
            // Reads the price written just before, hence two statements. Price 2.5 with quantity 4
            // gives 10 in both amounts; the rate plays no part.
            c.execute("update YF_Money_CR set Money=round(Price*isnull(Qty,0),4),BBMoney=round(Price*isnull(Qty,0),4) "
                      "where YFID=:YFID",
                      {p[1]});
            RecomputeAccountOfRow(q, id);
        }
        return {};
    });
}

std::optional<std::vector<data::Param>> ReadStoredRow(data::Connection& c, const std::string& yfid)
{
    data::Query q(&c);
    q.setSql("select * from YF_Money_CR where YFID=:YFID");
    q.setParam("YFID", Value(trim(yfid)));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // Copies names and values out, because the query closes with this function.
    std::vector<data::Param> out;
    for (int i = 0; i < q.fieldCount(); ++i)
        out.push_back({q.fieldDef(i).name, q.value(i)});
    return out;
}

}  // namespace regedit
