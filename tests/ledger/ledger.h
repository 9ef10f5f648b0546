// A fixture database with the scripted application, editor-like line data
// sets and grids, and shortcuts for reading the tables back.
#pragma once

#include "fixture.h"

#include "MovementLines.h"
#include "ReceivableLines.h"
#include "frame/Module.h"
#include "frame/RegisterRows.h"
#include "frame/U_RTFun.h"
#include "grid/gridview.h"
#include "ui/Application.h"

#include <QStringList>

#include <map>
#include <memory>

class Ledger : public MillDatabase {
protected:
    void SetUp() override
    {
        MillDatabase::SetUp();
        frame::setApplication(&app);
    }
    void TearDown() override
    {
        frame::setApplication(nullptr);
        MillDatabase::TearDown();
    }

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
    // A grid over the lines whose columns of these fields carry tag 2.
    void makeView(const QStringList& saved)
    {
        view = std::make_unique<grid::GridView>();
        view->setDataSet(&lines);
        for (const QString& f : saved)
            view->addColumn(f, f)->setTag(2);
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
        return movement::LineSave{kind, cmd, temp, lines, view.get(), "clerk"};
    }
    bool save(const movement::LineKind& kind) { return movement::SaveMovementLines(saver(kind)); }

    // Get_SY_MaxBH gives no number for the prefix.
    void failNumbers(const std::string& prefix)
    {
        refuseWrites("NoNumber", "insert", "SY_MaxBH", "no number", "NEW.Prefix like '" + prefix + "%'");
    }

    QStringList messages() const
    {
        QStringList out;
        for (const ui::Prompt& p : app.prompts())
            out << p.text;
        return out;
    }

    ui::Application app{ui::Application::Mode::Scripted};
    data::Query cmd{&db};
    data::Query temp{&db};
    data::DataSet lines;
    std::unique_ptr<grid::GridView> view;
};

// Columns the editors save through the grid.
inline const QStringList kSavedColumns = {"CRTime", "CRType", "FactoryName", "ToFactoryName", "SPName",
                                          "PiQty",  "Qty",    "QtyUnit",     "Note"};
