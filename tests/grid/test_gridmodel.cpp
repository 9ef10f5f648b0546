// The grid's item model keeps Qt's model rules (parents, row counts, resets
// and change signals) while the view is grouped, sorted and edited:
// QAbstractItemModelTester watches it through each state.
#include "fixture.h"

#include <QAbstractItemModelTester>
#include <QTreeView>

namespace {

using gridtest::Value;

QStringList failures;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        failures << message;
}

class GridModelRules : public gridtest::GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        failures.clear();
        previous = qInstallMessageHandler(collect);
        tester = std::make_unique<QAbstractItemModelTester>(
            view->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    void TearDown() override
    {
        tester.reset();
        qInstallMessageHandler(previous);
        GridFixture::TearDown();
    }

    // Edits that change values, groups and the number of rows.
    void edit()
    {
        ds->moveTo(0);
        ds->setValue("CRType", Value("加工入库"));   // into the other group
        ds->post();
        ASSERT_TRUE(view->toggleCheck(1, ssel));
        ds->append();
        ds->setValue("SPID", Value("RK006"));
        ds->setValue("CRType", Value("期初入库"));   // a new group
        ds->setValue("Qty", Value(1.5));
        ds->post();
        ds->moveTo(2);
        ds->remove();
        ds->setFilter("CRType = '加工入库'");
        ds->setFiltered(true);
        ds->setFiltered(false);
    }

    // Every row of every column answers hasChildren as its row count does
    // (the tree asks the one or the other as it lays the rows out).
    void expectChildrenAgree(const QModelIndex& parent = QModelIndex())
    {
        QAbstractItemModel* m = view->model();
        EXPECT_EQ(m->hasChildren(parent), m->rowCount(parent) > 0)
            << parent.row() << "," << parent.column() << " kind " << parent.data(grid::RowKindRole).toInt();
        for (int r = 0; r < m->rowCount(parent); ++r)
            for (int c = 0; c < m->columnCount(parent); ++c)
                expectChildrenAgree(m->index(r, c, parent));
    }

    std::unique_ptr<QAbstractItemModelTester> tester;
    QtMessageHandler previous = nullptr;
};

TEST_F(GridModelRules, HoldWhileGroupedOnTwoLevelsAndEdited)
{
    crtype->setGroupFooterKind(grid::SummaryKind::Sum);
    view->groupBy(crtype);
    view->groupBy(spname);
    view->expandAll();
    expectChildrenAgree();
    edit();
    expectChildrenAgree();
    view->setGroupFootersVisible(false);
    expectChildrenAgree();
    view->collapseAll();
    view->clearGrouping();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

// A flat, unsorted view holds no row list of its own: each row is the data
// set's row of that position, also once a sort is cleared again.
TEST_F(GridModelRules, HoldWhileFlatAndEdited)
{
    qty->setFooterKind(grid::SummaryKind::Sum);
    edit();
    qty->setSortOrder(grid::SortOrder::Ascending);
    ASSERT_EQ(view->model()->index(0, 0).data(grid::DataRowRole).toInt(), 3);   // RK005's -0.3 first
    view->clearSorting();
    ASSERT_EQ(view->model()->rowCount(), ds->recordCount());
    expectChildrenAgree();
    for (int r = 0; r < ds->recordCount(); ++r) {
        const QModelIndex i = view->model()->index(r, view->modelColumn(spid));
        EXPECT_EQ(i.data(grid::DataRowRole).toInt(), r);
        EXPECT_EQ(i.data().toString().toStdString(), ds->valueAt(r, ds->fieldIndex("SPID")).asString());
    }
    EXPECT_EQ(view->footerValue(qty), Value(14.05));   // RK003 removed, RK006 appended
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

TEST_F(GridModelRules, HoldWhileSortedAndEdited)
{
    qty->setSortOrder(grid::SortOrder::Descending);
    spname->setSortOrder(grid::SortOrder::Ascending);
    edit();
    view->clearSorting();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

TEST_F(GridModelRules, HoldWhileGroupedSortedAndEditedInTheGrid)
{
    view->setEditable(true);
    view->groupBy(crtype);
    qty->setSortOrder(grid::SortOrder::Ascending);
    view->expandAll();
    ASSERT_TRUE(view->setCellText(0, qty, QStringLiteral("99")));   // moves within its group
    ASSERT_TRUE(view->setCellText(1, note, QStringLiteral("备注")));
    edit();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

}  // namespace

namespace {

// Rows in the order a sort on the column puts them, by their Id.
std::vector<std::string> sortedIds(data::DataSet& ds, const char* field, grid::SortOrder order)
{
    grid::GridView view;
    view.addColumn(QStringLiteral("Id"));
    grid::Column* key = view.addColumn(QString::fromUtf8(field));
    view.setDataSet(&ds);
    key->setSortOrder(order);
    std::vector<std::string> out;
    QAbstractItemModel* m = view.model();
    for (int r = 0; r < m->rowCount(); ++r)
        out.push_back(m->index(r, 0).data().toString().toStdString());
    view.setDataSet(nullptr);
    return out;
}

}  // namespace

// Nulls first, numbers by value (-0 as 0), texts letter case and trailing
// blanks ignored past their first eight bytes too, dates by their time;
// equal keys keep their rows' order.
TEST(GridSort, KeysOfEachKindInTheirOrder)
{
    using data::FieldType;
    using text::DateTime;
    data::DataSet ds;
    ds.setFields({{"Id", FieldType::Text, 4}, {"N", FieldType::Number}, {"T", FieldType::Text, 20},
                  {"D", FieldType::DateTime}});
    const auto day = [](int y, int m, int d, int h = 0) { return Value(DateTime::fromParts(y, m, d, h, 0)); };
    ds.appendRow({"a", 2.5, "abcdefghY", day(2024, 3, 1, 10)});
    ds.appendRow({"b", Value(), "ABCDEFGHx", day(2024, 3, 1)});
    ds.appendRow({"c", -0.0, "ab ", Value()});
    ds.appendRow({"d", -5.0, Value(), day(1899, 12, 30)});
    ds.appendRow({"e", 1e15, "Ab", day(1850, 1, 1)});
    ds.appendRow({"f", 0.0, "坯布", day(2024, 2, 29)});
    ds.appendRow({"g", -1e15, "", day(2024, 3, 1)});
    ds.first();
    using Ids = std::vector<std::string>;
    EXPECT_EQ(sortedIds(ds, "N", grid::SortOrder::Ascending), (Ids{"b", "g", "d", "c", "f", "a", "e"}));
    EXPECT_EQ(sortedIds(ds, "N", grid::SortOrder::Descending), (Ids{"e", "a", "c", "f", "d", "g", "b"}));
    EXPECT_EQ(sortedIds(ds, "T", grid::SortOrder::Ascending), (Ids{"d", "g", "c", "e", "b", "a", "f"}));
    EXPECT_EQ(sortedIds(ds, "D", grid::SortOrder::Ascending), (Ids{"c", "e", "d", "f", "b", "g", "a"}));
}
