// The grey-cloth receipt list (code 1) on 200,000 receipt lines plus 50,000
// others, each clerk's action against its practical limit in the same run:
//   open + 刷新             / the bare statement, columns read in their own types   goal <= 1.2
//   filter keystroke        / a row-index list of the same condition                 goal <= 5, and <= 50 ms
//     (a later keystroke, a change, clearing; the first after 刷新 against a
//      row-index list that reads the texts from the freshly loaded rows)
//   header sort             / std::stable_sort of the lowered keys with prefixes     goal <= 2
//   grid reset              / a plain QTableView's reset from the same filtered rows
//                             to all of them                                         goal <= 3
//   grid first paint, the whole widget with its footer sums
//                           / a plain QTableView of the same cells with the same
//                             footer sums (worked out once after the change), at
//                             1,000,000 rows, 200,000 and 800: flat in the rows  goal <= 2
//   xlsx export, 100,000    / the same cells written by libxlsxwriter in a loop      goal <= 1.2
//   peak memory of the list / the text size of its rows                              goal <= 2.5
// Each measure with a time runs in turns with its limit (bench::interleave).
#include "U_DataLink.h"
#include "U_SXCKNewList.h"

#include "data/dialect.h"
#include "grid/export.h"
#include "grid/format.h"

#include "../common.h"
#include "../ratio.h"
#include "../window.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <variant>

namespace {

constexpr int kReceipts = 200000;
constexpr int kOthers = 50000;
constexpr int kFirstHalf = 100000;   // receipts dated January to June

// One statement per table, generated inside SQLite: a few seconds at most.
void fill(data::Connection& c)
{
    data::Transaction t(c);
    // 250 product names, the first 25 twice in the custom list (different numbers and notes).
    c.executeNative("with recursive n(i) as (select 0 union all select i+1 from n where i<274) "
                    "insert into KH_ZDY(ZDYNo,ZDYName,Type,Note) "
                    "select printf('SY%05d', 10000+i), '坯布' || (i % 250), 'PBName', 'Grey cloth ' || i from n");
    c.executeNative("with recursive n(i) as (select 0 union all select i+1 from n where i<1999) "
                    "insert into JYOrder_Main(MainId,OrderNo) select 'M' || i, 'HJ2026-' || i from n");
    c.executeNative(
        "with recursive n(i) as (select 0 union all select i+1 from n where i<" + std::to_string(kReceipts + kOthers - 1)
        + ") insert into CK_SXPB_CR(SPID,FZSPID,CKName,CRFlag,CRQtyFlag,CRType,SSType,CRTime,Filler,FactoryNo,"
          "FactoryName,ToFactoryName,FromFactoryName,ORDMainIdRK,SPName,SPCode,SPSpec,SPCF,SPMF,SPKZ,PiQty,Qty,"
          "QtyUnit,MXKCQty,MXKCPiQty,KuWei,Note) "
          "select printf('PR%08d', i), printf('PR%08d', i), "
          "case when i < 200000 or i % 2 = 0 then '坯布' else '外加工' end, "
          "case when i < 200000 or i % 2 = 1 then '入库' else '出库' end, "
          "case when i < 200000 or i % 2 = 1 then 1 else -1 end, "
          "case i % 5 when 0 then '采购入库' when 1 then '加工入库' when 2 then '期初入库' when 3 then '生产退回' "
          "else '销售退回' end, "
          "case when i % 3 = 0 then '客户' else '自己' end, "
          "date('2026-01-01', '+' || (case when i < 100000 then i * 181 / 100000 "
          "else 181 + (i % 100000) * 184 / 100000 end) || ' days') || ' 00:00:00', "
          "'张三', 'GYS' || (i % 40), '苏州纺织有限公司' || (i % 40), '本厂仓库', '', 'M' || (i % 2500), "
          "'坯布' || (i % 250), 'P' || (i % 900), '40*40 133*72', '府绸', '150cm', '110g', "
          "1 + i % 7, 10.5 + i % 100, 'M', 10.5 + i % 100, 1 + i % 7, 'A区-' || (i % 30), "
          "case when i % 4 = 0 then '' else '第' || (i % 97) || '批' end "
          "from n");
    t.commit();
}

std::string dbFile()
{
    static const std::string file = bench::sqliteDatabase("lists", fill);
    return file;
}

// The process's resident and peak resident memory, in bytes.
size_t statusBytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0)
            return size_t(std::stoull(line.substr(k.size()))) * 1024;
    return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// ---- the list as a clerk has it

