/*
 * Saves and deletes purchase and processing contracts and reports the result instead of showing
 * messages. SaveContract works through one command query, header first and then the lines, since
 * each line row carries the header's number. A blank SubId marks a line not yet stored, and that
 * decides between insert and update. The two deletes differ in reach: one removes a line, the
 * other also the header once no line is left.
 */
#include "ContractService.h"

#include "database/document_numbers.h"
#include "frame/RTFunData.h"
#include "text/text.h"

#include <set>

namespace contracts {

namespace {

using data::Value;
using text::trim;

constexpr const database::NumberKind& kHeader = database::kContractNumber;
constexpr const database::NumberKind& kLine = database::kContractLineNumber;

// Works in a query of its own on the same connection, so the caller's query keeps its SQL and open
// rows, and the read takes part in a transaction running there.
bool exists(data::Query& query, const std::string& sql, const std::string& key)
{
    data::Query q(&QueryConnection(query));
    q.setSql(sql);
    q.setParam("Key", Value(key));
    q.open();
    return !q.isEmpty();
}

// Opens the row of the key on the table and appends it (new) or edits it.
void openRow(data::Query& cmd, const char* table, const char* keyColumn, const std::string& key, bool append)
{
    cmd.close();
    cmd.clearParams();
    cmd.setSql(std::string("select * from ") + table + " where " + keyColumn + "=:Key");
    cmd.setParam("Key", Value(key));
    cmd.open();
    if (append)
        cmd.append();
    else
        cmd.edit();
}

}  // namespace

bool ContractInPackingList(data::Query& query, const std::string& mainId)
{
    return exists(query, "select top 1 ConMainId from JYOrder_Main_MD where ConMainId=:Key", mainId);
}

bool LineInPackingList(data::Query& query, const std::string& subId)
{
    return exists(query, "select top 1 COnSubId from JYOrder_Main_MD where COnSubId=:Key", subId);
}

SaveResult SaveContract(const ContractSave& save)
{
    SaveResult out;
    data::DataSet& lines = save.lines;
    std::set<int> numbered;  // lines that got their number in this attempt
    try {
        data::Transaction tx(QueryConnection(save.cmd));
        const bool existing = !save.contractMainId.empty();
        std::string mainId = save.contractMainId;
        // Returning here skips the commit, and no contract row has been written yet.
        // GetNextSerialNo has already put its own message into out; refuse adds the second.
        if (!existing && !GetNextSerialNo(save.cmd, mainId, kHeader, out)) {
            out.refuse(kNoMainNumber);
            return out;
        }
        openRow(save.cmd, kHeader.table, "MainId", save.contractMainId, !existing);
        save.cmd.setValue("MainId", Value(mainId));
        save.fillHeader(save.cmd);
        // Comes after fillHeader, so the supplier code passed in stands even if the controls wrote
        // FactoryNo.
        save.cmd.setValue("FactoryNo", Value(save.supplierCode));
        if (existing) {
            save.cmd.setValue("Editer", Value(save.userName));
            save.cmd.setValue("EditTime", Value(save.serverNow));
        } else {
            save.cmd.setValue("Filler", Value(save.userName));
        }
        save.cmd.post();

        ControlsDisabled disabled(lines);
        for (lines.first(); !lines.eof(); lines.next()) {
            std::string subId = trim(lines.value("SubId").asString());
            const bool stored = !subId.empty();
            if (!stored && !GetNextSerialNo(save.cmd, subId, kLine, out))
                throw std::runtime_error(kNoLineNumber);
            openRow(save.cmd, kLine.table, "SubId", subId, !stored);
            save.cmd.setValue("MainId", Value(mainId));
            save.cmd.setValue("SubId", Value(subId));
            if (!AssignSavedFields(save.cmd, lines, save.lineFields, out))
                throw data::Error("line columns not set");
            save.cmd.post();
            if (!stored) {
                lines.edit();
                lines.setValue("SubId", Value(subId));
                lines.post();
                // Noted after the line is posted. A failure before that leaves the line in edit
                // state, and the handler's cancel drops the number.
                numbered.insert(lines.recNo());
            }
        }
        tx.commit();
        out.mainId = mainId;
        return out;
    } catch (const std::exception& e) {
        if (save.cmd.state() == data::DataSet::State::Edit || save.cmd.state() == data::DataSet::State::Insert)
            save.cmd.cancel();
        if (lines.state() != data::DataSet::State::Browse && lines.isActive())
            lines.cancel();
        // The rows inserted under these numbers were rolled back. If the numbers stayed, the next
        // save would take the lines for stored ones and try to edit rows that do not exist. When
        // two new lines were written and the third failed, the first two are cleared here; lines
        // stored earlier keep their numbers.
        for (int row : numbered) {
            lines.moveTo(row);
            lines.edit();
            lines.setValue("SubId", Value());
            lines.post();
        }
        // Only a line without a number has a message already, the
        // numbering one.
        out.refuse(frame::FailureOrLost({std::string_view(e.what()) == kNoLineNumber ? kNoLineNumber : kSaveFailed}, e));
        return out;
    }
}

// Leaves the header in place even when its last line goes, and makes no packing-list check: the
// caller asks LineInPackingList first.
void DeleteStoredLine(data::Query& query, const std::string& subId)
{
    data::Query q(&QueryConnection(query));
    q.setSql("delete from Contract_Sub where SubId=:SubId");
    q.setParam("SubId", Value(subId));
    q.execSQL();
}

frame::Outcome DeleteListLine(data::Query& cmd, const std::string& mainId, const std::string& subId)
{
    frame::Outcome out;
    try {
        data::Transaction tx(QueryConnection(cmd));
        // Checked inside the transaction: what the clerk was asked about is
        // what is deleted.
        if (!subId.empty() && LineInPackingList(cmd, subId))
            return frame::Outcome::refused(kPackingListLine);
        cmd.close();
        cmd.clearParams();
        cmd.setSql("delete from Contract_Sub where SubId=:SubId");
        cmd.setParam("SubId", Value(subId));
        cmd.execSQL();
        cmd.clearParams();
        // The line has to be gone before this runs. With two lines, deleting the first leaves a
        // row in Contract_Sub and the header stays; deleting the second leaves none and the header
        // goes too.
        cmd.setSql("delete from Contract_Main where MainId=:MainId"
                   " and (:SubId='' or not exists(select 1 from Contract_Sub where MainId=:MainId))");
        cmd.setParam("MainId", Value(mainId));
        cmd.setParam("SubId", Value(subId));
        cmd.execSQL();
        tx.commit();
    } catch (const std::exception&) {
        out.refuse(kDeleteFailed);
    }
    return out;
}

}  // namespace contracts
