// A mill database with movement lines, a scripted application with the
// host's main window, and the application folder in the temporary folder.
#pragma once

#include "database/fixture.h"

#include "data/query.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using Columns = std::vector<std::pair<std::string, data::Value>>;

// The columns with each extra one replacing the column of its name, or
// added when there is none.
inline Columns withColumns(Columns cols, const Columns& extra)
{
    for (const auto& [name, value] : extra) {
        auto it = std::find_if(cols.begin(), cols.end(), [&](const auto& c) { return c.first == name; });
        if (it != cols.end())
            it->second = value;
        else
            cols.emplace_back(name, value);
    }
    return cols;
}

class StockDatabase : public MillDatabase {
protected:
    void SetUp() override
    {
        MillDatabase::SetUp();
        if (IsSkipped())
            return;
        appDir = dir / "app";
        std::filesystem::create_directories(appDir / "Layout");
        app.setAppDir(QString::fromStdString(appDir.string()));
        mainForm = std::make_unique<ui::MainForm>(app);
        app.setMainForm(mainForm.get());
    }
    void TearDown() override
    {
        mainForm.reset();
        flushDeletes();
        MillDatabase::TearDown();
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void insert(const std::string& table, const Columns& cols)
    {
        std::string names, values;
        data::Params params;
        for (const auto& [name, value] : cols) {
            names += (names.empty() ? "" : ",") + name;
            values += (values.empty() ? ":" : ",:") + name;
            params.push_back({name, value});
        }
        db.execute("insert into " + table + " (" + names + ") values (" + values + ")", params);
    }

    // A receipt line, its own parcel, with its balance; extra columns replace
    // or add to the defaults.
    void receipt(const std::string& spid, const char* warehouse, double qty, double pieces, const Columns& extra = {})
    {
        const Columns cols = {{"SPID", spid},       {"FZSPID", spid},         {"CKName", warehouse},
                              {"CRFlag", "入库"},   {"CRQtyFlag", 1},         {"CRType", "加工完成"},
                              {"CRTime", "2026-03-02"}, {"Qty", qty},         {"PiQty", pieces},
                              {"MXKCQty", qty},     {"MXKCPiQty", pieces},    {"QtyUnit", "M"}};
        insert("CK_SXPB_CR", withColumns(cols, extra));
    }

    // An issue line drawing from a parcel, then the parcel's balance recomputed.
    void issue(const std::string& spid, const std::string& parcel, double qty, double pieces)
    {
        db.execute("insert into CK_SXPB_CR (SPID, FZSPID, CKName, CRFlag, CRQtyFlag, Qty, PiQty)"
                   " select :s, SPID, CKName, '出库', -1, :q, :pi from CK_SXPB_CR where SPID=:p",
                   {{"s", spid}, {"p", parcel}, {"q", qty}, {"pi", pieces}});
        db.execute("update CK_SXPB_CR set"
                   " MXKCQty=(select sum(isnull(X.Qty,0)*X.CRQtyFlag) from CK_SXPB_CR X where X.FZSPID=:p),"
                   " MXKCPiQty=(select sum(isnull(X.PiQty,0)*X.CRQtyFlag) from CK_SXPB_CR X where X.FZSPID=:p)"
                   " where SPID=:p",
                   {{"p", parcel}});
    }

    std::filesystem::path appDir;
    ui::Application app{ui::Application::Mode::Scripted};
    std::unique_ptr<ui::MainForm> mainForm;
};

// The values of one field over the rows a data set shows.
inline std::multiset<std::string> column(data::DataSet& ds, const char* field)
{
    std::multiset<std::string> out;
    const int f = ds.fieldIndex(field);
    for (int r = 0; f >= 0 && r < ds.recordCount(); ++r)
        out.insert(ds.valueAt(r, f).asString());
    return out;
}