struct Clerk {
    bench::Session<TDataLink_Corvessa> session{DataLink_Corvessa, bench::sqliteConnection(dbFile())};
    ui::Application& app = session.app;
    std::unique_ptr<TfrmSXCKNewList> form;

    // A new list over the given days and its 刷新.
    TfrmSXCKNewList& open(QDate from, QDate to)
    {
        form.reset();
        form = std::make_unique<TfrmSXCKNewList>(app, nullptr);
        form->resize(1000, 600);
        form->show();
        form->BegDate->setDateTime(QDateTime(from, QTime()));
        form->EndDate->setDateTime(QDateTime(to, QTime()));
        form->TBRafresh->click();
        return *form;
    }
    TfrmSXCKNewList& openYear() { return open(QDate(2026, 1, 1), QDate(2026, 12, 31)); }
    TfrmSXCKNewList& ensureYear()
    {
        if (!form || form->CDS_Main.recordCount() != kReceipts)
            openYear();
        return *form;
    }
    QLineEdit* box(const char* name) { return form->findChild<QLineEdit*>(QString::fromUtf8(name)); }
};

std::unique_ptr<Clerk> theClerk;

Clerk& clerk()
{
    if (!theClerk)
        theClerk = std::make_unique<Clerk>();
    return *theClerk;
}

// A new list and its 刷新 over the year against every column of the list
// statement read in its own type, as a data layer must.
bench::Paired openAndRefresh(bool& rowsRight)
{
    Clerk& c = clerk();
    data::Query& list = c.ensureYear().ADOQueryMain;
    const std::string sql = data::dialect::toSqlite(list.sql().text());
    // The list's own parameters, the dates included.
    std::vector<std::pair<std::string, std::string>> binds;
    for (const std::string& name : data::parameterNames(list.sql().text()))
        binds.emplace_back(name, list.param(name).asString());
    bench::BareSqlite bare(dbFile());
    return bench::interleave(
        5,
        [&] {
            const double t = bench::timed([&] { c.openYear(); });
            rowsRight &= c.form->CDS_Main.recordCount() == kReceipts;
            return t;
        },
        [&] {
            int rows = 0;
            const double t = bench::timed(
                [&] { rows = bare.run(sql, binds); });
            rowsRight &= rows == kReceipts;
            return t;
        });
}

// ---- filter keystrokes in 品名: "坯布" matches every line, "坯布1" about 44%

std::vector<std::string>& names()
{
    static std::vector<std::string> v = [] {
        data::DataSet& cds = clerk().ensureYear().CDS_Main;
        std::vector<std::string> out;
        const int f = cds.fieldIndex("SPName");
        for (int r = 0; r < cds.recordCount(); ++r)
            out.push_back(cds.valueAt(r, f).asString());
        return out;
    }();
    return v;
}

// The fastest honest search of the 品名 texts: a row-index list of the
// lines that hold "坯布".
void indexList()
{
    const std::vector<std::string>& v = names();
    const std::string needle = "坯布";
    std::vector<int> rows;
    rows.reserve(v.size());
    for (int r = 0; r < int(v.size()); ++r)
        if (v[size_t(r)].find(needle) != std::string::npos)
            rows.push_back(r);
    benchmark::DoNotOptimize(rows.data());
}

// The fastest honest first search after 刷新, when no search has read the
// rows yet: the 品名 texts read where the loaded rows keep them, and a
// row-index list of those that hold "坯布".
void firstIndexList()
{
    const data::DataSet& cds = clerk().form->CDS_Main;
    const int f = cds.fieldIndex("SPName");
    const std::string_view needle = "坯布";
    std::vector<int> rows;
    rows.reserve(size_t(cds.recordCount()));
    for (int r = 0; r < cds.recordCount(); ++r)
        if (cds.textAt(r, f).find(needle) != std::string_view::npos)
            rows.push_back(r);
    benchmark::DoNotOptimize(rows.data());
}

