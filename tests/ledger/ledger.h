// A fixture database with editor-like line data sets and their saved
// fields, the outcome of the last service call, and shortcuts for reading the
// tables back. No application object: the services show nothing.
#pragma once

#include "fixture.h"

#include "MovementLines.h"
#include "ReceivableLines.h"
#include "frame/RTFunData.h"
#include "frame/RegisterRows.h"

#include <map>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

class Ledger : public MillDatabase {
protected:

    void exec(const std::string& sql, const data::Params& params = {})
    {
        data::Query q(&db);
        q.setSql(sql);
        for (const auto& p : params)
            q.setParam(p.name, p.value);
        q.execSQL();
    }
    double number(const std::string& sql) { return scalar(sql).asFloat(); }
    std::string textOf(const std::string& sql) { return scalar(sql).asString(); }
    std::int64_t count(const std::string& sql) { return scalar(sql).asInteger(); }

    // A stored movement line from column values.
    void insertLine(const std::map<std::string, data::Value>& values)
    {
        std::string cols, vals;
        data::Params params;
        for (const auto& [k, v] : values) {
            cols += (cols.empty() ? "" : ",") + k;
            vals += (vals.empty() ? ":" : ",:") + k;
            params.push_back({k, v});
        }
        exec("insert into CK_SXPB_CR (" + cols + ") values (" + vals + ")", params);
    }
    // A receipt parcel of the warehouse with its balance recomputed.
    void insertParcel(const std::string& spid, const char* warehouse, double qty, double pieces = 1)
    {
        insertLine({{"SPID", spid}, {"FZSPID", spid}, {"CKName", warehouse}, {"CRFlag", "入库"}, {"CRQtyFlag", 1},
                    {"CRType", "加工完成"}, {"Qty", qty}, {"PiQty", pieces}});
        data::Query q(&db);
        movement::RecomputeParcel(q, spid);
    }
    double balance(const std::string& spid)
    {
        return scalar("select MXKCQty from CK_SXPB_CR where SPID='" + spid + "'").asFloat();
    }

    // The editors' line data set, empty: every column of CK_SXPB_CR with the
    // companions an issue editor loads, or (receipt) only the order number
    // that the grey-cloth receipt editor adds.
    void makeLines(bool receipt = false)
    {
        data::Query q(&db);
        q.setSql(receipt ? "select A.*, B.OrderNo from CK_SXPB_CR A "
                           "left join JYOrder_Main B on B.MainId=A.ORDMainIdRK where A.SPID=''"
                         : "select A.*, B.OrderNo, C.OrderNo as OrderNoCK, D.SOrddefstr1, D.PRTColor, D.PRTHX "
                           "from CK_SXPB_CR A left join JYOrder_Main B on B.MainId=A.ORDMainIdRK "
                           "left join JYOrder_Main C on C.MainId=A.ORDMainIdCK "
                           "left join JYOrder_Sub D on D.SubId=A.ORDSubIdCK where A.SPID=''");
        q.open();
        PrepareCdsFields(q, lines);
        CopyQueryToCds(q, lines);
    }
    // The fields an editor's grid saves (its tag-2 columns).
    void saveFields(const Strings& fields)
    {
        saved.clear();
        for (const std::string& f : fields)
            saved.push_back({f});
    }
    void addLine(const std::map<std::string, data::Value>& values)
    {
        lines.append();
        for (const auto& [k, v] : values)
            lines.setValue(k, v);
        lines.post();
    }
    std::string lineNo(int row)
    {
        lines.moveTo(row);
        return text::trim(lines.value("SPID").asString());
    }

    movement::LineSave saver(const movement::LineKind& kind)
    {
        return movement::LineSave{kind, cmd, temp, lines, saved, "clerk"};
    }
    // Keeps the outcome for messages(); true when done.
    bool keep(frame::Outcome outcome)
    {
        last = std::move(outcome);
        return last.done;
    }
    bool saveWith(const movement::LineSave& s) { return keep(movement::SaveMovementLines(s)); }
    bool save(const movement::LineKind& kind) { return saveWith(saver(kind)); }
    bool deleteLine(const movement::LineKind& kind, const std::string& number)
    {
        return keep(movement::DeleteMovementLine(kind.store, kind.direction, kind.onDelete, cmd, number));
    }

    // Get_SY_MaxBH gives no number for the prefix.
    void failNumbers(const std::string& prefix)
    {
        refuseWrites("NoNumber", "insert", "SY_MaxBH", "no number", "NEW.Prefix like '" + prefix + "%'");
    }

    // The texts of the last outcome's messages.
    Strings messages() const { return last.texts(); }

    data::Query cmd{&db};
    data::Query temp{&db};
    data::DataSet lines;
    std::vector<SavedField> saved;
    frame::Outcome last;
};

// Columns the editors save through the grid.
inline const Strings kSavedColumns = {"CRTime", "CRType", "FactoryName", "ToFactoryName", "SPName",
                                          "PiQty",  "Qty",    "QtyUnit",     "Note"};
