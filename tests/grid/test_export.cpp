/*
 * Exports a grid to an .xlsx workbook in a temporary directory, reads it back with openpyxl in a
 * separate Python process and compares the cells with what the grid holds. The Python script
 * prints the sheet as JSON, so a test sees an array of rows, each an array of [kind, value, number
 * format] cells. Row 0 holds the captions, then come the lines, with group rows and group footers
 * when grouped, and the footer is last. Expected figures rest on the five receipt lines of the
 * shared fixture, except in the money test, which builds its own data set and view.
 */
#include "fixture.h"

#include "grid/export.h"
#include "tests/support/python.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <sys/stat.h>

namespace gridtest {
namespace {

using grid::SummaryKind;

// Reads the first sheet back with openpyxl: per row, per cell [kind, value, number format].
const char* kReader = R"(
import json, sys, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = []
for row in ws.iter_rows():
    out = []
    for c in row:
        v = c.value
        if v is None: out.append(["", None, c.number_format])
        elif isinstance(v, bool): out.append(["b", v, c.number_format])
        elif isinstance(v, (int, float)): out.append(["n", v, c.number_format])
        elif isinstance(v, datetime.datetime): out.append(["d", v.isoformat(), c.number_format])
        else: out.append(["s", v, c.number_format])
    rows.append(out)
print(json.dumps(rows))
)";

// On failure this records a test failure and returns an empty array instead of stopping the test,
// so callers check the row count before they index into the rows.
QJsonArray readBack(const QString& path)
{
    QProcess py;
    py.start(python::interpreter(), {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    // waitForFinished also returns false when the interpreter cannot start, or is still running
    // after 30 seconds.
    if (!py.waitForFinished(30000) || py.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read the export: " << py.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

class ExportTest : public GridFixture {
protected:
    // The base set-up has to run first, because the lines after it use its view and columns.
    // Hiding 备注 leaves seven columns to export.
    void SetUp() override
    {
        GridFixture::SetUp();
        note->setVisible(false);
        qty->setFooterKind(SummaryKind::Sum);
        qty->setFooterFormat(QStringLiteral("#,0.00"));
        qty->setDisplayFormat(QStringLiteral("#,0.00"));
        view->setFooterVisible(true);
    }
    // GoogleTest builds a new fixture object for each test, so each starts with an empty
    // directory, which the file count in the failed-export test relies on.
    QTemporaryDir dir;
};

TEST_F(ExportTest, SpreadsheetHoldsCaptionsTypedCellsAndTheFooterSum)
{
    const QString path = dir.filePath(QStringLiteral("坯布入库列表.xlsx"));
    ASSERT_NO_THROW(grid::exportXlsx(*view, path));
    const QJsonArray rows = readBack(path);
    ASSERT_EQ(rows.size(), 1 + 5 + 1);

    QStringList header;
    for (const auto& c : rows[0].toArray())
        header << c.toArray()[1].toString();
    EXPECT_EQ(header, (QStringList{QStringLiteral("选择"), QStringLiteral("入库单号"), QStringLiteral("入库时间"),
                                   QStringLiteral("入库类型"), QStringLiteral("品名"), QStringLiteral("数量"),
                                   QStringLiteral("匹数")}));

    // The caption row shifts the lines by one: data set row 1 (RK002) is at r = 2. Columns count
    // from 0 in caption order, so 数量 is 5.
    auto at = [&](int r, int c) { return rows[r].toArray()[c].toArray(); };
    // RK002: 白坯, 0.1, one piece, 2024-03-02 14:30 shown as a date.
    EXPECT_EQ(at(2, 1)[1].toString(), QStringLiteral("RK002"));
    EXPECT_EQ(at(2, 4)[0].toString(), QStringLiteral("s"));
    EXPECT_EQ(at(2, 4)[1].toString(), QStringLiteral("白坯"));
    EXPECT_EQ(at(2, 5)[0].toString(), QStringLiteral("n"));
    EXPECT_DOUBLE_EQ(at(2, 5)[1].toDouble(), 0.1);
    // The grid's pattern "#,0.00" becomes the spreadsheet's "#,##0.00".
    EXPECT_EQ(at(2, 5)[2].toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(at(2, 6)[0].toString(), QStringLiteral("n"));
    EXPECT_EQ(at(2, 2)[0].toString(), QStringLiteral("d"));
    // The stored 14:30 is dropped, as the column shows dates only.
    EXPECT_EQ(at(2, 2)[1].toString(), QStringLiteral("2024-03-02T00:00:00"));
    EXPECT_EQ(at(2, 2)[2].toString(), QStringLiteral("yyyy-mm-dd"));
    // The script tests for bool before numbers, since a Python bool is also an int and would
    // otherwise come back as "n".
    EXPECT_EQ(at(3, 0)[0].toString(), QStringLiteral("b"));   // RK003 ticked
    EXPECT_TRUE(at(3, 0)[1].toBool());
    EXPECT_EQ(at(5, 2)[0].toString(), QStringLiteral(""));    // RK005 without a date

    const QJsonArray footer = rows[6].toArray();
    EXPECT_EQ(footer[5].toArray()[0].toString(), QStringLiteral("n"));
    // 10.5 + 0.1 + 0.2 + 2.25 - 0.3 = 12.75.
    EXPECT_DOUBLE_EQ(footer[5].toArray()[1].toDouble(), 12.75);
    EXPECT_EQ(footer[1].toArray()[0].toString(), QStringLiteral(""));
}

// A money column is exported as the stored numbers in the screen's format,
// and its sum in the row labelled 合计.
TEST_F(ExportTest, MoneyKeepsTheStoredFiguresInTheScreensFormat)
{
    data::DataSet money;
    money.setFields({{"FactoryName", FieldType::Text, 40}, {"Money", FieldType::Number}, {"Price", FieldType::Number}});
    for (const double m : {1.005, 1.005, 1.005, 12288.6878})
        money.appendRow({"广州华美制衣有限公司", m, 24.3});
    money.first();
    grid::GridView sheet;
    grid::Column* party = sheet.addColumn(QStringLiteral("FactoryName"), QStringLiteral("对方单位"));
    grid::Column* amount = sheet.addColumn(QStringLiteral("Money"), QStringLiteral("原币金额"));
    amount->setMoney(true);
    amount->setFooterKind(SummaryKind::Sum);
    grid::Column* price = sheet.addColumn(QStringLiteral("Price"), QStringLiteral("单价"));
    price->setNumberLook(grid::NumberLook::Price);
    sheet.setFooterVisible(true);
    sheet.setDataSet(&money);
    EXPECT_EQ(sheet.displayText(3, amount), QStringLiteral("12,288.6878"));
    // 3 x 1.005 + 12288.6878 = 12291.7028; adding up figures rounded to two decimals would give
    // another sum.
    EXPECT_EQ(sheet.footerText(amount), QStringLiteral("12,291.7028"));
    EXPECT_EQ(sheet.displayText(0, price), QStringLiteral("24.30"));
    Q_UNUSED(party);

    const QString path = dir.filePath(QStringLiteral("收款列表.xlsx"));
    ASSERT_NO_THROW(grid::exportXlsx(sheet, path));
    sheet.setDataSet(nullptr);
    const QJsonArray rows = readBack(path);
    ASSERT_EQ(rows.size(), 1 + 4 + 1);
    auto at = [&](int r, int c) { return rows[r].toArray()[c].toArray(); };
    EXPECT_DOUBLE_EQ(at(1, 1)[1].toDouble(), 1.005);
    EXPECT_EQ(at(1, 1)[2].toString(), QStringLiteral("#,##0.00##"));
    EXPECT_DOUBLE_EQ(at(4, 1)[1].toDouble(), 12288.6878);
    EXPECT_EQ(at(4, 1)[2].toString(), QStringLiteral("#,##0.00##"));
    EXPECT_DOUBLE_EQ(at(4, 2)[1].toDouble(), 24.3);
    // Unlike money, the price look has no thousands separator.
    EXPECT_EQ(at(4, 2)[2].toString(), QStringLiteral("0.00##"));
    EXPECT_EQ(at(5, 0)[1].toString(), QStringLiteral("合计"));
    EXPECT_DOUBLE_EQ(at(5, 1)[1].toDouble(), 12291.7028);
    EXPECT_EQ(at(5, 1)[2].toString(), QStringLiteral("#,##0.00##"));
}

TEST_F(ExportTest, GroupsAreExportedExpandedWithTheirFooters)
{
    qty->setGroupFooterKind(SummaryKind::Sum);
    view->groupBy(crtype);
    // Collapsing hides the lines on screen, so finding them in the workbook shows that the export
    // ignores the expansion state.
    view->collapseAll();
    const QString path = dir.filePath(QStringLiteral("grouped.xlsx"));
    ASSERT_NO_THROW(grid::exportXlsx(*view, path));
    const QJsonArray rows = readBack(path);
    // header, 2 x (group row, its lines, group footer), footer; the grouped column is not a column.
    ASSERT_EQ(rows.size(), 1 + (1 + 3 + 1) + (1 + 2 + 1) + 1);
    // Seven visible columns less the grouped 入库类型; those after it move one to the left, so 数量 is
    // now at index 4.
    EXPECT_EQ(rows[0].toArray().size(), 6);
    EXPECT_EQ(rows[1].toArray()[0].toArray()[1].toString(), QStringLiteral("入库类型 : 加工入库"));
    QStringList ids;
    // Only lines have an RK number in column 1. The size check comes first because a row may hold
    // a single cell, and index 1 would then be out of range.
    for (const auto& r : rows)
        if (r.toArray().size() > 1 && r.toArray()[1].toArray()[1].toString().startsWith(QStringLiteral("RK")))
            ids << r.toArray()[1].toArray()[1].toString();
    EXPECT_EQ(ids.size(), 5);
    // Row 5 is the first group's footer, after the captions, the group row and three lines. In
    // binary the sum is about 5.6e-17, which EXPECT_DOUBLE_EQ does not accept as 0, so the
    // exported sum must be rounded.
    EXPECT_DOUBLE_EQ(rows[5].toArray()[4].toArray()[1].toDouble(), 0.0);    // 0.1 + 0.2 - 0.3
    EXPECT_DOUBLE_EQ(rows[9].toArray()[4].toArray()[1].toDouble(), 12.75);
}

TEST_F(ExportTest, FailedExportThrowsAndLeavesAnExistingFile)
{
    // The directory "missing" does not exist, so the file cannot be created.
    EXPECT_THROW(grid::exportXlsx(*view, dir.filePath(QStringLiteral("missing/x.xlsx"))), std::runtime_error);

    const QString path = dir.filePath(QStringLiteral("kept.xlsx"));
    ASSERT_NO_THROW(grid::exportXlsx(*view, path));
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 0);
    ASSERT_NO_THROW(grid::exportXlsx(*view, path));   // replaced whole
    EXPECT_EQ(readBack(path).size(), 7);
    // QDir::Hidden makes the count include temporary files whose names start with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);   // no temporary left
}

// The workbook gets the mode of any file the user makes: the file-mode mask
// decides, as for the user's other files.
TEST_F(ExportTest, WorkbookTakesTheUsersFileMode)
{
    // umask can only be read by setting it: the call returns the previous mask, and the loop
    // replaces the 022 given here.
    const mode_t saved = ::umask(022);
    for (const mode_t mask : {mode_t(022), mode_t(002), mode_t(077)}) {
        ::umask(mask);
        // Writes the mask as three octal digits, for example mode-022.xlsx, so each pass creates a
        // new file.
        const QString path = dir.filePath(QStringLiteral("mode-%1.xlsx").arg(mask, 3, 8, QLatin1Char('0')));
        ASSERT_NO_THROW(grid::exportXlsx(*view, path));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // 0666 less the masked bits: 022 gives 0644, 002 gives 0664 and 077 gives 0600. The & 0777
        // drops the file type bits from st_mode.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
    }
    ::umask(saved);
}

}  // namespace
}  // namespace gridtest