// A keystroke in 品名 from `before` to `typed` (`before` set untimed, or,
// with `refresh`, the box cleared and 刷新 pressed untimed, so that no
// filter has searched the rows yet) against the row-index list.
bench::Paired typeFilter(const char* before, const char* typed, int expected, bool& rowsRight, bool refresh = false)
{
    Clerk& c = clerk();
    c.ensureYear();
    QLineEdit* box = c.box("SPName");
    const bench::Paired p = bench::interleave(
        refresh ? 5 : 15,
        [&] {
            if (refresh) {
                box->clear();
                c.form->TBRafresh->click();
            } else {
                box->setText(QString::fromUtf8(before));
            }
            const double t = bench::timed([&] { box->setText(QString::fromUtf8(typed)); });
            rowsRight &= expected < 0 || c.form->CDS_Main.recordCount() == expected;
            return t;
        },
        [&] {
            if (!refresh)
                return bench::timed(indexList);
            box->clear();
            c.form->TBRafresh->click();
            return bench::timed(firstIndexList);
        });
    box->clear();
    return p;
}

// ---- header click on 品名

// The fastest honest sort of the 品名 texts, letter case ignored: each text
// lowered once into one buffer, its first eight bytes taken as a number that
// decides most comparisons, then a stable sort of the row indexes.
void sortLoweredKeys(const std::vector<std::string>& texts)
{
    struct Key {
        std::uint64_t prefix;
        std::string_view text;
    };
    size_t total = 0;
    for (const std::string& t : texts)
        total += t.size();
    std::string lowered;
    lowered.reserve(total);
    for (const std::string& t : texts)
        for (char ch : t)
            lowered += ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch;
    std::vector<Key> keys(texts.size());
    size_t at = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string_view t(lowered.data() + at, texts[i].size());
        std::uint64_t p = 0;
        for (size_t b = 0; b < 8; ++b)
            p = (p << 8) | (b < t.size() ? static_cast<unsigned char>(t[b]) : 0u);
        keys[i] = {p, t};
        at += t.size();
    }
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Key& x = keys[size_t(a)];
        const Key& y = keys[size_t(b)];
        return x.prefix != y.prefix ? x.prefix < y.prefix : x.text < y.text;
    });
    benchmark::DoNotOptimize(order.data());
}

// A click on the 品名 header (ascending and descending in turn) against
// the sort of the same keys.
bench::Paired headerSort()
{
    Clerk& c = clerk();
    grid::GridView* tv = c.ensureYear().Tv1;
    QHeaderView* header = tv->header();
    const int logical = tv->modelColumn(tv->columnByField(QStringLiteral("SPName")));
    const std::vector<std::string>& keys = names();
    const bench::Paired p = bench::interleave(
        9, [&] { return bench::timed([&] { emit header->sectionClicked(logical); }); },
        [&] { return bench::timed([&] { sortLoweredKeys(keys); }); });
    tv->clearSorting();
    return p;
}

// ---- grid reset and first paint against a plain table view

// Cells held as texts; a reset rebuilds the model's row-index list, as any
// model over a filtered data set has to. A list longer than the cells
// repeats them, as the grid's longer list repeats the year's lines.
class SimpleModel : public QAbstractTableModel {
public:
    std::vector<std::vector<QString>> cells;
    std::vector<int> rows;
    int columns = 0;
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(rows.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return columns; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(cells[size_t(rows[size_t(i.row())])][size_t(i.column())]) : QVariant();
    }
    void reset(size_t n)
    {
        beginResetModel();
        rows.resize(n);
        const size_t m = std::min(n, cells.size());
        std::iota(rows.begin(), rows.begin() + std::ptrdiff_t(m), 0);
        for (size_t i = m; i < n; ++i)
            rows[i] = rows[i - m];
        endResetModel();
    }
};

