/*
 * Saves and deletes receipt and issue rows of CK_SXPB_CR and keeps the stored parcel balances in
 * step with them. A save walks the line data set in one transaction: a line is checked, numbered
 * if new, written through the command query, and its parcel recomputed before the caller's
 * transfer and receivable steps run. A delete reads the stored row first, because later steps need
 * its parcel, type and pair after it is gone. Refusals inside either transaction are thrown as
 * SaveStopped, so the transaction object is destroyed before the outcome is built. Differences
 * between warehouses sit in the LineKind constants.
 */
#include "MovementLines.h"

#include "LineChecks.h"
#include "ReceivableLines.h"

#include "database/parcels.h"
#include "frame/RegisterRows.h"

#include <algorithm>

namespace movement {

namespace {

using data::Value;
using text::trim;

// Fixed columns copied from the line, trimmed.
constexpr const char* kReceiptKeys[] = {"FactoryNo", "FromFactoryNo", "ToFactoryNo", "ORDMainIdRK", "ORDSubIdRK"};
// FZSPID is in this list and not in the receipt list: an issue names the parcel it draws on, while
// writeFixedColumns gives a receipt its own number as parcel.
constexpr const char* kIssueKeys[] = {"ORDMainIdRK", "ORDSubIdRK", "ORDMainIdCK", "ORDSubIdCK",
                                      "FZSPID",      "FactoryNo",  "FromFactoryNo", "ToFactoryNo"};

// A save that stops; its message follows those the step put into the
// outcome.
struct SaveStopped {
    // Left empty when the failing step has already put its own text into the outcome. The struct
    // does not derive from std::exception, so it needs its own catch clause.
    std::string message;
};


bool editing(const data::DataSet& ds)
{
    return ds.state() == data::DataSet::State::Edit || ds.state() == data::DataSet::State::Insert;
}

const char* flagOf(Direction d) { return d == Direction::Receipt ? kReceiptFlag : kIssueFlag; }
// CRQtyFlag, the sign by which a line moves its parcel.
int qtyFlagOf(Direction d) { return d == Direction::Receipt ? 1 : -1; }

// True when the stored row of the number is this line's: the same warehouse
// and direction, and for an issue the same parcel. A row of another line
// under the same number is never taken for the line's own.
bool storedRowOfLine(const LineKind& kind, data::Connection& c, const std::string& number, const data::DataSet& line)
{
    // Runs on a query of its own, so the command query stays free for the numbering and the write
    // that follow.
    data::Query q(&c);
    q.setSql("select CKName, CRFlag, FZSPID from CK_SXPB_CR where SPID=:SPID");
    q.setParam("SPID", Value(number));
    q.open();
    if (q.isEmpty())
        return false;
    bool same = trim(q.value("CKName").asString()) == kind.warehouse()
        && trim(q.value("CRFlag").asString()) == flagOf(kind.direction);
    // Because the parcel must match too, an issue line whose FZSPID was changed counts as new. An
    // update therefore cannot move a row to another parcel, and saveLine needs to recompute only
    // one parcel. Letter case in the parcel number makes no difference.
    if (kind.direction == Direction::Issue)
        same = same && text::equalsNoCase(trim(q.value("FZSPID").asString()), line.trimmedText("FZSPID"));
    return same;
}

void writeFixedColumns(const LineKind& kind, data::DataSet& row, const data::DataSet& line, const std::string& number)
{
    row.setValue("SPID", Value(number));
    if (kind.direction == Direction::Receipt) {
        // A receipt is its own parcel: FZSPID equals SPID. Queries for the issues of a parcel must
        // therefore also test the direction, or they would find the receipt itself.
        row.setValue("FZSPID", Value(number));
        for (const char* key : kReceiptKeys)
            row.setValue(key, Value(line.trimmedText(key)));
    } else {
        for (const char* key : kIssueKeys)
            row.setValue(key, Value(line.trimmedText(key)));
    }
    row.setValue("CKName", Value(kind.warehouse()));
    row.setValue("CRFlag", Value(flagOf(kind.direction)));
    row.setValue("CRQtyFlag", Value(qtyFlagOf(kind.direction)));
}

void writeExtraColumns(const LineKind& kind, data::DataSet& row, const data::DataSet& line, const std::string& number)
{
    // Runs after the saved fields are assigned, so where both name the same column the value
    // written here stands.
    for (const ExtraColumn& x : kind.extras) {
        switch (x.rule) {
        case ColumnRule::Text:
            row.setValue(x.column, Value(line.trimmedText(x.source)));
            break;
        case ColumnRule::Number:
            row.setValue(x.column, Value(data::round4(line.value(x.source).asFloat())));
            break;
        case ColumnRule::TextWhenNotBlank:
            // A blank source leaves the column untouched, so an edited row keeps the value it had;
            // the Text rule would overwrite it with an empty text.
            if (const std::string t = line.trimmedText(x.source); !t.empty())
                row.setValue(x.column, Value(t));
            break;
        }
    }
    // A transfer issue carries its own number as PYID, the same value its paired receipts carry.
    // Lookups by PYID therefore match both sides and tell them apart by CRType.
    if (kind.direction == Direction::Issue && line.trimmedText("CRType") == kTransferIssue)
        row.setValue("PYID", Value(number));
}

// Steps of one line; throws SaveStopped or any error to end the save.
void saveLine(const LineSave& s, std::vector<int>& numbered, frame::Outcome& out)
{
    const LineKind& kind = s.kind;
    data::Connection& c = QueryConnection(s.cmd);
    data::DataSet& line = s.lines;
    // The check comes before a number is drawn or a row is touched, so a refused line costs
    // nothing but the rollback of the lines before it.
    if (std::string refusal = CheckLine(kind, c, line); !refusal.empty())
        throw SaveStopped{refusal};

    std::string number = line.trimmedText("SPID");
    // A line that has a number can still be an insert: when no stored row of that number is its
    // own, NextLineNo replaces the number and the other row stays as it is.
    const bool insert = number.empty() || !storedRowOfLine(kind, c, number, line);
    if (insert && !NextLineNo(s.cmd, kind.numbering(), number, out))
        throw SaveStopped{};
    // Removed before the rewrite and whatever the line's present CRType, so a line changed from a
    // sale to another type does not keep its old automatic row. The writers also skip or reuse a
    // row they find, so without this step old quantities would stay.
    if (kind.receivableName)
        receivable::DeleteReceivableRows(s.cmd, number, kind.receivableName);

    // The lambda runs while the command query holds the open row in edit or append state; it must
    // not use that query for anything else. A SaveStopped thrown in it leaves through WriteLineRow
    // before the post.
    WriteLineRow(s.cmd, s.temp, number, insert, s.userName, out, [&](data::DataSet& row) {
        writeFixedColumns(kind, row, line, number);
        if (!AssignSavedFields(row, line, s.saved, out))
            throw SaveStopped{kSaveFailed};
        writeExtraColumns(kind, row, line, number);
    });

    const std::string parcel = kind.direction == Direction::Receipt ? number : line.trimmedText("FZSPID");
    // Has to follow the post, since the balance is computed from the stored rows, this one
    // included.
    RecomputeParcel(s.cmd, parcel);
    if (kind.checkParcel) {
        // A missing parcel row is refused like a negative balance. With 100 received and 120
        // issued the balance is -20 and the save stops; a remainder of -0.00004 is rounded to 0 by
        // ParcelBalance and passes.
        const std::optional<double> balance = ParcelBalance(s.temp, parcel);
        if (!balance || *balance < 0)
            throw SaveStopped{kind.direction == Direction::Receipt ? kReceiptRefused : kIssueRefused};
    }
    if (s.afterParcel) {
        frame::Outcome step = s.afterParcel(SavedLine{number, parcel, insert});
        // Messages are copied before the result is tested, so a step that succeeds with a remark
        // still gets it to the clerk. On refusal SaveStopped stays empty, as the text is already
        // in the outcome.
        out.messages.insert(out.messages.end(), step.messages.begin(), step.messages.end());
        if (!step)
            throw SaveStopped{};
    }

    // The number must be in the line before the receivable step, which takes no argument and whose
    // writers read SPID from the line.
    line.edit();
    line.setValue("SPID", Value(number));
    line.post();
    // Recorded only after the post, so the list holds just the lines that clearNumbers has to
    // blank. Updated lines keep their numbers after a rollback.
    if (insert)
        numbered.push_back(line.recNo());

    if (kind.receivableType && s.receivable && line.trimmedText("CRType") == kind.receivableType) {
        frame::Outcome step = s.receivable();
        out.messages.insert(out.messages.end(), step.messages.begin(), step.messages.end());
        if (!step)
            throw SaveStopped{kSaveFailed};
    }
}

// After a rollback: the lines lose the numbers this attempt gave them, so a
// later save draws fresh ones instead of reusing numbers the rollback freed.
void clearNumbers(data::DataSet& lines, const std::vector<int>& numbered, int current)
{
    // The save may have stopped between edit and post; the pending change is dropped before the
    // cursor moves to other lines.
    if (editing(lines))
        lines.cancel();
    for (int row : numbered) {
        lines.moveTo(row);
        lines.edit();
        lines.setValue("SPID", Value());
        lines.post();
    }
    // Puts the cursor back on the line where the save stopped. The range test treats record
    // numbers as starting at 0 and skips the move for an empty data set.
    if (current >= 0 && current < lines.recordCount())
        lines.moveTo(current);
}

}  // namespace

// ---- the stock rule

bool IsStock(std::string_view warehouse, std::string_view crFlag, double balance)
{
    const std::optional<Store> store = FindStore(warehouse);
    if (!store || trim(crFlag) != kReceiptFlag)
        return false;
    // Rounding first keeps float remainders out of the stock: 0.00004 becomes 0 and is no stock in
    // either kind of warehouse. A balance of -5 is stock only where belowZeroIsStock is set.
    const double b = data::round4(balance);
    return Info(*store).belowZeroIsStock ? b != 0 : b > 0;
}

std::string StockBalanceCondition(std::string_view warehouse, std::string_view balanceColumn)
{
    // An unknown warehouse gets the plain ">0" condition. The column name goes into the SQL text
    // as it stands, so it must be a column of the caller's statement.
    const std::optional<Store> store = FindStore(warehouse);
    return std::string(balanceColumn) + (store && Info(*store).belowZeroIsStock ? "<>0" : ">0");
}

std::string LinesCondition(data::Query& query, std::string_view warehouse, Direction direction, std::string_view alias)
{
    // The caller's statement must not use :CKName or :CRFlag for other values, and two conditions
    // built on one query share them, so the later call decides both.
    query.setParam("CKName", Value(trim(warehouse)));
    query.setParam("CRFlag", Value(flagOf(direction)));
    const std::string a(alias);
    return a + ".CKName=:CKName and " + a + ".CRFlag=:CRFlag";
}

std::string StockCondition(data::Query& query, std::string_view warehouse, std::string_view alias)
{
    // The balance test alone would not do: the direction condition keeps issue rows out, since
    // stock is counted on receipt rows only.
    return LinesCondition(query, warehouse, Direction::Receipt, alias) + " and "
        + StockBalanceCondition(warehouse, std::string(alias) + ".MXKCQty");
}

// ---- parcels

void RecomputeParcel(data::Query& query, const std::string& parcel)
{
    // A separate query object on the same connection works inside the caller's transaction without
    // closing the rows the caller's query has open.
    data::Query q(&QueryConnection(query));
    q.setSql("update CK_SXPB_CR set " + database::ParcelBalanceAssignments(":SPID") + " where SPID=:SPID");
    q.setParam("SPID", Value(trim(parcel)));
    q.execSQL();
}

// Tells a missing row (nullopt) from a balance of 0, which saveLine needs: the first is refused,
// the second passes.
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

bool HasIssueLines(data::Query& query, const std::string& parcel)
{
    data::Query q(&QueryConnection(query));
    // The CRQtyFlag test leaves out the receipt itself, whose FZSPID is also the parcel number.
    // One row is enough for the answer.
    q.setSql("select top 1 SPID from CK_SXPB_CR where FZSPID=:SPID and CRQtyFlag=:CRQtyFlag");
    q.setParam("SPID", Value(trim(parcel)));
    q.setParam("CRQtyFlag", Value(qtyFlagOf(Direction::Issue)));
    q.open();
    return !q.isEmpty();
}

std::vector<std::string> TransferReceipts(data::Query& query, const std::string& issue)
{
    data::Query q(&QueryConnection(query));
    // The CRType test drops the issue itself, which holds the same PYID.
    q.setSql("select SPID from CK_SXPB_CR where PYID=:SPID and isnull(CRType,'')=:CRType");
    q.setParam("SPID", Value(trim(issue)));
    q.setParam("CRType", Value(kTransferReceipt));
    q.open();
    std::vector<std::string> out;
    for (; !q.eof(); q.next())
        out.push_back(trim(q.value("SPID").asString()));
    return out;
}

bool HasOnwardIssues(data::Query& query, const std::string& issue)
{
    // The numbers are collected in full before the parcels are queried, and the search ends at the
    // first receipt that has an issue.
    const std::vector<std::string> receipts = TransferReceipts(query, issue);
    return std::any_of(receipts.begin(), receipts.end(),
                       [&](const std::string& r) { return HasIssueLines(query, r); });
}

// Does not look for issues drawing on these receipts. Callers ask HasOnwardIssues first, or those
// issues would lose their parcel; DeleteMovementLine does so inside the same transaction.
void DeleteTransferReceipts(data::Query& query, const std::string& issue)
{
    data::Query q(&QueryConnection(query));
    q.setSql("delete from CK_SXPB_CR where PYID=:SPID and isnull(CRType,'')=:CRType");
    q.setParam("SPID", Value(trim(issue)));
    q.setParam("CRType", Value(kTransferReceipt));
    q.execSQL();
}

bool IsInspected(data::Query& query, const std::string& number)
{
    data::Query q(&QueryConnection(query));
    q.setSql("select top 1 APID from WFB_MJJY where isnull(APID,'')=:SPID");
    q.setParam("SPID", Value(trim(number)));
    q.open();
    return !q.isEmpty();
}

bool NextLineNo(data::Query& query, const Numbering& numbering, std::string& number, frame::Outcome& outcome)
{
    if (GetNextSerialNo(query, number, numbering.kind, outcome))
        return true;
    outcome.refuse(numbering.failure);
    return false;
}

// ---- the editors

const LineKind kGreyClothReceipt{Store::GreyCloth,
                                 Direction::Receipt,
                                 false,
                                 {{"CPID", "CPID", ColumnRule::Text},
                                  {"QCOrderNo", "OrderNo", ColumnRule::TextWhenNotBlank}},
                                 receivable::kSaleReturnName,
                                 receivable::kSaleReturnType,
                                 {RowsOnDelete::All}};

// Has no automatic receivable row, and its empty delete rule means no inspection check and no
// register rows removed.
const LineKind kOutsourcedReceipt{Store::Outsourced,
                                  Direction::Receipt,
                                  true,
                                  {{"QCOrderNo", "OrderNo", ColumnRule::TextWhenNotBlank}},
                                  nullptr,
                                  nullptr,
                                  {}};

// A delete removes register rows only if the stored type is the customer return, while a save
// drops the automatic rows of that name for every line.
const LineKind kAwaitingReceipt{Store::AwaitingInspection,
                                Direction::Receipt,
                                true,
                                {{"QCOrderNo", "OrderNo", ColumnRule::TextWhenNotBlank}},
                                receivable::kCustomerReturnName,
                                receivable::kCustomerReturnType,
                                {RowsOnDelete::AllWhenType, receivable::kCustomerReturnType}};

// The save replaces only register rows of the sale name; a delete takes every register row of the
// line, whatever its name.
const LineKind kGreyClothIssue{Store::GreyCloth,
                               Direction::Issue,
                               true,
                               {{"CPID", "CPID", ColumnRule::Text}, {"xs", "xs", ColumnRule::Number}},
                               receivable::kSaleName,
                               receivable::kSaleType,
                               {RowsOnDelete::All}};

const LineKind kOutsourcedIssue{Store::Outsourced, Direction::Issue, true, {}, nullptr, nullptr, {}};

const LineKind kAwaitingIssue{Store::AwaitingInspection,
                              Direction::Issue,
                              true,
                              {{"Xs", "Xs", ColumnRule::Number},
                               {"PiQty", "PiQty", ColumnRule::Number},
                               {"Qty", "Qty", ColumnRule::Number}},
                              nullptr,
                              nullptr,
                              {}};

// ---- saving

void WriteLineRow(data::Query& cmd, data::Query& temp, const std::string& number, bool insert,
                  const std::string& userName, frame::Outcome& outcome,
                  const std::function<void(data::DataSet& row)>& fill)
{
    cmd.close();
    cmd.sql().clear();
    cmd.sql().add("select * from CK_SXPB_CR where SPID=:SPID");
    cmd.setParam("SPID", Value(number));
    cmd.open();
    if (insert) {
        // Catches a number that was handed out but already exists, rather than editing a row that
        // belongs to another line.
        if (!cmd.isEmpty())
            throw data::Error("The number " + number + " is taken");
        cmd.append();
    } else {
        // The row can have been deleted since it was read; the exception ends the save instead of
        // bringing the row back as a new one.
        if (cmd.isEmpty())
            throw data::Error("The row " + number + " is gone");
        cmd.edit();
    }
    fill(cmd);
    if (insert) {
        cmd.setValue("Filler", Value(trim(userName)));
    } else {
        cmd.setValue("Editer", Value(trim(userName)));
        // The date is fetched through the temp query, because the command query still holds the
        // row in edit state. Filler stays as the insert wrote it.
        cmd.setValue("EditTime", Value(RequireServerDate(temp, outcome)));
    }
    cmd.post();
}

frame::Outcome SaveMovementLines(const LineSave& s)
{
    // Declared outside the try block, like the outcome, so the failure path can still read which
    // lines were numbered after the transaction object is gone.
    std::vector<int> numbered;
    frame::Outcome out;
    s.lines.disableControls();
    try {
        data::Transaction tx(QueryConnection(s.cmd));
        s.lines.first();
        while (!s.lines.eof()) {
            saveLine(s, numbered, out);
            s.lines.next();
        }
        // Reached only when all lines went through; an empty data set also arrives here and counts
        // as success.
        tx.commit();
        s.lines.enableControls();
        return out;
    } catch (const SaveStopped& stop) {
        out.refuse(stop.message);
    } catch (const std::exception& e) {
        out.refuse(FailureText(kSaveFailed, e));
    }
    // Taken before clearNumbers moves the cursor, so the outcome names the line that stopped the
    // save.
    out.line = s.lines.recNo();
    // An error while clearing is dropped, so the caller still gets the messages of the save itself
    // and the controls are enabled again.
    try {
        clearNumbers(s.lines, numbered, out.line);
    } catch (const std::exception&) {
    }
    s.lines.enableControls();
    return out;
}

// ---- deleting

namespace {

// The stored line's values that a delete reads.
struct StoredLine {
    std::string crType;
    std::string parcel;  // FZSPID
    std::string pyid;
};

StoredLine storedLine(data::Query& query, const std::string& spid)
{
    data::Query row(&QueryConnection(query));
    row.setSql("select CRType, FZSPID, PYID from CK_SXPB_CR where SPID=:SPID");
    row.setParam("SPID", Value(spid));
    row.open();
    // A missing row yields three empty texts, which the later steps read as no transfer type, no
    // parcel to recompute and no pair.
    if (row.isEmpty())
        return {};
    return {trim(row.value("CRType").asString()), trim(row.value("FZSPID").asString()),
            trim(row.value("PYID").asString())};
}

bool hasPair(const DeleteRule& rule, const StoredLine& line)
{
    // With OfNumber any issue may have paired receipts, so its type is not asked; the other rule
    // needs the stored type of a transfer issue.
    return rule.pair == PairOnDelete::OfNumber || line.crType == kTransferIssue;
}

std::optional<std::string> refusal(Direction direction, const DeleteRule& rule, data::Query& query,
                                   const std::string& spid, const StoredLine& line)
{
    // Inspection is tested first, so an inspected line that also has issues reports the
    // inspection.
    if (rule.inspectionCheck && IsInspected(query, spid))
        return kInspected;
    const bool drawnOn = direction == Direction::Receipt
        ? HasIssueLines(query, spid)
        : hasPair(rule, line) && HasOnwardIssues(query, spid);
    if (drawnOn)
        return kHasIssues;
    return std::nullopt;
}

void deletePair(const DeleteRule& rule, data::Query& query, const std::string& spid, const StoredLine& line)
{
    if (rule.pair == PairOnDelete::OfNumber) {
        DeleteTransferReceipts(query, spid);
    } else if (line.crType == kTransferIssue && !line.pyid.empty()) {
        // The blank test above matters: an empty PYID would match rows that have no pair but store
        // an empty text. The issue's own row, which carries this PYID too, is already deleted by
        // now.
        data::Query del(&QueryConnection(query));
        del.setSql("delete from CK_SXPB_CR where PYID=:PYID");
        del.setParam("PYID", Value(line.pyid));
        del.execSQL();
    }
}

void deleteRegisterRows(const DeleteRule& rule, data::Query& query, const std::string& spid,
                        const StoredLine& line)
{
    switch (rule.rows) {
    case RowsOnDelete::None:
        break;
    case RowsOnDelete::All:
        // The empty name means register rows of any YFName, unlike the save, which passes the
        // kind's own name.
        receivable::DeleteReceivableRows(query, spid, std::string());
        break;
    case RowsOnDelete::AllWhenType:
        if (rule.type && line.crType == rule.type)
            receivable::DeleteReceivableRows(query, spid, std::string());
        break;
    }
}

}  // namespace

std::optional<std::string> DeleteRefusal(Direction direction, const DeleteRule& rule, data::Query& query,
                                         const std::string& number)
{
    const std::string spid = trim(number);
    // Only reads, and does not compare warehouse or direction with the stored row;
    // DeleteMovementLine does that itself.
    return refusal(direction, rule, query, spid, storedLine(query, spid));
}

frame::Outcome DeleteMovementLine(Store store, Direction direction, const DeleteRule& rule,
                                  data::Query& cmd, const std::string& number)
{
    const std::string spid = trim(number);
    if (spid.empty())
        return {};
    try {
        data::Transaction tx(QueryConnection(cmd));
        if (std::string refused = CheckDeletedRow(store, direction, QueryConnection(cmd), spid); !refused.empty())
            throw SaveStopped{refused};
        // Read before the delete statement, since parcel, type and PYID cannot be looked up
        // afterwards.
        const StoredLine line = storedLine(cmd, spid);
        if (std::optional<std::string> refused = refusal(direction, rule, cmd, spid, line))
            throw SaveStopped{*refused};

        data::Query del(&QueryConnection(cmd));
        del.setSql("delete from CK_SXPB_CR where SPID=:SPID");
        del.setParam("SPID", Value(spid));
        del.execSQL();
        if (direction == Direction::Issue) {
            // Comes after the delete so the balance no longer counts the line: with 100 received
            // and a deleted issue of 30 as the only one, it returns from 70 to 100. A receipt
            // needs no recompute, as its row was the parcel.
            if (!line.parcel.empty())
                RecomputeParcel(cmd, line.parcel);
            deletePair(rule, cmd, spid, line);
        }
        deleteRegisterRows(rule, cmd, spid, line);
        tx.commit();
        return {};
    } catch (const SaveStopped& stop) {
        return frame::Outcome::refused(stop.message);
    } catch (const std::exception& e) {
        return frame::Outcome().refuse(FailureText(kDeleteFailed, e));
    }
    return frame::Outcome::refused(kDeleteFailed);
}

}  // namespace movement
