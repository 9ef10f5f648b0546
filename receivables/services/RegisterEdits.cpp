/*
 * Changes stored rows of YF_Money_CR for the windows, computing from the values in the database
 * rather than from those on screen. Edits of one row run inside onStoredRow, replacements over
 * many rows inside replaceAll; both open the transaction, turn what is thrown into messages, and
 * read the rows back once the transaction has ended. The helpers between them work out column
 * lists and report a bad number by throwing Refusal, so they must be called from within one of
 * these two. Account totals move either by UpdateRegisterRow along with the row, or by a
 * recomputation that has to follow the row's own update.
 */
#include "RegisterEdits.h"

#include "database/register_kinds.h"

#include "data/query.h"
#include "text/text.h"

#include <set>

namespace regedit {

using data::Value;
using text::trim;

namespace {

// A refusal of the system's own, for a value or a state the service checks.
struct Refusal {
    // Reaches the user as it stands. The type is not a std::exception, so the catch clauses tell
    // it from a failure, which is shown with the error's text as detail; outside the two runners
    // nothing would catch it.
    std::string text;
};

// Matched with exact case, unlike column(). The key and the account link (YFID, CRID, CRType,
// CRFlag) are absent, so a cell edit cannot move a row to another account; PickReceiptOrder does
// that with a statement of its own.
const std::set<std::string, std::less<>>& writableColumns()
{
    static const std::set<std::string, std::less<>> names = {
        "CRTime", "YFCode", "YFName", "BZType", "HuiLv", "Money", "BBMoney", "KPMoney", "KPNO", "Qty", "Price", "PS",
        "QtyUnit", "PayMent", "ComTaiTou", "Note", "MainId", "YFDefFlag1"};
    return names;
}

// Throws data::Error, not Refusal: a wrong name is a mistake of the calling code, and the user
// sees the general write failure with this text as its detail.
void checkColumns(const ColumnValues& columns)
{
    for (const data::Param& p : columns)
        if (!IsWritableColumn(p.name))
            throw data::Error("Column '" + p.name + "' cannot be written here");
}

// Points into the row, so it is valid only while the row lives. nullptr means that the row has no
// such column, which differs from a column holding NULL.
const Value* column(const StoredRow& row, std::string_view name)
{
    for (const data::Param& p : row)
        if (text::equalsNoCase(p.name, name))
            return &p.value;
    return nullptr;
}

// A stored number; null (or no such column) reads as 0.
double number(const StoredRow& row, std::string_view name)
{
    const Value* v = column(row, name);
    return v && !v->isNull() ? v->asFloat() : 0.0;
}

// A missing column counts as NULL too, in line with number(), which reads both as 0.
bool isNull(const StoredRow& row, std::string_view name)
{
    const Value* v = column(row, name);
    return !v || v->isNull();
}

std::string textOf(const StoredRow& row, std::string_view name)
{
    const Value* v = column(row, name);
    return v ? trim(v->asString()) : std::string();
}

// The number a cell's value stands for, kept to 4 decimals (blank: 0);
// refused unless an amount column holds it.
double storable(double v)
{
    // The range is tested before rounding, so a value that is not finite never reaches round4.
    if (!StorableNumber(v))
        throw Refusal{kBadNumber};
    return data::round4(v);
}

// Null and blank text both give 0. Text is trimmed and converted by Value; a conversion error
// becomes the same refusal as a number out of range, so the user gets one message for both.
double typedNumber(const Value& v)
{
    if (v.isNull())
        return 0;
    if (const std::string* t = v.textIf()) {
        if (trim(*t).empty())
            return 0;
        double d = 0;
        try {
            d = Value(trim(*t)).asFloat();
        } catch (const data::Error&) {
            throw Refusal{kBadNumber};
        }
        return storable(d);
    }
    return storable(v.asFloat());
}

// What an error of the database is shown as: a message of the system's
// (icon None) or the window's own report of a refused write (icon Error).
frame::Message failureMessage(const char* text, frame::MessageIcon icon = frame::MessageIcon::Error)
{
    return {text, "提示", icon};
}

// Reads the stored row and runs the steps on it in one transaction, then
// answers the row as stored afterwards. A blank YFID sends nothing; a row
// no longer stored is refused; a refusal or an error rolls everything back
// and answers the row as it stays.
template <class F>
EditOutcome onStoredRow(data::Connection& c, const std::string& yfid, const frame::Message& failure, F&& steps)
{
    const std::string id = trim(yfid);
    if (id.empty())
        return {};
    EditOutcome out;
    try {
        // Opened before the read, so the row handed to the steps and their writes belong to one
        // transaction. Leaving the block without commit undoes the writes.
        data::Transaction tx(c);
        const std::optional<StoredRow> stored = ReadStoredRow(c, id);
        // Returns at once with no rows, since there is nothing left to show.
        if (!stored)
            return EditOutcome::refusedWith(kRowGone);
        steps(id, *stored);
        tx.commit();
    } catch (const Refusal& r) {
        out = EditOutcome::refusedWith(r.text);
    } catch (const std::exception& e) {
        out = EditOutcome::failed(failure, e);
    }
    // Runs after the transaction has closed, so it shows committed values after success and the
    // old ones after a rollback. After a successful delete it finds nothing and rows stays empty.
    if (std::optional<StoredRow> after = ReadStoredRow(c, id))
        out.rows.push_back(std::move(*after));
    return out;
}

// Every receivable row of the order takes the rate and its local amount;
// the local balances of the order's receivable-side accounts follow.
void propagateRate(data::Connection& c, const std::string& mainId, double rate)
{
    // The second statement reuses p[1], the MainId parameter, so the order of this list matters.
    const data::Params p = {{"HuiLv", Value(rate)},
                            {"MainId", Value(mainId)},
                            {"CRType", Value(database::kReceivableRegister.crType)}};
    // Must come before the balances, which are computed from the BBMoney stored here. With Money
    // 100 and rate 7.1 a row gets BBMoney 710.
    c.execute("update YF_Money_CR set HuiLv=:HuiLv,BBMoney=round(Money*:HuiLv,4) "
              "where MainId=:MainId and CRType=:CRType",
              p);
    c.execute("update YF_Money_KC set KCBBMoney=" + database::AccountBalanceSql("BBMoney", "YF_Money_KC.CRID")
                  + " where CRID in (select CRID from YF_Money_CR where MainId=:MainId and CRFlag=:CRFlag)",
              {p[1], {"CRFlag", Value(database::kReceivableSide)}});
}

// The columns a typed money cell writes: the cell's own number and the
// amounts the rule computes from it and the stored row.
ColumnValues moneyColumns(const StoredRow& row, CellKind kind, const std::string& field, double typed,
                          const AmountPolicy& policy)
{
    // Filled by position: quantity, price, amount, rate, local amount. NULLs enter as 0, which is
    // why a blank rate needs the treatment below.
    LineValues v{number(row, "Qty"), number(row, "Price"), number(row, "Money"), number(row, "HuiLv"),
                 number(row, "BBMoney")};
    if (policy.balance == Balance::Invoiced && isNull(row, "HuiLv"))
        v.huiLv = 1;  // the invoice windows count a blank rate as 1
    if (policy.rateIsOne)
        v.huiLv = 1;
    // Comes after the rate defaults, so a rate typed by the user wins over both of them.
    switch (kind) {
    case CellKind::Quantity: v.qty = typed; break;
    case CellKind::Price: v.price = typed; break;
    case CellKind::Rate: v.huiLv = typed; break;
    case CellKind::Amount: v.money = typed; break;
    case CellKind::LocalAmount: v.bbMoney = typed; break;
    default: break;
    }
    // The rule is run as for a quantity edit whichever cell was typed, because KPMoney comes from
    // quantity, price and rate together: quantity 10, price 2.5 and a blank rate give 25. Money
    // and BBMoney are left out of the list and keep their stored values.
    if (policy.balance == Balance::Invoiced) {
        const double invoiced = storable(ComputeLineAmounts("Qty", v).bbMoney);
        return {{field, Value(typed)}, {"KPMoney", Value(invoiced)}};
    }
    // The field name tells the rule which number was typed and so which ones follow from it.
    const LineAmounts a = ComputeLineAmounts(field, v);
    const Value money(storable(a.money)), local(storable(a.bbMoney));
    // A typed local amount leaves Money alone, and a typed amount brings its local amount along.
    // Quantity, price and rate are written together with both amounts.
    switch (kind) {
    case CellKind::LocalAmount: return {{"BBMoney", local}};
    case CellKind::Amount: return {{"Money", money}, {"BBMoney", local}};
    default: return {{field, Value(typed)}, {"Money", money}, {"BBMoney", local}};
    }
}

// The columns of any other typed cell.
ColumnValues cellColumns(const StoredRow& row, CellKind kind, const std::string& field, const Value& value,
                         const AmountPolicy& policy, Balance& moved)
{
    // Set afresh because the caller starts from the window's policy. Only a typed invoiced amount
    // selects the other total, even in a window whose money cells move the local one.
    moved = Balance::Local;
    switch (kind) {
    case CellKind::Plain:
    case CellKind::PlainText:
    case CellKind::Date: {
        Value v = value;
        if (const std::string* t = v.textIf())
            v = Value(trim(*t));
        // Text of blanks only has been trimmed to empty by now, so it is stored like no entry: ''
        // for PlainText, NULL for Plain and Date.
        if (v.isNull() || (v.textIf() && v.textIf()->empty()))
            v = kind == CellKind::PlainText ? Value(std::string()) : Value();
        return {{field, v}};
    }
    case CellKind::Agency: {
        // A null check box counts as not ticked; the column gets 1 or 0.
        const bool ticked = !value.isNull() && value.asBoolean();
        return {{field, Value(std::int64_t(ticked ? 1 : 0))}};
    }
    case CellKind::Pieces: return {{field, Value(typedNumber(value))}};
    case CellKind::Invoiced: {
        moved = Balance::Invoiced;
        const double amount = typedNumber(value);
        ColumnValues columns;
        const double qty = number(row, "Qty");
        // An amount of 100 on quantity 8 sets price 12.5. Quantity 0 or NULL leaves the price as
        // stored, as there is nothing to divide by; a quotient too large for the column refuses
        // the whole edit.
        if (policy.priceFromInvoiced && qty != 0)
            columns.push_back({"Price", Value(storable(amount / qty))});
        columns.push_back({"KPMoney", Value(amount)});
        return columns;
    }
    // Reached by the fixed and the button kinds, whose values are not typed. Money kinds do not
    // get here, as EditCell sends them to moneyColumns.
    default: throw data::Error("Column '" + field + "' is not typed");
    }
}

// Has to match the cases of moneyColumns: a kind handled there but not listed here would end in
// cellColumns and be thrown out.
bool moneyKind(CellKind k)
{
    return k == CellKind::Amount || k == CellKind::Rate || k == CellKind::LocalAmount || k == CellKind::Quantity
        || k == CellKind::Price;
}

}  // namespace

EditOutcome EditOutcome::refusedWith(std::string text)
{
    EditOutcome out;
    out.refuse(std::move(text));
    return out;
}

EditOutcome EditOutcome::failed(frame::Message message, const std::exception& e)
{
    EditOutcome out;
    out.done = false;
    out.messages.push_back(frame::FailureMessage(std::move(message), e));
    return out;
}

bool IsWritableColumn(const std::string& field) { return writableColumns().count(field) > 0; }

// A customer name of blanks counts as none, so "  " with order "A17" gives "A17". Callers refuse
// an empty result before they open an account.
std::string OrderAccountName(const std::string& customerName, const std::string& orderNo)
{
    const std::string customer = trim(customerName);
    return customer.empty() ? trim(orderNo) : customer;
}

EditOutcome EditCell(data::Connection& c, const std::string& yfid, CellKind kind, const std::string& field,
                     const Value& value, const AmountPolicy& policy, const std::string& userName)
{
    return onStoredRow(c, yfid, failureMessage(kWriteFailed), [&](const std::string& id, const StoredRow& row) {
        if (!IsWritableColumn(field))
            throw data::Error("Column '" + field + "' cannot be written here");
        // For money kinds the policy decides which total moves; cellColumns replaces this for the
        // others.
        Balance moved = policy.balance;
        ColumnValues columns;
        if (moneyKind(kind)) {
            const double typed = typedNumber(value);
            columns = moneyColumns(row, kind, field, typed, policy);
            const std::string mainId = textOf(row, "MainId");
            // The order's receivables take the rate before this row is written. If the row is
            // itself one of them, its stored BBMoney has already changed when UpdateRegisterRow
            // runs, while the columns above still come from the row as first read.
            if (kind == CellKind::Rate && policy.rateToOrder && !mainId.empty())
                propagateRate(c, mainId, typed);
        } else {
            columns = cellColumns(row, kind, field, value, policy, moved);
        }
        data::Query q(&c);
        UpdateRegisterRow(q, id, columns, userName, moved);
    });
}

EditOutcome WriteColumns(data::Connection& c, const std::string& yfid, const ColumnValues& columns,
                         const std::string& userName)
{
    return onStoredRow(c, yfid, failureMessage(kWriteFailed), [&](const std::string& id, const StoredRow&) {
        checkColumns(columns);
        for (const data::Param& p : columns)
            if (p.value.type() == data::FieldType::Number)
                storable(p.value.asFloat());
        data::Query q(&c);
        UpdateRegisterRow(q, id, columns, userName);
    });
}

EditOutcome PickReceiptOrder(data::Connection& c, const std::string& yfid, const OrderChoice& order,
                             const std::string& userName)
{
    // Settled before the transaction starts, so an order with neither name nor number costs no
    // database access.
    const std::string name = OrderAccountName(order.customerName, order.orderNo);
    if (name.empty())
        return EditOutcome::refusedWith("订单号不能为空!");
    const frame::Message failure = failureMessage("增行失败!", frame::MessageIcon::None);
    return onStoredRow(c, yfid, failure, [&](const std::string& id, const StoredRow& row) {
        data::Query q(&c);
        // Taken from the row as first read, because the update below overwrites CRID.
        const std::int64_t oldCrid = std::int64_t(number(row, "CRID"));
        // The account must exist before the update, which stores its number in the row.
        const std::int64_t crid = OpenAccount(q, trim(order.customerNo), name, database::kReceivableSide);
        c.execute("update YF_Money_CR set MainId=:MainId,ComTaiTou=:ComTaiTou,FactoryNo=:FactoryNo,"
                  "FactoryName=:FactoryName,CRID=:CRID,Editer=:Editer,Edittime=getdate() where YFID=:YFID",
                  {{"MainId", Value(trim(order.mainId))},
                   {"ComTaiTou", Value(trim(order.header))},
                   {"FactoryNo", Value(trim(order.customerNo))},
                   {"FactoryName", Value(name)},
                   {"CRID", Value(crid)},
                   {"Editer", Value(trim(userName))},
                   {"YFID", Value(id)}});
        // A row without a rate leaves the order's receivables at theirs. The rate is that of the
        // stored row; the picked order brings none.
        if (!trim(order.mainId).empty() && !isNull(row, "HuiLv"))
            propagateRate(c, trim(order.mainId), data::round4(number(row, "HuiLv")));
        // Both totals are rebuilt after the row has changed its CRID, so the old account no longer
        // counts it and the new one does. When the account stays the same, one pass is enough.
        RecomputeAccount(q, oldCrid);
        if (crid != oldCrid)
            RecomputeAccount(q, crid);
    });
}

EditOutcome DeleteRow(data::Connection& c, const std::string& yfid, Balance balance, bool dropEmptyAccount)
{
    return onStoredRow(c, yfid, failureMessage(kDeleteFailed), [&](const std::string& id, const StoredRow&) {
        data::Query q(&c);
        DeleteRegisterRow(q, id, balance, dropEmptyAccount);
    });
}

EditOutcome SavePayableRow(data::Connection& c, const data::DataSet& row, const std::vector<SavedField>& fields)
{
    const std::string id = trim(row.value("YFID").asString());
    // A blank YFID is refused here, whereas the other edits pass over it in silence: an explicit
    // save must not appear to have worked.
    if (id.empty())
        return EditOutcome::refusedWith("保存失败!");
    const frame::Message failure = failureMessage("保存失败!", frame::MessageIcon::None);
    return onStoredRow(c, id, failure, [&](const std::string&, const StoredRow&) {
        // All fields are checked before the stored row is put into edit, integers as well as
        // decimals.
        for (const SavedField& f : fields) {
            if (!IsWritableColumn(f.field))
                throw data::Error("Column '" + f.field + "' cannot be saved here");
            const Value v = row.value(f.field);
            if (v.type() == data::FieldType::Number || v.type() == data::FieldType::Integer)
                storable(v.asFloat());
        }
        data::Query stored(&c);
        stored.setSql("select * from YF_Money_CR where YFID=:YFID");
        stored.setParam("YFID", Value(id));
        stored.open();
        stored.edit();
        // MainId is saved every time, whether or not the window lists it among its fields.
        stored.setValue("MainId", row.value("MainId"));
        EditOutcome assigned;
        // Thrown rather than returned, so that the transaction is rolled back.
        if (!AssignSavedFields(stored, row, fields, assigned))
            throw data::Error("fields not assigned");
        // Must follow the assignment: it copies the Money just saved, not the earlier one.
        stored.setValue("BBMoney", stored.value("Money"));
        stored.post();
        data::Query q(&c);
        // Needs the posted row, since the balances are rebuilt from the stored rows.
        RecomputeAccountOfRow(q, id);
    });
}

namespace {

// Runs the replacement over the rows in one transaction and answers them
// as stored afterwards.
template <class F>
EditOutcome replaceAll(data::Connection& c, const std::vector<ReplacedRow>& rows, F&& replaceOne)
{
    EditOutcome out;
    try {
        data::Transaction tx(c);
        // Rows with a blank YFID are skipped. One refused value undoes the whole run: if the third
        // of five fails, the first two go back as well.
        for (const ReplacedRow& r : rows)
            if (const std::string id = trim(r.yfid); !id.empty())
                replaceOne(id, r.value);
        tx.commit();
    } catch (const Refusal& r) {
        out = EditOutcome::refusedWith(r.text);
    } catch (const std::exception& e) {
        out = EditOutcome::failed(failureMessage(kWriteFailed), e);
    }
    // Covers the listed rows after success and failure alike, in the order given; those not stored
    // are left out.
    for (const ReplacedRow& r : rows)
        if (std::optional<StoredRow> after = ReadStoredRow(c, r.yfid))
            out.rows.push_back(std::move(*after));
    return out;
}

}  // namespace

EditOutcome ReplaceText(data::Connection& c, const std::string& field, const std::vector<ReplacedRow>& rows)
{
    // The name becomes part of the SQL text, so only these three exact names pass.
    if (field != "Note" && field != "YFName" && field != "ComTaiTou")
        return EditOutcome::failed(failureMessage(kWriteFailed),
                                   data::Error("Column '" + field + "' cannot be replaced"));
    return replaceAll(c, rows, [&](const std::string& id, const Value& value) {
        // A YFID that is no longer stored matches no row and does not stop the others.
        c.execute("update YF_Money_CR set " + field + "=:v where YFID=:YFID",
                  {{"v", Value(trim(value.asString()))}, {"YFID", Value(id)}});
    });
}

EditOutcome ReplacePrice(data::Connection& c, const std::vector<ReplacedRow>& rows)
{
    data::Query q(&c);
    return replaceAll(c, rows, [&](const std::string& id, const Value& value) {
        const std::optional<StoredRow> row = ReadStoredRow(c, id);
        // Leaves only this row's turn; the remaining rows still get their price.
        if (!row)
            return;
        const double price = typedNumber(value);
        // Computed with rate 1, whatever HuiLv the row holds: quantity 12 at price 3.5 gives 42,
        // which is written to both amounts.
        const double amount = storable(ComputeLineAmounts("Price", {number(*row, "Qty"), price, 0, 1, 0}).money);
        c.execute("update YF_Money_CR set Price=:Price,Money=:Money,BBMoney=:Money where YFID=:YFID",
                  {{"Price", Value(price)}, {"Money", Value(amount)}, {"YFID", Value(id)}});
        // Repeated for each row, so when several rows share an account the last pass counts all
        // their new amounts.
        RecomputeAccountOfRow(q, id);
    });
}

// Uses the caller's connection, so within a transaction it sees what that transaction has already
// written; ReplacePrice relies on this when a row is listed twice.
std::optional<StoredRow> ReadStoredRow(data::Connection& c, const std::string& yfid)
{
    const std::string id = trim(yfid);
    if (id.empty())
        return std::nullopt;
    data::Query q(&c);
    q.setSql("select * from YF_Money_CR where YFID=:YFID");
    q.setParam("YFID", Value(id));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    StoredRow out;
    for (int i = 0; i < q.fieldCount(); ++i)
        out.push_back({q.fieldDef(i).name, q.value(i)});
    return out;
}

}  // namespace regedit