// The footer under the plain table: each summed column's numbers held as
// doubles by row, their sums over the model's rows worked out once after a
// reset, when first painted, and drawn in the column's place as the grid
// draws its own.
class PlainFooter : public QWidget {
public:
    struct Summary {
        int column = 0;
        bool count = false;
        QString pattern;
        std::vector<double> numbers;
    };
    const QTableView* table = nullptr;
    const std::vector<int>* rows = nullptr;
    std::vector<Summary> summaries;
    std::vector<QString> texts;   // empty after a reset

    void paintEvent(QPaintEvent*) override
    {
        if (texts.empty())
            for (const Summary& s : summaries) {
                double sum = 0;
                if (s.count)
                    sum = double(rows->size());
                else
                    for (int r : *rows)
                        sum += s.numbers[size_t(r)];
                texts.push_back(grid::formatFloat(s.pattern, data::round4(sum)));
            }
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const QHeaderView* h = table->horizontalHeader();
        const int x0 = table->viewport()->geometry().left() + table->geometry().left();
        p.setClipRect(QRect(x0, 0, table->viewport()->width(), height()));
        for (size_t k = 0; k < summaries.size(); ++k) {
            const int j = summaries[k].column;
            const QRect cell(x0 + h->sectionViewportPosition(j) + 1, 2, h->sectionSize(j) - 2, height() - 4);
            p.setPen(palette().color(QPalette::Mid));
            p.fillRect(cell, palette().color(QPalette::Base));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, texts[k]);
        }
    }
};

// The cells and footer sums the grid shows now: its visible columns in
// their order and widths, rows as high as the grid's, no row header, no
// grid lines, the footer as high as the grid's, the whole as large as the
// whole grid.
struct Plain {
    SimpleModel model;
    QWidget whole;
    QTableView* view;
    PlainFooter* footer;
    Plain() : view(new QTableView(&whole)), footer(new PlainFooter)
    {
        auto* box = new QVBoxLayout(&whole);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        box->addWidget(view, 1);
        box->addWidget(footer);
        grid::GridView* tv = clerk().form->Tv1;
        QList<grid::Column*> cols = tv->columns();
        cols.removeIf([](grid::Column* c) { return !c->isVisible() || c->groupIndex() >= 0; });
        model.columns = int(cols.size());
        const int n = clerk().form->CDS_Main.recordCount();
        model.cells.resize(size_t(n));
        for (int r = 0; r < n; ++r)
            for (grid::Column* col : cols)
                model.cells[size_t(r)].push_back(tv->displayText(r, col));
        footer->table = view;
        footer->rows = &model.rows;
        for (int j = 0; j < cols.size() && tv->isFooterVisible(); ++j) {
            const grid::SummaryKind kind = cols[j]->footerKind();
            if (kind == grid::SummaryKind::None)
                continue;
            PlainFooter::Summary s{j, kind == grid::SummaryKind::Count, cols[j]->footerPattern(), {}};
            if (!s.count)
                for (int r = 0; r < n; ++r) {
                    const data::Value v = tv->value(r, cols[j]);
                    const bool number = v.type() == data::FieldType::Number || v.type() == data::FieldType::Integer;
                    s.numbers.push_back(number ? v.asFloat() : 0);
                }
            footer->summaries.push_back(std::move(s));
        }
        footer->setFixedHeight(tv->findChild<QWidget*>(QStringLiteral("footer"))->height());
        footer->setVisible(tv->isFooterVisible());
        reset(size_t(n));
        view->setModel(&model);
        view->setShowGrid(false);
        view->verticalHeader()->hide();
        const int rowHeight = tv->rowsView()->sizeHintForRow(0);
        view->verticalHeader()->setMinimumSectionSize(rowHeight);
        view->verticalHeader()->setDefaultSectionSize(rowHeight);
        for (int j = 0; j < cols.size(); ++j)
            view->horizontalHeader()->resizeSection(j, cols[j]->width());
        whole.resize(tv->size());
        whole.show();
    }
    void reset(size_t rows)
    {
        model.reset(rows);
        footer->texts.clear();
    }
};

