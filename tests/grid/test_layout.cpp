/*
 * Checks that a grid's column layout survives the trip through a file: order, width, visibility,
 * sorting, grouping and summary formats. The file comes from saveLayout or is written by hand, and
 * restoreLayout then applies it to the fixture's view, whose columns are compared with what was
 * stored. The view and its columns belong to the fixture, while the file lies in a temporary
 * folder owned by the test object.
 */
#include "fixture.h"

#include "grid/layout.h"

#include <QFile>
#include <QHeaderView>
#include <QTreeView>

namespace gridtest {
namespace {

using grid::Column;
using grid::SortOrder;
using grid::SummaryKind;

QStringList captions(const grid::GridView& v)
{
    QStringList out;
    for (Column* c : v.columns())
        out << c->caption();
    return out;
}

class LayoutTest : public GridFixture {
protected:
    QTemporaryDir dir;
    // Only builds the path and creates nothing, so a test that has not saved yet starts without a
    // layout file.
    QString file() const { return dir.filePath(QStringLiteral("坯布入库列表.dbg")); }
};

TEST_F(LayoutTest, RoundTripIgnoresForeignColumnsAndKeepsColumnsTheFileLacks)
{
    // The stored view has a column the restoring view lacks.
    Column* old = view->addColumn(QStringLiteral("OldField"), QStringLiteral("旧列"), QStringLiteral("v1Old"));
    qty->setIndex(0);
    spname->setWidth(150);
    note->setVisible(false);
    spid->setSortOrder(SortOrder::Descending);
    // The stored view groups by this column first and by crtype second, so the file holds an outer
    // group level that the restoring view cannot fill.
    old->setGroupIndex(0);
    crtype->setGroupIndex(1);
    qty->setFooterKind(SummaryKind::Sum);
    qty->setFooterFormat(QStringLiteral("数量合计=#,0.00"));
    qty->setGroupFooterFormat(QStringLiteral("0"));
    ASSERT_NO_THROW(grid::saveLayout(*view, file()));

    // The restoring view: the same columns in design order, without v1Old and
    // with a new column after 入库单号 that the file does not know.
    TearDown();
    // Called by hand to continue with a view in its design state; the saved file outlives this
    // because dir is a member of LayoutTest, not of the fixture.
    SetUp();
    Column* extra = view->addColumn(QStringLiteral("Extra"), QStringLiteral("新列"), QStringLiteral("v1Extra"));
    extra->setIndex(2);
    extra->setWidth(90);
    ASSERT_TRUE(grid::restoreLayout(*view, file()));

    // 数量 was stored at 0 and moves to the front, 新列 stays at its own index 2, and the other stored
    // columns fill the places around it: 选择 at 1, 入库单号 at 3.
    EXPECT_EQ(captions(*view), (QStringList{QStringLiteral("数量"), QStringLiteral("选择"), QStringLiteral("新列"),
                                            QStringLiteral("入库单号"), QStringLiteral("入库时间"), QStringLiteral("入库类型"),
                                            QStringLiteral("品名"), QStringLiteral("匹数"), QStringLiteral("备注")}));
    EXPECT_EQ(spname->width(), 150);
    // The width and the hidden state are checked on the header as well, since the column object
    // could hold the right value without the visible section following it.
    EXPECT_EQ(view->header()->sectionSize(view->modelColumn(spname)), 150);
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(view->header()->isSectionHidden(view->modelColumn(note)));
    EXPECT_EQ(spid->sortOrder(), SortOrder::Descending);
    // With v1Old gone, crtype moves up from the second group level to be the only one.
    EXPECT_EQ(view->groupedColumns(), QList<Column*>{crtype});
    EXPECT_EQ(qty->footerKind(), SummaryKind::Sum);
    EXPECT_EQ(qty->footerFormat(), QStringLiteral("数量合计=#,0.00"));
    EXPECT_EQ(qty->groupFooterFormat(), QStringLiteral("0"));
    EXPECT_TRUE(extra->isVisible());
    EXPECT_EQ(extra->width(), 90);
    EXPECT_EQ(view->model()->rowCount(), 2);   // two groups
}

TEST_F(LayoutTest, NamesInTheFileIgnoreLetterCaseAndBadValuesAreSkipped)
{
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[view]\nname=Tv1\n\n"
            "[COLUMN V1QTY]\nINDEX=0\nwidth=123\nvisible=0\n\n"
            "[column v1spid]\nWidth=abc\nVisible=maybe\nSortOrder=sideways\nFooterKind=count\n");
    f.close();
    ASSERT_TRUE(grid::restoreLayout(*view, file()));
    EXPECT_EQ(view->column(0), ssel);   // not in the file: keeps its place
    // The file says index 0, but ssel holds that place, so qty lands at 1.
    EXPECT_EQ(view->column(1), qty);
    EXPECT_EQ(qty->width(), 123);
    EXPECT_FALSE(qty->isVisible());
    EXPECT_EQ(spid->width(), 80);
    EXPECT_TRUE(spid->isVisible());
    EXPECT_EQ(spid->sortOrder(), SortOrder::None);
    // A valid value still counts after three bad ones in the same section.
    EXPECT_EQ(spid->footerKind(), SummaryKind::Count);
}

TEST_F(LayoutTest, SavingReplacesTheOldFileAndFormatsComeBackExactly)
{
    // An older layout with a column this view no longer has.
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Column v1Gone]\nIndex=0\nWidth=55\n");
    f.close();

    // Outer spaces, paired quotes, unpaired quotes and no text at all are the values that a reader
    // which trims or unquotes would alter.
    const QStringList formats{QStringLiteral(" 合计 "), QStringLiteral("\"0.00\""), QStringLiteral("'件'"),
                              QStringLiteral("\"x'"), QString()};
    for (const QString& format : formats) {
        SCOPED_TRACE(format.toStdString());
        qty->setFooterFormat(format);
        ASSERT_NO_THROW(grid::saveLayout(*view, file()));
        // Overwritten so that only the restore can bring the format back; for the last, empty
        // format this shows that an empty stored value is applied and not taken as absent.
        qty->setFooterFormat(QStringLiteral("changed"));
        ASSERT_TRUE(grid::restoreLayout(*view, file()));
        EXPECT_EQ(qty->footerFormat(), format);
    }
    // Opens by name again, so it reads the file as the last save left it, not the hand-written
    // text.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_FALSE(saved.contains("v1Gone"));
    EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".new")));
}

TEST_F(LayoutTest, MissingFileChangesNothingAndUnwritableFileThrows)
{
    qty->setWidth(77);
    EXPECT_FALSE(grid::restoreLayout(*view, file()));
    EXPECT_EQ(qty->width(), 77);
    EXPECT_EQ(view->column(0), ssel);
    // The parent folder does not exist, so the file cannot be created there.
    EXPECT_THROW(grid::saveLayout(*view, dir.filePath(QStringLiteral("no-such-folder/x.dbg"))), std::runtime_error);
}

}  // namespace
}  // namespace gridtest
