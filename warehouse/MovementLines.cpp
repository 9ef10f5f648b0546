/*
 * Saves and deletes the receipt and issue lines of the three warehouses, all rows of CK_SXPB_CR,
 * and keeps each parcel's stored balance in step. A parcel is the set of rows sharing one FZSPID,
 * which is the number of the receipt that opened it; receipts count +1 and issues -1.
 * SaveMovementLines takes every line of the client data set through saveLine inside one
 * transaction, so a line that stops undoes the whole save. A LineKind constant tells the shared
 * code how an editor differs: numbering, extra columns, balance check and receivables. The order
 * within a line matters, since the balance is read only after the row is posted and the parcel
 * recomputed.
 */
#include "MovementLines.h"

#include "LineChecks.h"
#include "ReceivableLines.h"

#include "frame/RegisterRows.h"
#include "frame/U_RTFun.h"

namespace movement {

namespace {

using data::Value;
using text::trim;

// The prefix goes to the number generator; the message is what a save stops with when no number
// can be drawn.
constexpr Numbering kGreyReceiptNo{"PR", "取坯布入库编号失败!"};
constexpr Numbering kOutsourcedReceiptNo{"WR", "取外加工入库编号失败!"};
constexpr Numbering kAwaitingReceiptNo{"DR", "取待检布入库编号失败!"};
constexpr Numbering kGreyIssueNo{"PC", "取坯布出库编号失败!"};
constexpr Numbering kOutsourcedIssueNo{"WC", "取外加工出库编号失败!"};
constexpr Numbering kAwaitingIssueNo{"", "取待检布出库编号失败!"};  // no prefix
// Both transfer numberings use the same prefix, so a YR number alone does not tell which warehouse
// the receipt is in.
constexpr Numbering kGreyTransferNo{"YR", "取坯布平移入库编号失败!"};
constexpr Numbering kOutsourcedTransferNo{"YR", "取外加工平移入库编号失败!"};

// Fixed columns copied from the line, trimmed.
constexpr const char* kReceiptKeys[] = {"FactoryNo", "FromFactoryNo", "ToFactoryNo", "ORDMainIdRK", "ORDSubIdRK"};
// Unlike a receipt, an issue copies FZSPID from the line, because it names the parcel drawn from
// and not the row itself.
constexpr const char* kIssueKeys[] = {"ORDMainIdRK", "ORDSubIdRK", "ORDMainIdCK", "ORDSubIdCK",
                                      "FZSPID",      "FactoryNo",  "FromFactoryNo", "ToFactoryNo"};

// A save that stops; its message is shown once the transaction is rolled
// back (none: the step has shown its own).
struct SaveStopped {
    std::string message;
};

// Trimming makes a field of blanks count as empty, so a line whose SPID holds only spaces is
// numbered as a new one.
std::string lineText(const data::DataSet& ds, std::string_view field) { return trim(ds.value(field).asString()); }

bool editing(const data::DataSet& ds)
{
    return ds.state() == data::DataSet::State::Edit || ds.state() == data::DataSet::State::Insert;
}

const char* flagOf(Direction d) { return d == Direction::Receipt ? kReceiptFlag : kIssueFlag; }

// True when the stored row of the number is this line's: the same warehouse
// and direction, and for an issue the same parcel. A row of another line
// under the same number is never taken for the line's own.
bool storedRowOfLine(const LineKind& kind, data::Connection& c, const std::string& number, const data::DataSet& line)
{
    // Example: a line numbered PC1 draws on parcel PR7, but the stored PC1 draws on PR9. The
    // result is false, and saveLine inserts the line under a fresh number instead of overwriting
    // the other row.
    data::Query q(&c);
    q.setSql("select CKName, CRFlag, FZSPID from CK_SXPB_CR where SPID=:SPID");
    q.setParam("SPID", Value(number));
    q.open();
    if (q.isEmpty())
        return false;
    bool same = trim(q.value("CKName").asString()) == kind.warehouse
        && trim(q.value("CRFlag").asString()) == flagOf(kind.direction);
    // Receipts need no parcel test, as their parcel is their own number.
    if (kind.direction == Direction::Issue)
        same = same && text::equalsNoCase(trim(q.value("FZSPID").asString()), lineText(line, "FZSPID"));
    return same;
}

// Must run for edits as well as inserts: the keys, the flag and the sign are rewritten from the
// line and the kind on each save.
void writeFixedColumns(const LineKind& kind, data::DataSet& row, const data::DataSet& line, const std::string& number)
{
    row.setValue("SPID", Value(number));
    if (kind.direction == Direction::Receipt) {
        // A receipt opens its own parcel, so its FZSPID equals its SPID. RecomputeParcel relies on
        // this to count the receipt in its own balance.
        row.setValue("FZSPID", Value(number));
        for (const char* key : kReceiptKeys)
            row.setValue(key, Value(lineText(line, key)));
    } else {
        for (const char* key : kIssueKeys)
            row.setValue(key, Value(lineText(line, key)));
    }
    row.setValue("CKName", Value(kind.warehouse));
    row.setValue("CRFlag", Value(flagOf(kind.direction)));
    // The sign that RecomputeParcel multiplies quantities by, and that HasIssueLines looks for.
    row.setValue("CRQtyFlag", Value(kind.direction == Direction::Receipt ? 1 : -1));
}

// Runs last when a row is filled, so a column named here replaces what the tagged controls wrote
// to it.
void writeExtraColumns(const LineKind& kind, data::DataSet& row, const data::DataSet& line, const std::string& number)
{
    for (const ExtraColumn& x : kind.extras) {
        switch (x.rule) {
        case ColumnRule::Text:
            row.setValue(x.column, Value(lineText(line, x.source)));
            break;
        case ColumnRule::Number:
            row.setValue(x.column, Value(data::round4(line.value(x.source).asFloat())));
            break;
        case ColumnRule::TextWhenNotBlank:
            // A blank source leaves the column as it was; on an edit the stored value survives.
            if (const std::string t = lineText(line, x.source); !t.empty())
                row.setValue(x.column, Value(t));
            break;
        }
    }
    // A transfer issue carries its own number in PYID. Its transfer receipts hold the same PYID,
    // which is how deletion finds them.
    if (kind.direction == Direction::Issue && lineText(line, "CRType") == kTransferIssue)
        row.setValue("PYID", Value(number));
}

// Steps of one line; throws SaveStopped or any error to end the save.
void saveLine(const LineSave& s, std::vector<int>& numbered)
{
    const LineKind& kind = s.kind;
    data::Connection& c = QueryConnection(s.cmd);
    data::DataSet& line = s.lines;
    if (std::string refusal = CheckLine(kind, c, line); !refusal.empty())
        throw SaveStopped{refusal};

    // A line that has a number may still need an insert: when no row is stored under it, or when
    // the stored row is another line's. The number is then replaced by a new one.
    std::string number = lineText(line, "SPID");
    const bool insert = number.empty() || !storedRowOfLine(kind, c, number, line);
    if (insert && !NextLineNo(s.cmd, kind.numbering, number))
        throw SaveStopped{kind.numbering.failure};
    // Done whatever the line's present CRType is. The receivable step at the end runs only for the
    // matching type, so a line changed from that type to another does not keep its old rows.
    if (kind.receivableName)
        receivable::DeleteReceivableRows(s.cmd, number, kind.receivableName);

    // The fill order is fixed columns, then tagged controls, then extras, each able to override
    // the one before. A throw inside leaves before the post, so the row is not written.
    WriteLineRow(s.cmd, s.temp, number, insert, s.userName, [&](data::DataSet& row) {
        writeFixedColumns(kind, row, line, number);
        if (s.view && !AssignTaggedColumns(row, *s.view, line, 2, QString::fromUtf8(kTable)))
            throw SaveStopped{kSaveFailed};
        writeExtraColumns(kind, row, line, number);
    });

    // One parcel is enough even on an edit: storedRowOfLine accepts an issue's row only if its
    // parcel is unchanged, so an edit never moves a row between parcels.
    const std::string parcel = kind.direction == Direction::Receipt ? number : lineText(line, "FZSPID");
    RecomputeParcel(s.cmd, parcel);
    if (kind.checkParcel) {
        // Receipts can fail here too. With 60 already issued, cutting a receipt from 100 to 50
        // leaves -10 and stops the save. A parcel without a receipt row gives no balance and is
        // refused as well.
        const std::optional<double> balance = ParcelBalance(s.temp, parcel);
        if (!balance || *balance < 0)
            throw SaveStopped{kind.direction == Direction::Receipt ? kReceiptRefused : kIssueRefused};
    }
    // An optional step of the caller, run while the transaction is open and the new balance is
    // already stored. Returning false undoes the save.
    if (s.afterParcel && !s.afterParcel(SavedLine{number, parcel, insert}))
        throw SaveStopped{};

    line.edit();
    line.setValue("SPID", Value(number));
    line.post();
    // Only numbers given by this attempt are remembered, so clearNumbers leaves lines that were
    // already stored with theirs.
    if (insert)
        numbered.push_back(line.recNo());

    // Comes last so that the line already carries its number when the receivable step runs.
    if (kind.receivableType && s.receivable && lineText(line, "CRType") == kind.receivableType && !s.receivable())
        throw SaveStopped{kSaveFailed};
}

// The transfer receipts paired with an issue.
std::vector<std::string> transferReceiptsOf(data::Connection& c, const std::string& issue)
{
    data::Query q(&c);
    q.setSql("select SPID from CK_SXPB_CR where PYID=:SPID and isnull(CRType,'')='平移入库'");
    q.setParam("SPID", Value(issue));
    q.open();
    std::vector<std::string> out;
    // The list is read out completely, so the caller can run other queries for each receipt.
    for (; !q.eof(); q.next())
        out.push_back(trim(q.value("SPID").asString()));
    return out;
}

// After a rollback: the lines lose the numbers this attempt gave them, so a
// later save draws fresh ones instead of reusing numbers the rollback freed.
void clearNumbers(data::DataSet& lines, const std::vector<int>& numbered, int current)
{
    // A failure may have come between edit and post. Cancelling drops that pending change,
    // including a number not yet in the list.
    if (editing(lines))
        lines.cancel();
    for (int row : numbered) {
        lines.moveTo(row);
        lines.edit();
        lines.setValue("SPID", Value());
        lines.post();
    }
    // Puts the cursor back on the line that stopped the save, if that position still exists.
    if (current >= 0 && current < lines.recordCount())
        lines.moveTo(current);
}

}  // namespace

// ---- value sets and the stock rule

const std::vector<Warehouse>& Warehouses()
{
    // Built on the first call and kept for the whole run, so pointers handed out by FindWarehouse
    // stay valid. The flag after the type lists tells whether a balance below zero counts as
    // stock; the last entry of a row is empty where there is no transfer numbering.
    static const std::vector<Warehouse> all = {
        {kGreyCloth,
         {"采购入库", "加工入库", "生产退回", "期初入库", "销售退回"},
         {"加工出库", "销售出库", "退货出库", "损耗出库", "平移出库", "预计出库"},
         true, kGreyReceiptNo, kGreyIssueNo, kGreyTransferNo},
        {kOutsourced,
         {"加工完成", "生产退回", "成品回修", "上道工序完成", "平移入库"},
         {"加工出库", "平移出库", "回修出库"},
         false, kOutsourcedReceiptNo, kOutsourcedIssueNo, kOutsourcedTransferNo},
        {kAwaitingInspection,
         {"加工完成", "回修完成", "检验退回", "期初入库", "客户退货", "采购入库"},
         {"检验出库", "加工出库", "回修出库", "次布出库"},
         false, kAwaitingReceiptNo, kAwaitingIssueNo, std::nullopt},
    };
    return all;
}

// The name is trimmed before an exact comparison; an unknown name gives null, which callers must
// test.
const Warehouse* FindWarehouse(std::string_view name)
{
    const std::string n = trim(name);
    for (const Warehouse& w : Warehouses())
        if (n == w.name)
            return &w;
    return nullptr;
}

// Rounding comes before the test, so 0.00004 is 0 and not stock. A balance of -5 is stock for grey
// cloth and not for the other two. Issue lines and unknown warehouses are never stock.
bool IsStock(std::string_view warehouse, std::string_view crFlag, double balance)
{
    const Warehouse* w = FindWarehouse(warehouse);
    if (!w || trim(crFlag) != kReceiptFlag)
        return false;
    const double b = data::round4(balance);
    return w->belowZeroIsStock ? b != 0 : b > 0;
}

// The SQL form of the balance test in IsStock, without its receipt test: grey cloth gives "<>0",
// the others ">0". An unknown warehouse also gets ">0", where IsStock answers false.
std::string StockBalanceCondition(std::string_view warehouse, std::string_view balanceColumn)
{
    const Warehouse* w = FindWarehouse(warehouse);
    return std::string(balanceColumn) + (w && w->belowZeroIsStock ? "<>0" : ">0");
}

// ---- parcels

void RecomputeParcel(data::Query& query, const std::string& parcel)
{
    // A query of its own on the same connection works inside the caller's transaction and leaves
    // the caller's open rows alone.
    data::Query q(&QueryConnection(query));
    // The balance is summed afresh from all rows of the parcel, not adjusted by a difference, so
    // repeating the call does no harm. A receipt of 100 with issues of 30 and 20.5 stores 49.5 on
    // the receipt row. Null quantities count as 0.
    q.setSql("update CK_SXPB_CR set "
             "MXKCQty=(select round(isnull(sum(isnull(B.Qty,0)*B.CRQtyFlag),0),4) from CK_SXPB_CR B "
             "where B.FZSPID=:SPID),"
             "MXKCPiQty=(select round(isnull(sum(isnull(B.PiQty,0)*B.CRQtyFlag),0),4) from CK_SXPB_CR B "
             "where B.FZSPID=:SPID) "
             "where SPID=:SPID");
    q.setParam("SPID", Value(trim(parcel)));
    q.execSQL();
}

// Reads the stored figure without summing, so it is current only after RecomputeParcel. No value
// means that no row has this number, which is different from a balance of 0.
std::optional<double> ParcelBalance(data::Query& query, const std::string& parcel)
{
    data::Query q(&QueryConnection(query));
    q.setSql("select MXKCQty from CK_SXPB_CR where SPID=:SPID");
    q.setParam("SPID", Value(trim(parcel)));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return data::round4(q.value("MXKCQty").asFloat());
}

// One row is enough for the answer, so the quantity issued does not matter: an issue of 0 still
// blocks a deletion.
bool HasIssueLines(data::Query& query, const std::string& parcel)
{
    data::Query q(&QueryConnection(query));
    q.setSql("select top 1 SPID from CK_SXPB_CR where FZSPID=:SPID and CRQtyFlag=-1");
    q.setParam("SPID", Value(trim(parcel)));
    q.open();
    return !q.isEmpty();
}

// On success the number is returned through the last parameter. saveLine calls this before
// WriteLineRow, because both work on the same query and the row must stay open there until its
// post.
bool NextLineNo(data::Query& query, const Numbering& numbering, std::string& number)
{
    return GetNextSerialNo(query, number, numbering.prefix, kTable, 3, 1);
}

// ---- the editors

const LineKind kGreyClothReceipt{kGreyCloth,
                                 Direction::Receipt,
                                 kGreyReceiptNo,
                                 false,
                                 {{"CPID", "CPID", ColumnRule::Text},
                                  {"QCOrderNo", "OrderNo", ColumnRule::TextWhenNotBlank}},
                                 receivable::kSaleReturnName,
                                 receivable::kSaleReturnType,
                                 ReceivablesOnDelete::Always};

// The balance is checked, so a receipt cannot be cut below what has been issued. With no
// receivable name or type, neither saving nor deleting touches receivables.
const LineKind kOutsourcedReceipt{kOutsourced,
                                  Direction::Receipt,
                                  kOutsourcedReceiptNo,
                                  true,
                                  {{"QCOrderNo", "OrderNo", ColumnRule::TextWhenNotBlank}},
                                  nullptr,
                                  nullptr,
                                  ReceivablesOnDelete::None};

// Saving clears receivable rows for any type, but deleting does so only when the stored CRType is
// the customer return type.
const LineKind kAwaitingReceipt{kAwaitingInspection,
                                Direction::Receipt,
                                kAwaitingReceiptNo,
                                true,
                                {{"QCOrderNo", "OrderNo", ColumnRule::TextWhenNotBlank}},
                                receivable::kCustomerReturnName,
                                receivable::kCustomerReturnType,
                                ReceivablesOnDelete::WhenReceivableType};

// The balance check is on here although it is off for grey cloth receipts: an issue may not take a
// parcel below 0, while a receipt may be saved with one below 0.
const LineKind kGreyClothIssue{kGreyCloth,
                               Direction::Issue,
                               kGreyIssueNo,
                               true,
                               {{"CPID", "CPID", ColumnRule::Text}, {"xs", "xs", ColumnRule::Number}},
                               receivable::kSaleName,
                               receivable::kSaleType,
                               ReceivablesOnDelete::Always};

// No extra columns; PYID is still set for a transfer issue, as that depends on the direction and
// not on this table.
const LineKind kOutsourcedIssue{kOutsourced, Direction::Issue, kOutsourcedIssueNo, true, {}, nullptr, nullptr,
                                ReceivablesOnDelete::None};

// The quantities are listed as extras so that they are stored rounded to four places, the
// precision RecomputeParcel uses.
const LineKind kAwaitingIssue{kAwaitingInspection,
                              Direction::Issue,
                              kAwaitingIssueNo,
                              true,
                              {{"Xs", "Xs", ColumnRule::Number},
                               {"PiQty", "PiQty", ColumnRule::Number},
                               {"Qty", "Qty", ColumnRule::Number}},
                              nullptr,
                              nullptr,
                              ReceivablesOnDelete::None};

// ---- saving

void WriteLineRow(data::Query& cmd, data::Query& temp, const std::string& number, bool insert,
                  const std::string& userName, const std::function<void(data::DataSet& row)>& fill)
{
    cmd.close();
    cmd.sql().clear();
    cmd.sql().add("select * from CK_SXPB_CR where SPID=:SPID");
    cmd.setParam("SPID", Value(number));
    cmd.open();
    if (insert) {
        // Stops an insert from adding a second row under a number that was stored after it was
        // drawn.
        if (!cmd.isEmpty())
            throw data::Error("The number " + number + " is taken");
        cmd.append();
    } else {
        // The row was there when the line was checked but may have been deleted since; failing
        // here avoids posting to nothing.
        if (cmd.isEmpty())
            throw data::Error("The row " + number + " is gone");
        cmd.edit();
    }
    // The row is open in cmd during the call, so the callback must not run another statement
    // through cmd.
    fill(cmd);
    if (insert) {
        cmd.setValue("Filler", Value(trim(userName)));
    } else {
        cmd.setValue("Editer", Value(trim(userName)));
        // The server's time is fetched through the second query because cmd is holding the row
        // being edited.
        cmd.setValue("EditTime", Value(RequireServerDate(temp)));
    }
    cmd.post();
}

bool SaveMovementLines(const LineSave& s)
{
    std::vector<int> numbered;
    std::string message;
    // Bound views would otherwise follow the cursor through every line during the save.
    s.lines.disableControls();
    try {
        // One transaction spans all lines: if the third of five is refused, the first two are
        // rolled back too. It lives inside the try block, so the rollback is over before a handler
        // runs.
        data::Transaction tx(QueryConnection(s.cmd));
        s.lines.first();
        while (!s.lines.eof()) {
            saveLine(s, numbered);
            s.lines.next();
        }
        tx.commit();
        s.lines.enableControls();
        return true;
    } catch (const SaveStopped& stop) {
        message = stop.message;
    } catch (const std::exception& e) {
        message = FailureText(kSaveFailed, e);
    }
    try {
        // The current position is read before clearNumbers cancels or moves anything. An error in
        // here is swallowed so that the controls are still enabled and the first failure is the
        // one shown.
        clearNumbers(s.lines, numbered, s.lines.recNo());
    } catch (const std::exception&) {
    }
    s.lines.enableControls();
    ShowTip(message);
    return false;
}

// ---- deleting

DeleteResult DeleteMovementLine(const LineKind& kind, data::Query& cmd, const std::string& number)
{
    const std::string spid = trim(number);
    // A line that was never stored has nothing to remove in the database, so the caller may drop
    // it at once.
    if (spid.empty())
        return DeleteResult::Deleted;
    // Kept outside the try block because the result depends on it after the rollback: Refused when
    // issues exist, Failed for any other stop.
    bool refused = false;
    try {
        data::Connection& c = QueryConnection(cmd);
        data::Transaction tx(c);
        if (std::string refusal = CheckDeletedRow(kind, c, spid); !refusal.empty())
            throw SaveStopped{refusal};
        data::Query row(&c);
        row.setSql("select CRType, FZSPID from CK_SXPB_CR where SPID=:SPID");
        row.setParam("SPID", Value(spid));
        row.open();
        // Type and parcel are read now because both are needed after the row has been deleted.
        const std::string crType = row.isEmpty() ? std::string() : trim(row.value("CRType").asString());
        const std::string parcel = row.isEmpty() ? std::string() : trim(row.value("FZSPID").asString());

        if (kind.direction == Direction::Receipt) {
            refused = HasIssueLines(cmd, spid);
        } else {
            // Deleting a transfer issue takes its receipts along, so none of those may have been
            // issued from.
            for (const std::string& receipt : transferReceiptsOf(c, spid))
                refused = refused || HasIssueLines(cmd, receipt);
        }
        if (refused)
            throw SaveStopped{kHasIssues};

        data::Query del(&c);
        del.setSql("delete from CK_SXPB_CR where SPID=:SPID");
        del.setParam("SPID", Value(spid));
        del.execSQL();
        if (kind.direction == Direction::Issue) {
            // Must follow the delete, so that the sum no longer counts the issue and its quantity
            // returns to the parcel.
            if (!parcel.empty())
                RecomputeParcel(cmd, parcel);
            del.setSql("delete from CK_SXPB_CR where PYID=:SPID and isnull(CRType,'')='平移入库'");
            del.execSQL();
        }
        // Uses the type stored in the database, not the one shown in the editor, which may have
        // been changed without saving.
        const bool rows = kind.receivablesOnDelete == ReceivablesOnDelete::Always
            || (kind.receivablesOnDelete == ReceivablesOnDelete::WhenReceivableType && kind.receivableType
                && crType == kind.receivableType);
        if (rows)
            receivable::DeleteReceivableRows(cmd, spid, std::string());
        tx.commit();
        return DeleteResult::Deleted;
    } catch (const SaveStopped& stop) {
        ShowTip(stop.message);
    } catch (const std::exception& e) {
        ShowTip(FailureText(kDeleteFailed, e));
    }
    return refused ? DeleteResult::Refused : DeleteResult::Failed;
}

}  // namespace movement