// The grid's model reset over every row that a filter keystroke causes, the
// filter itself not timed: the 品名 box narrows the list, then clears while
// CDS_Main holds its controls, so the grid hears of the whole view changing
// only when they are released. Counts the resets the model really made.
struct ViewChange {
    TfrmSXCKNewList& form;
    QLineEdit* box;
    int resets = 0;
    QMetaObject::Connection counter;

    ViewChange()
        : form(clerk().ensureYear()), box(clerk().box("SPName")),
          counter(QObject::connect(form.Tv1->model(), &QAbstractItemModel::modelReset, [this] { ++resets; }))
    {
    }
    ~ViewChange() { QObject::disconnect(counter); }
    void prepare()
    {
        box->setText(QStringLiteral("坯布249"));
        form.CDS_Main.disableControls();
        box->clear();
        resets = 0;
    }
    void apply() { form.CDS_Main.enableControls(); }
    bool reset(int rows) const { return resets == 1 && form.CDS_Main.recordCount() == rows; }
};

constexpr int kFewRows = kReceipts / 250;   // 品名 坯布249
constexpr int kManyRows = kReceipts * 5;

// The list's lines five times over: the year's lines appended again four
// times to the rows its filter works on, from a copy that shares their
// storage; the next filter change shows them all.
void repeatLines(data::DataSet& lines)
{
    data::DataSet copy;
    copy.setFields(lines.fieldDefs());
    copy.appendRowsOf(lines, {});
    for (int i = 0; i < 4; ++i)
        lines.appendRowsOf(copy, {});
}

// Reset and first paint of the grid against the plain table, in turns: the
// reset over every row, and the first paint of the whole grid (header,
// rows, footer sums) just after a reset to 1,000,000 rows, 200,000 and 800.
struct PaintMeasures {
    bench::Paired reset, paintMany, paintAll, paintFew;
    bool rowsRight = true;
};

PaintMeasures gridPaint()
{
    PaintMeasures m;
    ViewChange change;
    grid::GridView* tv = change.form.Tv1;
    Plain all;
    change.box->setText(QStringLiteral("坯布249"));
    m.rowsRight &= change.form.CDS_Main.recordCount() == kFewRows;
    Plain few;
    change.box->clear();
    constexpr int kRounds = 15;
    m.reset = bench::interleave(
        kRounds,
        [&] {
            change.prepare();
            const double t = bench::timed([&] { change.apply(); });
            m.rowsRight &= change.reset(kReceipts);
            return t;
        },
        [&] {
            all.reset(size_t(kFewRows));   // the same change: from the filtered rows to all
            return bench::timed([&] { all.reset(kReceipts); });
        });
    // The first paint after the rows changed: the grid's reset and the
    // plain table's are not timed, the footer sums they then need are.
    auto paintAfterReset = [&](int rows) {
        return bench::interleave(
            kRounds,
            [&] {
                change.prepare();
                change.apply();
                m.rowsRight &= change.reset(rows);
                return bench::timed([&] { benchmark::DoNotOptimize(tv->grab()); });
            },
            [&] {
                all.reset(size_t(rows));
                return bench::timed([&] { benchmark::DoNotOptimize(all.whole.grab()); });
            });
    };
    m.paintAll = paintAfterReset(kReceipts);
    m.paintFew = bench::interleave(
        kRounds,
        [&] {
            change.box->clear();
            change.box->setText(QStringLiteral("坯布249"));
            m.rowsRight &= change.form.CDS_Main.recordCount() == kFewRows;
            return bench::timed([&] { benchmark::DoNotOptimize(tv->grab()); });
        },
        [&] {
            few.reset(few.model.cells.size());
            return bench::timed([&] { benchmark::DoNotOptimize(few.whole.grab()); });
        });
    change.box->clear();
    repeatLines(change.form.ADOQueryMain);
    m.paintMany = paintAfterReset(kManyRows);
    clerk().openYear();
    return m;
}

// ---- export of 100,000 rows

