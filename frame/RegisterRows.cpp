/*
 * Stores, changes and deletes rows of the register YF_Money_CR and keeps the account balances in
 * YF_Money_KC in step with them. InsertRecord draws a number, finds or opens the account by name
 * and stores the row in one transaction. Later edits and deletes read the stored amount first,
 * write the row, then add the signed difference to the account, all within one TransactionScope.
 * The Recompute functions instead overwrite balances with values the database works out. Amounts
 * are rounded to four decimals before they are compared or added.
 */
#include "RegisterRows.h"

#include "RTFunData.h"

#include "data/decimal.h"

#include <cctype>
#include <cmath>

using data::Value;
using text::trim;

namespace {

// Joins the connection's open transaction, or runs one of its own.
class TransactionScope {
public:
    // Ownership is settled once, here: if a transaction is already open, neither commit nor the
    // destructor ends it, and its opener decides over the whole work.
    explicit TransactionScope(data::Connection& c) : c_(c), own_(!c.inTransaction())
    {
        if (own_)
            c_.beginTrans();
    }
    ~TransactionScope()
    {
        if (own_ && !done_ && c_.inTransaction()) {
            // An exception leaving a destructor would end the program, and this one may run while
            // another exception is already on its way, so a failed rollback is swallowed.
            try {
                c_.rollbackTrans();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        if (own_)
            c_.commitTrans();
        // Set only after commitTrans returns. If that throws, the destructor still attempts a
        // rollback when the transaction is open.
        done_ = true;
    }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

private:
    data::Connection& c_;
    bool own_;
    bool done_ = false;
};

// balanceColumn names the account's column and amountColumn the register's. They must stay paired:
// a change of BBMoney belongs in KCBBMoney, one of KPMoney in KCKPMoney.
const char* balanceColumn(Balance b) { return b == Balance::Local ? "KCBBMoney" : "KCKPMoney"; }
const char* amountColumn(Balance b) { return b == Balance::Local ? "BBMoney" : "KPMoney"; }

// Column names become part of the SQL text, where parameters cannot stand in for them, so only
// letters, digits and underscores pass. The cast matters because isalnum is undefined for negative
// char values.
bool isIdentifier(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// What an edit or delete needs of the stored row, read inside its transaction.
struct StoredRow {
    std::int64_t crid = 0;
    int qtyFlag = 0;
    double amount = 0;
};

// Gives nullopt when no row has this number; callers then leave the balance alone.
std::optional<StoredRow> readStoredRow(data::Connection& c, const std::string& yfid, Balance balance)
{
    data::Query q(&c);
    q.setSql(std::string("select CRID, QtyFlag, ") + amountColumn(balance) + " as Amount from YF_Money_CR where YFID=:YFID");
    q.setParam("YFID", Value(yfid));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return StoredRow{q.value("CRID").asInteger(), int(q.value("QtyFlag").asInteger()),
                     data::round4(q.value("Amount").asFloat())};
}

}  // namespace

text::DateTime RequireServerDate(data::Query& query, frame::Outcome& outcome)
{
    const text::DateTime day = GetServerDate(query, outcome);
    // GetServerDate reports failure through this day and a message, not by throwing. Turning it
    // into an exception makes the caller's transaction roll back, and the message is already in
    // the outcome.
    if (day == text::DateTime::fromParts(1899, 12, 30))
        throw data::Error("The server's date could not be read");
    return day;
}

bool NewRegisterNo(data::Query& query, const RegisterKind& kind, std::string& yfid, frame::Outcome& outcome)
{
    return GetNextSerialNo(query, yfid, kind.number(), outcome);
}

std::int64_t OpenAccount(data::Query& query, const std::optional<std::string>& factoryNo,
                         const std::string& factoryName, const std::string& side)
{
    data::Connection& c = QueryConnection(query);
    const std::string name = trim(factoryName);
    // Used before the insert and again after a lost race. With several accounts of one name the
    // lowest CRID wins. A found account is returned as it is; its number and side are not updated.
    auto existing = [&]() -> std::optional<std::int64_t> {
        data::Query q(&c);
        q.setSql("select CRID from YF_Money_KC where FactoryName=:FactoryName order by CRID");
        q.setParam("FactoryName", Value(name));
        q.open();
        if (q.isEmpty())
            return std::nullopt;
        return q.value("CRID").asInteger();
    };
    if (auto crid = existing())
        return *crid;

    data::Query counter(&c);
    // The increment comes before the select, so the value read is the new one: a stored 41 becomes
    // 42 and 42 is used.
    counter.sql() << "Update YF_Money_CRID set CRID=CRID+1"
                  << "select * from YF_Money_CRID ";
    counter.open();
    if (counter.isEmpty())
        throw data::Error("YF_Money_CRID holds no row");
    const std::int64_t crid = counter.value("CRID").asInteger();

    // The unique index on the name decides a race: the loser inserts nothing
    // and takes the winner's account.
    data::Params params = {{"CRID", Value(crid)}, {"FactoryName", Value(name)}, {"ZdyStr1", Value(side)}};
    std::string columns = "CRID,FactoryName,ZdyStr1";
    std::string values = ":CRID,:FactoryName,:ZdyStr1";
    // Without a number the column is left out of the insert altogether. InsertRecord passes a
    // plain string, so there the column is written even when the text is blank.
    if (factoryNo) {
        columns += ",FactoryNo";
        values += ",:FactoryNo";
        params.push_back({"FactoryNo", Value(trim(*factoryNo))});
    }
    if (c.executeNative("insert into YF_Money_KC (" + columns + ") values (" + values + ") on conflict do nothing",
                        params) == 1)
        return crid;
    if (auto crid2 = existing())
        return *crid2;
    throw data::Error("The account of '" + name + "' could not be opened");
}

frame::Outcome InsertRecord(data::Query& cmd, data::Query& temp, data::DataSet& row, const RegisterKind& kind,
                  const std::string& factoryNo, const std::string& factoryName, const std::string& userName)
{
    // Tells the handler which step failed, and so which closing message to add.
    bool numbered = false;
    frame::Outcome outcome;
    try {
        data::Transaction tx(QueryConnection(cmd));
        std::string yfid;
        numbered = NewRegisterNo(cmd, kind, yfid, outcome);
        if (!numbered)
            throw data::Error("no number");
        // Opened inside the same transaction as the register row, so a failure further down also
        // undoes a newly created account.
        const std::int64_t crid = OpenAccount(cmd, factoryNo, factoryName, kind.side);
        const text::DateTime today = RequireServerDate(temp, outcome);
        QueryConnection(cmd).execute(
            "insert into YF_Money_CR (YFID,CRID,Filler,CRType,CRFlag,QtyFlag,FactoryNo,FactoryName,CRTime) "
            "values (:YFID,:CRID,:Filler,:CRType,:CRFlag,:QtyFlag,:FactoryNo,:FactoryName,:CRTime)",
            {{"YFID", Value(yfid)},
             {"CRID", Value(crid)},
             {"Filler", Value(trim(userName))},
             {"CRType", Value(kind.crType)},
             {"CRFlag", Value(kind.side)},
             {"QtyFlag", Value(kind.qtyFlag)},
             {"FactoryNo", Value(trim(factoryNo))},
             {"FactoryName", Value(trim(factoryName))},
             {"CRTime", Value(today)}});
        // The list row takes the new keys before the commit; should the commit fail, the handler
        // below removes it again.
        row.edit();
        row.setValue("YFID", Value(yfid));
        row.setValue("CRID", Value(crid));
        row.post();
        tx.commit();
        return {};
    } catch (const std::exception&) {
        // The transaction is rolled back; the row it would have stored leaves
        // the list, where no later edit could reach it.
        if (row.state() == data::DataSet::State::Edit || row.state() == data::DataSet::State::Insert)
            row.cancel();
        if (!row.isEmpty())
            row.remove();
        // Comes after any message a helper has already left. A failed date read thus gives two
        // messages, first the one about the date, then this one.
        outcome.refuse(numbered ? "增行失败!" : "取最大号失败！");
        return outcome;
    }
}

LineAmounts ComputeLineAmounts(std::string_view editedColumn, const LineValues& v)
{
    const std::string column = trim(editedColumn);
    const double qty = data::round4(v.qty), price = data::round4(v.price), rate = data::round4(v.huiLv);
    LineAmounts r{data::round4(v.money), data::round4(v.bbMoney)};
    if (text::equalsNoCase(column, "Money") || text::equalsNoCase(column, "HuiLv")) {
        // The edited column decides what is derived. A new Money or HuiLv keeps Money and
        // recalculates only BBMoney: 7.5 at rate 7 gives 52.5.
        r.bbMoney = data::round4(rate * r.money);
    } else if (text::equalsNoCase(column, "Qty") || text::equalsNoCase(column, "Price")) {
        r.money = data::round4(price * qty);
        // Multiplies the unrounded product, not r.money. With price and quantity 0.3333 and rate 7
        // this gives 0.7776, while the rounded money of 0.1111 would give 0.7777.
        r.bbMoney = data::round4(rate * price * qty);
    }
    return r;
}

bool StorableNumber(double v)
{
    // 18 digits in all with 4 after the point leave 14 before it.
    return data::fitDecimal(v, data::DecimalType{18, 4}).has_value();
}

void AdjustAccountBalance(data::Query& query, std::int64_t crid, int qtyFlag, double oldAmount, double newAmount,
                          Balance balance)
{
    // The flag gives the direction: with -1, lowering an amount from 100 to 80 yields a delta of
    // 20 and raises the balance. A delete passes 0 as the new amount, which takes the whole old
    // one out.
    const double delta = data::round4(qtyFlag * (data::round4(newAmount) - data::round4(oldAmount)));
    const std::string column = balanceColumn(balance);
    // The database adds the delta to its current value, so no balance read earlier is written
    // back. A null balance counts as 0.
    QueryConnection(query).execute("update YF_Money_KC set " + column + "=round(isnull(" + column
                                       + ",0)+:Delta,4) where CRID=:CRID",
                                   {{"Delta", Value(delta)}, {"CRID", Value(crid)}});
}

void UpdateRegisterRow(data::Query& query, const std::string& yfid, const ColumnValues& columns,
                       const std::string& userName, Balance balance)
{
    data::Connection& c = QueryConnection(query);
    data::Params params = {{"YFID", Value(trim(yfid))}, {"Editer", Value(trim(userName))}};
    std::string sets;
    std::optional<double> newAmount;
    for (size_t i = 0; i < columns.size(); ++i) {
        const data::Param& col = columns[i];
        // All names are checked before the transaction starts, so a bad one throws with nothing
        // written.
        if (!isIdentifier(col.name))
            throw data::Error("Invalid column name '" + col.name + "'");
        Value v = col.value;
        if (v.type() == data::FieldType::Number)
            v = Value(data::round4(v.asFloat()));
        // newAmount stays empty unless the amount column of this balance is among the edits; then
        // only the row is updated and the account is not touched.
        if (text::equalsNoCase(col.name, amountColumn(balance)))
            newAmount = data::round4(v.asFloat());
        // Numbered names such as v0 and v1 keep the bound values apart from YFID and Editer,
        // whatever the columns are called.
        const std::string p = "v" + std::to_string(i);
        sets += col.name + "=:" + p + ",";
        params.push_back({p, v});
    }
    // Each column above ends in a comma, so this part closes the list. With no columns given, the
    // row still gets its editor and edit time.
    sets += "Editer=:Editer,Edittime=getdate()";

    TransactionScope tx(c);
    // Must precede the update, which overwrites the old amount that the difference is taken from.
    const std::optional<StoredRow> stored = newAmount ? readStoredRow(c, trim(yfid), balance) : std::nullopt;
    c.execute("update YF_Money_CR set " + sets + " where YFID=:YFID", params);
    if (stored)
        AdjustAccountBalance(query, stored->crid, stored->qtyFlag, stored->amount, *newAmount, balance);
    tx.commit();
}

void RecomputeAccount(data::Query& query, std::int64_t crid)
{
    // Replaces both balances instead of adding a difference, so running it twice does no harm.
    // KCKPMoney is not among them.
    QueryConnection(query).execute("update YF_Money_KC set KCMoney=" + database::AccountBalanceSql("Money", ":CRID")
                                       + ",KCBBMoney=" + database::AccountBalanceSql("BBMoney", ":CRID")
                                       + " where CRID=:CRID",
                                   {{"CRID", Value(crid)}});
}

void RecomputeAccountOfRow(data::Query& query, const std::string& yfid)
{
    // Finds the account through the register row, so the row must still exist; for a deleted row
    // or one without a CRID nothing happens.
    data::Query q(&QueryConnection(query));
    q.setSql("select CRID from YF_Money_CR where YFID=:YFID");
    q.setParam("YFID", Value(trim(yfid)));
    q.open();
    if (!q.isEmpty() && !q.value("CRID").isNull())
        RecomputeAccount(query, q.value("CRID").asInteger());
}

bool DeleteRegisterRow(data::Query& query, const std::string& yfid, Balance balance, bool dropEmptyAccount)
{
    const std::string id = trim(yfid);
    if (id.empty())
        return false;
    data::Connection& c = QueryConnection(query);
    TransactionScope tx(c);
    // The account and amount are needed after the row is gone, so they are read first.
    const std::optional<StoredRow> stored = readStoredRow(c, id, balance);
    c.execute("delete from YF_Money_CR where YFID=:YFID", {{"YFID", Value(id)}});
    if (stored) {
        AdjustAccountBalance(query, stored->crid, stored->qtyFlag, stored->amount, 0, balance);
        // Runs after the register row is deleted, so that row no longer counts as a use of the
        // account. The account goes only if no other row refers to it.
        if (dropEmptyAccount)
            c.execute("delete from YF_Money_KC where CRID=:CRID "
                      "and not exists (select 1 from YF_Money_CR R where R.CRID=:CRID)",
                      {{"CRID", Value(stored->crid)}});
    }
    tx.commit();
    // True means the delete was carried out, even if no row had this number; false is returned
    // only for a blank one.
    return true;
}
