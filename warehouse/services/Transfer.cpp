/*
 * Keeps the receipt of a transfer in step with its issue line each time the issue is saved.
 * AfterIssueParcel chooses by the line's type: writePair creates or rewrites the receipt and
 * checks its parcel, while releasePair removes the receipt of a line that is no longer a transfer.
 * Refusals travel back in the Outcome; a state that should not occur throws.
 */
#include "Transfer.h"

#include <algorithm>

namespace transfer {

namespace {

using data::Value;
using movement::LineSave;
using movement::SavedLine;
using text::trim;

constexpr const char* kFactoryCodes[] = {"FactoryNo", "FromFactoryNo", "ToFactoryNo"};


// The issue writes a conversion factor: its receipt carries 0 there.
bool writesFactor(const movement::LineKind& kind)
{
    return std::any_of(kind.extras.begin(), kind.extras.end(),
                       [](const movement::ExtraColumn& x) { return text::equalsNoCase(x.column, "xs"); });
}

void writeReceipt(const LineSave& s, const std::string& issue, const std::string& number, bool insert,
                  frame::Outcome& out)
{
    const data::DataSet& line = s.lines;
    movement::WriteLineRow(s.cmd, s.temp, number, insert, s.userName, out, [&](data::DataSet& row) {
        row.setValue("SPID", Value(number));
        // The issue's destination order line becomes the receipt's own: an issue from order line A
        // to B has B in ORDSubIdCK, and the receipt stores B in ORDSubIdRK.
        row.setValue("ORDMainIdRK", Value(line.trimmedText("ORDMainIdCK")));
        row.setValue("ORDSubIdRK", Value(line.trimmedText("ORDSubIdCK")));
        row.setValue("FZSPID", Value(number));
        for (const char* code : kFactoryCodes)
            row.setValue(code, Value(line.trimmedText(code)));
        row.setValue("CRFlag", Value(movement::kReceiptFlag));
        row.setValue("CRQtyFlag", Value(1));
        if (!AssignSavedFields(row, s.lines, s.saved, out))
            throw data::Error("The transfer receipt's columns could not be set");
        // Set after AssignSavedFields, so the 0 stands whatever that call assigned.
        if (writesFactor(s.kind))
            row.setValue("xs", Value(0));
        row.setValue("CKName", Value(s.kind.warehouse()));
        row.setValue("CRType", Value(movement::kTransferReceipt));
        row.setValue("PYID", Value(issue));
    });
}

// Writes or rewrites the receipt of a transfer line and checks its parcel.
frame::Outcome writePair(const LineSave& s, const SavedLine& issue)
{
    frame::Outcome out;
    const std::optional<Numbering>& numbering = Info(s.kind.store).transfer;
    if (!numbering)
        throw data::Error(std::string("No transfers in the warehouse ") + s.kind.warehouse());

    // An existing receipt is rewritten under its number; a new number is drawn only when there is
    // none, so saving again does not add a second receipt.
    const std::vector<std::string> receipts = movement::TransferReceipts(s.cmd, issue.number);
    std::string number = receipts.empty() ? std::string() : receipts.front();
    const bool insert = number.empty();
    if (insert && !movement::NextLineNo(s.cmd, *numbering, number, out))
        return out;
    writeReceipt(s, issue.number, number, insert, out);
    movement::RecomputeParcel(s.cmd, number);
    const std::optional<double> balance = movement::ParcelBalance(s.temp, number);
    // Read after the recompute, so the rewritten quantity counts. A balance of 0 passes; -2, or no
    // balance at all, is refused.
    if (!balance || *balance < 0)
        out.refuse(movement::kIssueRefused);
    return out;
}

// A stored line that is no transfer any more gives up its receipt, unless
// issue lines already draw on it.
frame::Outcome releasePair(const LineSave& s, const SavedLine& issue)
{
    // A line just inserted has no earlier receipt to give up.
    if (issue.inserted)
        return {};
    // Must come before the delete, which would take away a parcel that other issues draw on.
    if (movement::HasOnwardIssues(s.cmd, issue.number))
        return frame::Outcome::refused(kCannotChange);
    movement::DeleteTransferReceipts(s.cmd, issue.number);
    data::Query q(&QueryConnection(s.cmd));
    q.setParam("SPID", Value(issue.number));
    // Clears the issue's own link to the pair.
    q.setSql("update CK_SXPB_CR set PYID=null where SPID=:SPID and PYID is not null");
    q.execSQL();
    return {};
}

}  // namespace

bool IsSameOrderTransfer(const data::DataSet& line)
{
    // Both factory and order line must match; a transfer between two order lines at one factory is
    // allowed.
    return line.trimmedText("CRType") == movement::kTransferIssue
        && line.trimmedText("FromFactoryName") == line.trimmedText("ToFactoryName")
        && line.trimmedText("ORDSubIdRK") == line.trimmedText("ORDSubIdCK");
}

frame::Outcome AfterIssueParcel(const LineSave& save, const SavedLine& issue)
{
    if (save.lines.trimmedText("CRType") == movement::kTransferIssue)
        return writePair(save, issue);
    return releasePair(save, issue);
}

}  // namespace transfer