std::string exportFile(const char* name)
{
    return (std::filesystem::path(dbFile()).parent_path() / name).string();
}

TfrmSXCKNewList& halfYear()
{
    Clerk& c = clerk();
    if (!c.form || c.form->CDS_Main.recordCount() != kFirstHalf)
        c.open(QDate(2026, 1, 1), QDate(2026, 6, 30));
    return *c.form;
}

// The workbook the export writes, cell by cell from values read beforehand:
// the captions in bold with the columns' widths, numbers in their column's
// format, dates as dates, ticks as booleans, the footer's sums in bold.
std::function<void()> exportLoop(TfrmSXCKNewList& form)
{
    grid::GridView& tv = *form.Tv1;
    using Cell = std::variant<std::monostate, double, lxw_datetime, std::string, bool>;
    struct Col {
        std::string caption;
        double width;
        std::string numbers, footer;   // spreadsheet formats
        std::optional<double> sum;
    };
    std::vector<Col> cols;
    std::vector<std::vector<Cell>> rows(size_t(form.CDS_Main.recordCount()));
    for (grid::Column* col : tv.columns()) {
        if (!col->isVisible() || col->groupIndex() >= 0)
            continue;
        const data::Value sum = tv.isFooterVisible() ? tv.footerValue(col) : data::Value();
        cols.push_back({col->caption().toStdString(), std::max(col->width() / 7.0, 4.0),
                        grid::toSpreadsheetFormat(col->displayFormat()).toStdString(),
                        grid::toSpreadsheetFormat(col->footerFormat()).toStdString(),
                        sum.isNull() ? std::nullopt : std::optional<double>(sum.asFloat())});
        for (int r = 0; r < int(rows.size()); ++r) {
            const data::Value v = tv.value(r, col);
            Cell cell;
            if (col->editor() == grid::Editor::Check)
                cell = !v.isNull() && v.asBoolean();
            else if (v.type() == data::FieldType::Number || v.type() == data::FieldType::Integer)
                cell = v.asFloat();
            else if (v.type() == data::FieldType::Boolean)
                cell = v.asBoolean();
            else if (v.type() == data::FieldType::DateTime) {
                const text::DateTime d = v.asDateTime();
                cell = lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0};
            } else if (v.type() == data::FieldType::Text && !v.asString().empty())
                cell = v.asString();
            rows[size_t(r)].push_back(std::move(cell));
        }
    }
    const std::string file = exportFile("loop.xlsx");
    return [cols = std::move(cols), rows = std::move(rows), file] {
        lxw_workbook* book = workbook_new(file.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        std::map<std::string, lxw_format*> formats;
        auto format = [&](const std::string& pattern, bool bold) {
            lxw_format*& f = formats[(bold ? "b:" : "n:") + pattern];
            if (!f) {
                f = workbook_add_format(book);
                if (!pattern.empty())
                    format_set_num_format(f, pattern.c_str());
                if (bold)
                    format_set_bold(f);
            }
            return f;
        };
        lxw_format* date = format("yyyy-mm-dd", false);
        std::vector<lxw_format*> numbers;
        for (size_t j = 0; j < cols.size(); ++j) {
            worksheet_set_column(sheet, lxw_col_t(j), lxw_col_t(j), cols[j].width, nullptr);
            worksheet_write_string(sheet, 0, lxw_col_t(j), cols[j].caption.c_str(), format("", true));
            numbers.push_back(format(cols[j].numbers, false));
        }
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t j = 0; j < rows[r].size(); ++j) {
                const Cell& cell = rows[r][j];
                const auto row = lxw_row_t(r + 1);
                const auto col = lxw_col_t(j);
                if (auto* d = std::get_if<double>(&cell))
                    worksheet_write_number(sheet, row, col, *d, numbers[j]);
                else if (auto* t = std::get_if<std::string>(&cell))
                    worksheet_write_string(sheet, row, col, t->c_str(), nullptr);
                else if (auto* dt = std::get_if<lxw_datetime>(&cell))
                    worksheet_write_datetime(sheet, row, col, const_cast<lxw_datetime*>(dt), date);
                else if (auto* b = std::get_if<bool>(&cell))
                    worksheet_write_boolean(sheet, row, col, *b, nullptr);
            }
        for (size_t j = 0; j < cols.size(); ++j)
            if (cols[j].sum)
                worksheet_write_number(sheet, lxw_row_t(rows.size() + 1), lxw_col_t(j), *cols[j].sum,
                                       format(cols[j].footer, true));
        workbook_close(book);
    };
}

