// Receipt lines in a data set and a grid over them, as the list windows have.
#pragma once

#include "grid/gridview.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
namespace data {
inline void PrintTo(const Value& v, std::ostream* os) { *os << int(v.type()) << ":" << v.asString(); }
}  // namespace data

namespace gridtest {

using data::FieldType;
using data::Value;
using text::DateTime;

inline std::unique_ptr<data::DataSet> receiptLines()
{
    auto ds = std::make_unique<data::DataSet>();
    ds->setFields({{"SPID", FieldType::Text, 20},
                   {"CRType", FieldType::Text, 20},
                   {"SPName", FieldType::Text, 40},
                   {"Qty", FieldType::Number},
                   {"PiQty", FieldType::Integer},
                   {"CRTime", FieldType::DateTime},
                   {"Ssel", FieldType::Boolean},
                   {"Note", FieldType::Text, 100}});
    auto day = [](int d, int h = 0, int m = 0) { return Value(DateTime::fromParts(2024, 3, d, h, m)); };
    ds->appendRow({"RK001", "采购入库", "坯布", 10.5, 2, day(1), false, "备注一"});
    ds->appendRow({"RK002", "加工入库", "白坯", 0.1, 1, day(2, 14, 30), Value(), Value()});
    ds->appendRow({"RK003", "加工入库", "色布", 0.2, 3, day(3), true, Value()});
    ds->appendRow({"RK004", "采购入库", "坯布B", 2.25, 4, day(4), false, Value()});
    ds->appendRow({"RK005", "加工入库", "白坯", -0.3, Value(), Value(), Value(), Value()});
    ds->first();
    return ds;
}

class GridFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        ds = receiptLines();
        view = std::make_unique<grid::GridView>();
        view->setObjectName(QStringLiteral("Tv1"));
        view->resize(900, 300);
        ssel = view->addColumn(QStringLiteral("Ssel"), QStringLiteral("选择"), QStringLiteral("v1Ssel"));
        ssel->setEditor(grid::Editor::Check);
        ssel->setWidth(40);
        spid = view->addColumn(QStringLiteral("SPID"), QStringLiteral("入库单号"), QStringLiteral("v1SPID"));
        crtime = view->addColumn(QStringLiteral("CRTime"), QStringLiteral("入库时间"), QStringLiteral("v1CRTime"));
        crtime->setEditor(grid::Editor::Date);
        crtype = view->addColumn(QStringLiteral("CRType"), QStringLiteral("入库类型"), QStringLiteral("v1CRType"));
        spname = view->addColumn(QStringLiteral("SPName"), QStringLiteral("品名"), QStringLiteral("v1SPName"));
        qty = view->addColumn(QStringLiteral("Qty"), QStringLiteral("数量"), QStringLiteral("v1Qty"));
        piqty = view->addColumn(QStringLiteral("PiQty"), QStringLiteral("匹数"), QStringLiteral("v1PiQty"));
        note = view->addColumn(QStringLiteral("Note"), QStringLiteral("备注"), QStringLiteral("v1Note"));
        view->setDataSet(ds.get());
    }

    void TearDown() override
    {
        view.reset();   // the view goes before the data set it observes
        ds.reset();
    }

    int field(const char* name) const { return ds->fieldIndex(name); }
    Value at(int row, const char* name) const { return ds->valueAt(row, field(name)); }

    std::unique_ptr<data::DataSet> ds;
    std::unique_ptr<grid::GridView> view;
    grid::Column* ssel = nullptr;
    grid::Column* spid = nullptr;
    grid::Column* crtime = nullptr;
    grid::Column* crtype = nullptr;
    grid::Column* spname = nullptr;
    grid::Column* qty = nullptr;
    grid::Column* piqty = nullptr;
    grid::Column* note = nullptr;
};

}  // namespace gridtest