// The grid's export of the first half year against the loop.
bench::Paired exportXlsx(bool& rowsRight)
{
    TfrmSXCKNewList& form = halfYear();
    rowsRight &= form.CDS_Main.recordCount() == kFirstHalf;
    const std::function<void()> loop = exportLoop(form);
    const QString file = QString::fromStdString(exportFile("grid.xlsx"));
    return bench::interleave(
        5, [&] { return bench::timed([&] { grid::exportXlsx(*form.Tv1, file); }); },
        [&] { return bench::timed(loop); });
}

// Peak resident memory while a list opens and refreshes over the whole
// range, against the text size of the rows it then holds.
std::pair<double, double> peakMemory()
{
    Clerk& c = clerk();
    // Fonts, styles and the connection's page cache loaded before measuring:
    // they are the process's, whichever lists it opens.
    c.openYear();
    c.form.reset();
    malloc_trim(0);
    const size_t before = statusBytes("VmRSS");
    resetPeak();
    c.openYear();
    const size_t peak = statusBytes("VmHWM");
    const data::DataSet& cds = c.form->CDS_Main;
    const int fields = c.form->ADOQueryMain.fieldCount();
    double textBytes = 0;
    for (int r = 0; r < cds.recordCount(); ++r)
        for (int f = 0; f < fields; ++f)
            textBytes += double(cds.valueAt(r, f).asString().size());
    return {double(peak - before), textBytes};
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Gui gui(argc, argv);
    dbFile();
    const auto [peak, textBytes] = peakMemory();
    theClerk.reset();
    bool ok = true;
    bool rowsRight = true;
    ok &= bench::report("open + 刷新, 200,000 lines / bare statement", openAndRefresh(rowsRight), 1.2);
    ok &= bench::report("filter keystroke matching every line / row-index list",
                        typeFilter("", "坯布", kReceipts, rowsRight), 5, 0.05);
    ok &= bench::report("first filter keystroke after 刷新 / row-index list over the loaded rows",
                        typeFilter("", "坯布", kReceipts, rowsRight, true), 5, 0.05);
    ok &= bench::report("filter change / row-index list", typeFilter("坯布", "坯布1", -1, rowsRight), 5, 0.05);
    ok &= bench::report("filter clear / row-index list", typeFilter("坯布", "", kReceipts, rowsRight), 5, 0.05);
    ok &= bench::report("header sort / std::stable_sort of the lowered keys with prefixes", headerSort(), 2);
    const PaintMeasures paint = gridPaint();
    rowsRight &= paint.rowsRight;
    ok &= bench::report("grid model reset, 200,000 rows / plain QTableView over a row-index model", paint.reset, 3);
    ok &= bench::report("grid first paint, whole widget with footer sums, 1,000,000 rows / plain QTableView with "
                        "the same sums", paint.paintMany, 2);
    ok &= bench::report("grid first paint, whole widget with footer sums, 200,000 rows / plain QTableView with "
                        "the same sums", paint.paintAll, 2);
    ok &= bench::report("grid first paint, whole widget with footer sums, 800 rows / plain QTableView with "
                        "the same sums", paint.paintFew, 2);
    ok &= bench::report("xlsx export, 100,000 rows / libxlsxwriter loop", exportXlsx(rowsRight), 1.2);
    ok &= bench::reportSize("peak memory of the open list / text size of its rows", peak, textBytes, 2.5);
    if (!rowsRight)
        std::printf("lists: a measure did not show the rows it should, misses\n");
    ok &= rowsRight;
    theClerk.reset();
    bench::removeScratch("lists");
    return ok ? 0 : 1;
}
