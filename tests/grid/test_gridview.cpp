#include "fixture.h"

#include "grid/format.h"
#include "grid/layout.h"
#include "tests/support/grid_pixels.h"
#include "tests/support/pixels.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTableView>
#include <QTreeView>

#include <functional>

namespace gridtest {
namespace {

using grid::Column;
using grid::RowKind;
using grid::SummaryKind;
using State = data::DataSet::State;

// Chinese text arrives through the input method, as it does on a desk.
void typeText(QWidget* w, const QString& text)
{
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QApplication::sendEvent(w, &ev);
}

// Enter in a cell editor; the view commits on its next turn.
void pressEnter(QWidget* editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class GridViewTest : public GridFixture {
protected:
    QModelIndex cell(int row, Column* c) const
    {
        QAbstractItemModel* m = view->model();
        // Data rows of an ungrouped view are the top-level rows in view order.
        for (int r = 0; r < m->rowCount(); ++r) {
            QModelIndex i = m->index(r, view->modelColumn(c));
            if (i.data(grid::DataRowRole).toInt() == row && RowKind(i.data(grid::RowKindRole).toInt()) == RowKind::Data)
                return i;
        }
        return QModelIndex();
    }
    int currentRow() const { return view->rowsView()->currentIndex().data(grid::DataRowRole).toInt(); }

    // Top-level rows as (kind, text of the column) pairs, children of groups included.
    std::vector<std::pair<RowKind, QString>> rowsOf(Column* c) const
    {
        std::vector<std::pair<RowKind, QString>> out;
        QAbstractItemModel* m = view->model();
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                QModelIndex i = m->index(r, view->modelColumn(c), parent);
                out.push_back({RowKind(i.data(grid::RowKindRole).toInt()), i.data().toString()});
                walk(m->index(r, 0, parent));
            }
        };
        walk(QModelIndex());
        return out;
    }
};

// ---- editing

TEST_F(GridViewTest, TypedCellIsPostedToTheDataSetAndAnnounced)
{
    QSignalSpy committed(view.get(), &grid::GridView::editCommitted);
    QSignalSpy columnSignal(qty, &Column::editValueChanged);

    ASSERT_TRUE(view->setCellText(3, qty, QStringLiteral("12.5")));
    EXPECT_EQ(at(3, "Qty"), Value(12.5));
    EXPECT_EQ(ds->state(), State::Browse);
    EXPECT_EQ(ds->recNo(), 3);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).value<Column*>(), qty);
    EXPECT_EQ(committed.at(0).at(1).toString(), QStringLiteral("Qty"));
    EXPECT_EQ(columnSignal.count(), 1);

    // The same value again changes nothing and posts nothing.
    ASSERT_TRUE(view->setCellText(3, qty, QStringLiteral("12.50")));
    EXPECT_EQ(committed.count(), 1);

    // Clearing a cell stores null; thousands separators are accepted.
    ASSERT_TRUE(view->setCellText(3, note, QString()));
    EXPECT_TRUE(at(3, "Note").isNull());
    ASSERT_TRUE(view->setCellText(0, qty, QStringLiteral("1,234.5")));
    EXPECT_EQ(at(0, "Qty"), Value(1234.5));
    ASSERT_TRUE(view->setCellText(0, piqty, QStringLiteral("7")));
    EXPECT_EQ(at(0, "PiQty"), Value(7));
}

TEST_F(GridViewTest, BadNumbersAndDatesAreRefusedAndLoseNothing)
{
    QSignalSpy failed(view.get(), &grid::GridView::editFailed);
    EXPECT_FALSE(view->setCellText(0, qty, QStringLiteral("12kg")));
    EXPECT_FALSE(view->setCellText(0, crtime, QStringLiteral("2024-13-45")));
    EXPECT_FALSE(view->setCellText(0, piqty, QStringLiteral("1.5")));
    ASSERT_EQ(failed.count(), 3);
    EXPECT_TRUE(failed.at(0).at(1).toString().contains(QStringLiteral("12kg")));
    EXPECT_TRUE(failed.at(1).at(1).toString().contains(QStringLiteral("2024-13-45")));
    EXPECT_EQ(at(0, "Qty"), Value(10.5));
    EXPECT_EQ(at(0, "PiQty"), Value(2));
    EXPECT_EQ(at(0, "CRTime"), Value(DateTime::fromParts(2024, 3, 1)));
    EXPECT_EQ(ds->state(), State::Browse);
}

// A comma is read only between groups of three digits before the point; any
// other comma makes the text no number, refused aloud, the cell unchanged.
TEST_F(GridViewTest, GroupSeparatorsAreReadOnlyBetweenGroupsOfThree)
{
    struct Case {
        Column* column;
        const char* typed;
        Value stored;   // null: refused
    };
    const Case cases[] = {
        {qty, "1,500", Value(1500.0)},
        {qty, "12,345.5", Value(12345.5)},
        {qty, "-1,234,567.25", Value(-1234567.25)},
        {qty, "+1,000.", Value(1000.0)},
        {piqty, "1,500", Value(1500)},
        {qty, "1,5", Value()},
        {qty, "1,50", Value()},
        {qty, "1,5000", Value()},
        {qty, ",500", Value()},
        {qty, "1500,000", Value()},
        {qty, "1,,500", Value()},
        {qty, "1,500,00", Value()},
        {qty, "1.500,5", Value()},
        {qty, "12,345.5,0", Value()},
        {piqty, "1,5", Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(view->setCellText(1, qty, QStringLiteral("2")));
        ASSERT_TRUE(view->setCellText(1, piqty, QStringLiteral("2")));
        QSignalSpy failed(view.get(), &grid::GridView::editFailed);
        const bool taken = view->setCellText(1, c.column, QString::fromUtf8(c.typed));
        const Value now = at(1, c.column == qty ? "Qty" : "PiQty");
        if (c.stored.isNull()) {
            EXPECT_FALSE(taken);
            ASSERT_EQ(failed.count(), 1);
            EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("无效的数值: ") + c.typed);
            EXPECT_EQ(now.asFloat(), 2);
        } else {
            EXPECT_TRUE(taken);
            EXPECT_EQ(failed.count(), 0);
            EXPECT_EQ(now, c.stored);
        }
    }

    // Typed into the cell's editor, a misplaced comma keeps the editor open.
    view->show();
    QAbstractItemView* rows = view->rowsView();
    rows->setCurrentIndex(cell(0, qty));
    ASSERT_TRUE(view->showEditor());
    auto* edit = rows->findChild<QLineEdit*>(QStringLiteral("cellEditor"));
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1,5"));
    pressEnter(edit);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
    EXPECT_EQ(at(0, "Qty"), Value(10.5));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1,050"));
    pressEnter(edit);
    EXPECT_EQ(at(0, "Qty"), Value(1050.0));
}

// A fixed pick list takes one of its items, typed in any letter case, and
// refuses any other text aloud; a cell merely passed through keeps its value,
// item or not.
TEST_F(GridViewTest, AFixedPickListTakesItsItemsOnly)
{
    note->setEditor(grid::Editor::PickList);
    note->setPickItems({{QStringLiteral("Kg"), QString()}, {QStringLiteral("M"), QString()}, {QStringLiteral("Y"), QString()}});
    QSignalSpy failed(view.get(), &grid::GridView::editFailed);
    EXPECT_TRUE(view->setCellText(1, note, QStringLiteral(" kg ")));
    EXPECT_EQ(at(1, "Note"), Value("Kg"));
    EXPECT_FALSE(view->setCellText(1, note, QStringLiteral("Kgs")));
    EXPECT_EQ(at(1, "Note"), Value("Kg"));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("无效的选项: Kgs"));
    EXPECT_TRUE(view->setCellText(1, note, QString()));
    EXPECT_TRUE(at(1, "Note").isNull());
    note->setPickListFixed(false);
    EXPECT_TRUE(view->setCellText(1, note, QStringLiteral("Kgs")));
    EXPECT_EQ(at(1, "Note"), Value("Kgs"));
    note->setPickListFixed(true);

    view->show();
    QAbstractItemView* rows = view->rowsView();
    auto editorOn = [&](int row) {
        rows->setCurrentIndex(cell(row, note));
        EXPECT_TRUE(view->showEditor());
        return QPointer<QComboBox>(rows->findChild<QComboBox*>(QStringLiteral("cellEditor")));
    };
    QPointer<QComboBox> combo = editorOn(0);   // 备注一, no item
    ASSERT_TRUE(combo);
    ASSERT_TRUE(combo->lineEdit());
    pressEnter(combo->lineEdit());
    EXPECT_FALSE(combo);
    EXPECT_EQ(at(0, "Note"), Value("备注一"));
    EXPECT_EQ(failed.count(), 1);

    combo = editorOn(2);
    ASSERT_TRUE(combo && combo->lineEdit());
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("X"));
    pressEnter(combo->lineEdit());
    EXPECT_TRUE(combo && combo->isVisible());
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("X"));
    EXPECT_TRUE(at(2, "Note").isNull());
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(1).at(1).toString(), QStringLiteral("无效的选项: X"));
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("y"));
    pressEnter(combo->lineEdit());
    EXPECT_EQ(at(2, "Note"), Value("Y"));
}

// Rows replaced under an open editor (a line the window appends) close the
// editor unposted, quietly: its text goes to no cell, least of all to the
// line being built.
TEST_F(GridViewTest, RowsReplacedUnderAnOpenEditorCloseItUnposted)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type == QtWarningMsg && m.startsWith(QLatin1String("QAbstractItemView")))
            warnings << m;
    });
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QAbstractItemView* rows = view->rowsView();
    rows->setCurrentIndex(cell(0, qty));
    ASSERT_TRUE(view->showEditor());
    QPointer<QLineEdit> edit = rows->findChild<QLineEdit*>(QStringLiteral("cellEditor"));
    ASSERT_TRUE(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("130"));
    ds->append();
    ds->setValue("SPID", Value("RK006"));
    ds->post();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    EXPECT_FALSE(edit);
    EXPECT_EQ(at(0, "Qty"), Value(10.5));
    ASSERT_EQ(ds->recordCount(), 6);
    EXPECT_TRUE(at(5, "Qty").isNull());
}

TEST_F(GridViewTest, DateCellsShowAndTakeTheDateWithoutTime)
{
    EXPECT_EQ(view->displayText(1, crtime), QStringLiteral("2024-03-02"));   // stored with 14:30
    ASSERT_TRUE(view->setCellText(1, crtime, QStringLiteral("2024-3-5 08:15")));
    EXPECT_EQ(at(1, "CRTime"), Value(DateTime::fromParts(2024, 3, 5)));
    ASSERT_TRUE(view->setCellText(1, crtime, QString()));
    EXPECT_TRUE(at(1, "CRTime").isNull());
}

TEST_F(GridViewTest, EditorCommitsOnEnterAndMovesToTheNextFocusableCell)
{
    view->setEnterToNextCell(true);
    qty->setFocusable(false);   // skipped on the way from 品名 to 匹数
    spname->setSortOrder(grid::SortOrder::Ascending);   // the edited row moves while it is committed
    view->show();
    QAbstractItemView* tree = view->rowsView();
    tree->setCurrentIndex(cell(2, spname));
    EXPECT_EQ(ds->recNo(), 2);
    ASSERT_TRUE(view->showEditor());
    auto* edit = tree->findChild<QLineEdit*>(QStringLiteral("cellEditor"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("色布"));
    edit->selectAll();
    typeText(edit, QStringLiteral("新品名"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();   // the view commits on its next turn

    EXPECT_EQ(at(2, "SPName"), Value("新品名"));
    EXPECT_EQ(ds->state(), State::Browse);
    EXPECT_EQ(view->focusedColumn(), piqty);
    EXPECT_EQ(currentRow(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->model()->index(2, 0).data(grid::DataRowRole).toInt(), 2);   // 坯布, 坯布B, 新品名, 白坯, 白坯
    EXPECT_EQ(view->focusedColumn(), piqty);
    EXPECT_EQ(currentRow(), 2);

    // Enter on the last cell goes to the first focusable cell of the next row on screen.
    spname->setSortOrder(grid::SortOrder::None);
    view->setFocusedColumn(note);
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(view->focusedColumn(), ssel);
}

TEST_F(GridViewTest, NewRowOfAnEmptyEntryGridIsTypedIntoAndPosted)
{
    ds->emptyDataSet();
    ds->append();
    ASSERT_EQ(view->model()->rowCount(), 1);
    ASSERT_TRUE(view->setCellText(0, spname, QStringLiteral("坯布")));
    EXPECT_EQ(ds->state(), State::Browse);
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(at(0, "SPName"), Value("坯布"));
}

struct EditCase {
    const char* name;
    std::function<void(GridViewTest&)> setup;
    int row;
    bool editable;
};

TEST_F(GridViewTest, CellsRefuseEditsWhereTheViewColumnOrRowIsReadOnly)
{
    const std::vector<EditCase> cases = {
        {"plain cell", [](GridViewTest&) {}, 1, true},
        {"view not editable", [](GridViewTest& t) { t.view->setEditable(false); }, 1, false},
        {"whole-row selection", [](GridViewTest& t) { t.view->setCellSelect(false); }, 1, false},
        {"read-only columns", [](GridViewTest& t) { t.note->setReadOnly(true); t.ssel->setReadOnly(true); }, 1, false},
        {"columns without focus", [](GridViewTest& t) { t.note->setFocusable(false); t.ssel->setFocusable(false); }, 1, false},
        {"read-only row", [](GridViewTest& t) { t.view->setRowReadOnly([&t](int r) { return t.at(r, "SPID") == Value("RK002"); }); }, 1, false},
        {"row beside a read-only row", [](GridViewTest& t) { t.view->setRowReadOnly([&t](int r) { return t.at(r, "SPID") == Value("RK002"); }); }, 2, true},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.setup(*this);
        const Value noteBefore = at(c.row, "Note");
        const bool tickBefore = at(c.row, "Ssel") == Value(true);
        EXPECT_EQ(view->canEdit(c.row, note), c.editable);
        EXPECT_EQ(bool(view->model()->flags(cell(c.row, note)) & Qt::ItemIsEditable), c.editable);
        EXPECT_EQ(view->setCellText(c.row, note, QStringLiteral("改")), c.editable);
        EXPECT_EQ(view->toggleCheck(c.row, ssel), c.editable);
        EXPECT_EQ(at(c.row, "Note"), c.editable ? Value("改") : noteBefore);
        EXPECT_EQ(at(c.row, "Ssel") == Value(true), c.editable ? !tickBefore : tickBefore);
        EXPECT_EQ(ds->state(), State::Browse);
    }
}

TEST_F(GridViewTest, CheckCellsShowNullUntickedAndPostAtOnce)
{
    EXPECT_EQ(cell(1, ssel).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);   // null
    EXPECT_EQ(cell(2, ssel).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(cell(1, ssel).data(Qt::DisplayRole).toString().isEmpty());

    view->show();
    QAbstractItemView* tree = view->rowsView();
    QSignalSpy committed(view.get(), &grid::GridView::editCommitted);
    const QPoint centre = tree->visualRect(cell(1, ssel)).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(at(1, "Ssel"), Value(true));
    EXPECT_EQ(ds->state(), State::Browse);
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_EQ(committed.count(), 1);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(at(1, "Ssel"), Value(false));
}

TEST_F(GridViewTest, ButtonCellsAnnounceTheirButtonAfterPostingTypedText)
{
    spname->setEditor(grid::Editor::Button);          // typed text and a picker
    crtype->setEditor(grid::Editor::Button);
    crtype->setReadOnly(true);                        // only the picker fills it
    QSignalSpy viewSignal(view.get(), &grid::GridView::buttonClicked);
    QSignalSpy columnSignal(crtype, &Column::buttonClicked);

    EXPECT_FALSE(view->canEdit(0, crtype));
    EXPECT_TRUE(view->pressButton(0, crtype));
    EXPECT_EQ(columnSignal.count(), 1);
    ASSERT_EQ(viewSignal.count(), 1);
    EXPECT_EQ(viewSignal.at(0).at(0).value<Column*>(), crtype);

    view->show();
    QAbstractItemView* tree = view->rowsView();
    tree->setCurrentIndex(cell(3, spname));
    ASSERT_TRUE(view->showEditor());
    auto* edit = tree->findChild<QLineEdit*>(QStringLiteral("cellText"));
    auto* button = tree->findChild<QToolButton*>(QStringLiteral("cellButton"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(button, nullptr);
    edit->selectAll();
    typeText(edit, QStringLiteral("白坯"));
    Value seen;
    QObject::connect(spname, &Column::buttonClicked, [&] { seen = at(3, "SPName"); });
    button->click();
    EXPECT_EQ(seen, Value("白坯"));
    EXPECT_EQ(viewSignal.count(), 2);

    // A read-only row offers no button.
    view->setRowReadOnly([](int r) { return r == 0; });
    EXPECT_FALSE(view->pressButton(0, crtype));
}

TEST_F(GridViewTest, FixedPickListPostsTheChosenItemAtOnce)
{
    crtype->setEditor(grid::Editor::PickList);
    crtype->setPickItems({{QStringLiteral("采购入库"), QString()}, {QStringLiteral("加工入库"), QString()},
                          {QStringLiteral("期初入库"), QString()}});
    crtype->setImmediatePost(true);
    view->show();
    QAbstractItemView* tree = view->rowsView();
    tree->setCurrentIndex(cell(0, crtype));
    ASSERT_TRUE(view->showEditor());
    auto* combo = tree->findChild<QComboBox*>(QStringLiteral("cellEditor"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("采购入库"));
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(at(0, "CRType"), Value("期初入库"));
    EXPECT_EQ(ds->state(), State::Browse);
}

// The delegate writes into the model it is handed, as every item delegate
// does: a proxy between it and the grid sees the typed text and the tick.
TEST_F(GridViewTest, DelegateWritesThroughTheModel)
{
    class Recording : public QIdentityProxyModel {
    public:
        std::vector<std::pair<int, QVariant>> writes;   // role, value
        bool setData(const QModelIndex& index, const QVariant& value, int role) override
        {
            writes.push_back({role, value});
            return QIdentityProxyModel::setData(index, value, role);
        }
    } proxy;
    proxy.setSourceModel(view->model());
    view->show();
    QAbstractItemView* tree = view->rowsView();
    QAbstractItemDelegate* delegate = tree->itemDelegate();

    tree->setCurrentIndex(cell(1, note));
    ASSERT_TRUE(view->showEditor());
    auto* edit = tree->findChild<QLineEdit*>(QStringLiteral("cellEditor"));
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("改过"));
    delegate->setModelData(edit, &proxy, proxy.mapFromSource(cell(1, note)));
    ASSERT_EQ(proxy.writes.size(), 1u);
    EXPECT_EQ(proxy.writes[0].first, int(Qt::EditRole));
    EXPECT_EQ(proxy.writes[0].second.toString(), QStringLiteral("改过"));
    EXPECT_EQ(at(1, "Note"), Value("改过"));

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QStyleOptionViewItem option;
    option.rect = tree->visualRect(cell(1, ssel));
    EXPECT_TRUE(delegate->editorEvent(&space, &proxy, option, proxy.mapFromSource(cell(1, ssel))));
    ASSERT_EQ(proxy.writes.size(), 2u);
    EXPECT_EQ(proxy.writes[1].first, int(Qt::CheckStateRole));
    EXPECT_EQ(at(1, "Ssel"), Value(true));
    EXPECT_EQ(ds->state(), State::Browse);
}

// ---- focus and the data set's cursor

// Where the only cell that takes the focus lies far to the right, the grid
// still opens at its first column and stays there as the row changes; the
// columns scroll only to follow the focus moving to another column.
TEST_F(GridViewTest, OpensAtTheFirstColumnWhereverTheFocusRests)
{
    // Columns first, then the rows, as a window builds its grid.
    TearDown();
    ds = receiptLines();
    view = std::make_unique<grid::GridView>();
    for (const char* field : {"SPID", "CRType", "SPName", "Qty", "Note"}) {
        Column* c = view->addColumn(QString::fromUtf8(field));
        c->setWidth(200);
        c->setFocusable(std::string_view(field) == "Note");
    }
    Column* first = view->columnByField(QStringLiteral("SPID"));
    qty = view->columnByField(QStringLiteral("Qty"));
    note = view->columnByField(QStringLiteral("Note"));
    view->setDataSet(ds.get());
    view->resize(420, 200);
    view->show();
    QAbstractItemView* tree = view->rowsView();
    QScrollBar* bar = tree->horizontalScrollBar();
    view->grab();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(view->focusedColumn(), note);
    EXPECT_EQ(bar->value(), 0);

    ds->moveTo(3);   // the cursor moves
    view->grab();
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(ds->recNo(), 4);
    EXPECT_EQ(bar->value(), 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(cell(1, first)).center());
    EXPECT_EQ(ds->recNo(), 1);   // the row takes the focus, the cell stays on 备注
    EXPECT_EQ(view->focusedColumn(), note);
    EXPECT_EQ(bar->value(), 0);
    ds->setFiltered(true);       // a reset of the rows
    view->grab();
    EXPECT_EQ(bar->value(), 0);

    qty->setFocusable(true);
    view->setFocusedColumn(qty);   // to another column: the columns follow
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualRect(cell(1, qty))));
}

TEST_F(GridViewTest, FocusedRowIsTheDataSetCursorBothWays)
{
    view->show();
    QSignalSpy moved(view.get(), &grid::GridView::focusedRowChanged);
    ds->moveTo(2);
    EXPECT_EQ(currentRow(), 2);
    view->rowsView()->setCurrentIndex(cell(4, spname));
    EXPECT_EQ(ds->recNo(), 4);
    EXPECT_GE(moved.count(), 2);

    // Sorted by quantity, descending: the first row on screen is RK001.
    qty->setSortOrder(grid::SortOrder::Descending);
    EXPECT_EQ(ds->recNo(), 4);
    EXPECT_EQ(currentRow(), 4);
    QAbstractItemModel* m = view->model();
    EXPECT_EQ(m->index(0, view->modelColumn(spid)).data().toString(), QStringLiteral("RK001"));
    EXPECT_EQ(m->index(4, view->modelColumn(spid)).data().toString(), QStringLiteral("RK005"));
    view->rowsView()->setCurrentIndex(m->index(1, view->modelColumn(spid)));
    EXPECT_EQ(ds->recNo(), 3);   // RK004, quantity 2.25

    // An edit that changes the order moves the row; the cursor stays on it.
    ASSERT_TRUE(view->setCellText(3, qty, QStringLiteral("100")));
    EXPECT_EQ(m->index(0, view->modelColumn(spid)).data().toString(), QStringLiteral("RK004"));
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(currentRow(), 3);
}

TEST_F(GridViewTest, MouseClicksAndDoubleClicksActOnTheClickedRow)
{
    view->show();
    QAbstractItemView* tree = view->rowsView();
    int rowAtPress = -1;
    QObject::connect(view.get(), &grid::GridView::mousePressed, [&] { rowAtPress = ds->recNo(); });
    QSignalSpy cellDouble(view.get(), &grid::GridView::cellDoubleClicked);
    QSignalSpy viewDouble(view.get(), &grid::GridView::doubleClicked);
    view->setEditable(false);

    const QPoint p = tree->visualRect(cell(3, spname)).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(rowAtPress, 3);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, p);
    ASSERT_EQ(cellDouble.count(), 1);
    EXPECT_EQ(cellDouble.at(0).at(0).value<Column*>(), spname);
    EXPECT_EQ(cellDouble.at(0).at(1).toInt(), 3);
    EXPECT_EQ(viewDouble.count(), 1);
    EXPECT_EQ(ds->recNo(), 3);
}

TEST_F(GridViewTest, IncrementalSearchFindsTheRowInTheFocusedColumn)
{
    view->setEditable(false);
    view->show();
    view->setFocusedColumn(spname);
    view->rowsView()->keyboardSearch(QStringLiteral("白"));
    EXPECT_EQ(ds->recNo(), 1);

    view->setIncSearch(false);
    ds->first();
    view->rowsView()->keyboardSearch(QStringLiteral("色"));
    EXPECT_EQ(ds->recNo(), 0);
}

TEST_F(GridViewTest, DataSetFilterAndRowChangesReachTheView)
{
    ds->setFilter("CRType = '加工入库'");
    ds->setFiltered(true);
    EXPECT_EQ(view->model()->rowCount(), 3);
    ds->moveTo(1);
    ds->setValue("SPName", Value("改名"));
    EXPECT_EQ(cell(1, spname).data().toString(), QStringLiteral("改名"));   // the edit buffer shows
    ds->cancel();
    EXPECT_EQ(cell(1, spname).data().toString(), QStringLiteral("色布"));
}

// ---- summaries

TEST_F(GridViewTest, FooterSumsAreRoundedAndCountsCountRows)
{
    qty->setFooterKind(SummaryKind::Sum);
    qty->setFooterFormat(QStringLiteral("#,0.00"));
    piqty->setFooterKind(SummaryKind::Sum);
    spid->setFooterKind(SummaryKind::Count);
    view->setFooterVisible(true);

    EXPECT_EQ(view->footerValue(qty), Value(12.75));
    EXPECT_EQ(view->footerText(qty), QStringLiteral("12.75"));
    EXPECT_EQ(view->footerText(piqty), QStringLiteral("10"));   // the null adds nothing
    EXPECT_EQ(view->footerText(spid), QStringLiteral("5"));
    EXPECT_TRUE(view->footerText(note).isEmpty());

    // 0.1 + 0.2 - 0.3 is not 0 in binary; the footer shows 0.
    ds->setFilter("CRType = '加工入库'");
    ds->setFiltered(true);
    EXPECT_EQ(view->footerValue(qty), Value(0.0));
    EXPECT_EQ(view->footerText(qty), QStringLiteral("0.00"));
    qty->setFooterFormat(QString());
    EXPECT_EQ(view->footerText(qty), QStringLiteral("0"));

    // An edited cell shows in the footer at once.
    ASSERT_TRUE(view->setCellText(0, qty, QStringLiteral("1.1")));
    EXPECT_EQ(view->footerText(qty), QStringLiteral("1"));
    EXPECT_EQ(view->footerText(spid), QStringLiteral("3"));

    ds->emptyDataSet();
    EXPECT_TRUE(view->footerText(qty).isEmpty());
    EXPECT_EQ(view->footerText(spid), QStringLiteral("0"));
}

// The footer's sums, read once for the rows, follow each change of them.
TEST_F(GridViewTest, FooterSumsFollowEditsRemovalsFiltersAndReloads)
{
    qty->setFooterKind(SummaryKind::Sum);
    piqty->setFooterKind(SummaryKind::Sum);
    view->setFooterVisible(true);
    view->show();
    auto expectFooter = [&](const char* step, double qtySum, double piqtySum) {
        SCOPED_TRACE(step);
        EXPECT_EQ(view->footerValue(qty), Value(data::round4(qtySum)));
        EXPECT_EQ(view->footerValue(piqty), Value(data::round4(piqtySum)));
    };
    expectFooter("shown", 12.75, 10);
    ASSERT_TRUE(view->setCellText(3, qty, QStringLiteral("100")));
    expectFooter("cell edited", 110.5, 10);
    ds->moveTo(0);
    ds->setValue("PiQty", Value(20));
    expectFooter("edit open", 110.5, 28);
    ds->post();
    ds->moveTo(1);
    ds->remove();
    expectFooter("row removed", 110.4, 27);
    ds->setFilter("CRType = '加工入库'");
    ds->setFiltered(true);
    expectFooter("filtered", -0.1, 3);
    ds->setFiltered(false);
    expectFooter("filter off", 110.4, 27);
    ds->disableControls();   // a reload tells the view once
    ds->emptyDataSet();
    ds->appendRow({"RK101", "采购入库", "坯布", 7.25, 1, Value(), Value(), Value()});
    ds->appendRow({"RK102", "采购入库", "坯布", 0.5, 2, Value(), Value(), Value()});
    ds->first();
    ds->enableControls();
    expectFooter("reloaded", 7.75, 3);
}

TEST_F(GridViewTest, GroupRowsAndGroupFootersShowTheSummariesOfTheirGroup)
{
    // What the frame's group-summary routine sets up for a summed and a counted column.
    qty->setFooterKind(SummaryKind::Sum);
    spid->setFooterKind(SummaryKind::Count);
    grid::SummaryGroup& g = view->addSummaryGroup();
    g.clearLinks();
    for (Column* c : view->columns()) {
        if (c->footerKind() == SummaryKind::Sum) {
            g.addItem(c, SummaryKind::Sum, c->caption().trimmed() + QStringLiteral("小计=#,0.0"));
            c->setGroupFooterKind(SummaryKind::Sum);
            c->setGroupFooterFormat(QStringLiteral("#,0.00"));
        } else if (c->footerKind() == SummaryKind::Count) {
            c->setGroupFooterKind(SummaryKind::Count);
            g.addItem(c, SummaryKind::Count);
        } else {
            g.addLink(c);
        }
    }
    view->groupBy(crtype);
    ASSERT_TRUE(view->isGrouped());
    EXPECT_TRUE(view->header()->isSectionHidden(view->modelColumn(crtype)));

    using Row = std::pair<RowKind, QString>;
    const std::vector<Row> expected = {
        {RowKind::Group, QStringLiteral("入库类型 : 加工入库 (3, 数量小计=0.0)")},
        {RowKind::Data, QStringLiteral("0.1")},
        {RowKind::Data, QStringLiteral("0.2")},
        {RowKind::Data, QStringLiteral("-0.3")},
        {RowKind::GroupFooter, QStringLiteral("0.00")},
        {RowKind::Group, QStringLiteral("入库类型 : 采购入库 (2, 数量小计=12.8)")},
        {RowKind::Data, QStringLiteral("10.5")},
        {RowKind::Data, QStringLiteral("2.25")},
        {RowKind::GroupFooter, QStringLiteral("12.75")},
    };
    EXPECT_EQ(rowsOf(qty), expected);
    const auto counts = rowsOf(spid);
    EXPECT_EQ(counts[4].second, QStringLiteral("3"));
    EXPECT_EQ(counts[8].second, QStringLiteral("2"));

    // Summaries follow edits of the rows.
    ASSERT_TRUE(view->setCellText(0, qty, QStringLiteral("20")));
    EXPECT_EQ(rowsOf(qty)[5].second, QStringLiteral("入库类型 : 采购入库 (2, 数量小计=22.3)"));

    // Grouping by a column the summary group does not link shows no subtotal in the group row.
    view->clearGrouping();
    view->groupBy(qty);
    EXPECT_EQ(rowsOf(spid)[0].second, QStringLiteral("数量 : -0.3"));
    view->setGroupFootersVisible(false);
    for (const Row& r : rowsOf(qty))
        EXPECT_NE(r.first, RowKind::GroupFooter);
}

TEST_F(GridViewTest, GroupsKeepTheirExpansionWhenRowsChange)
{
    view->show();
    view->groupBy(crtype);
    auto* tree = qobject_cast<QTreeView*>(view->rowsView());
    ASSERT_TRUE(tree) << "a grouped grid shows its rows in a tree";
    QAbstractItemModel* m = view->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_FALSE(tree->isExpanded(m->index(0, 0)));
    tree->expand(m->index(1, 0));
    ds->setFilter("SPID <> 'RK002'");
    ds->setFiltered(true);
    EXPECT_FALSE(tree->isExpanded(m->index(0, 0)));
    EXPECT_TRUE(tree->isExpanded(m->index(1, 0)));

    // Moving the cursor into a collapsed group opens it.
    ds->moveTo(ds->recordCount() - 1);
    EXPECT_TRUE(tree->isExpanded(m->index(0, 0)));
    EXPECT_EQ(currentRow(), ds->recNo());

    // The group's button, at the left of its row, closes and opens it.
    const QRect groupRow = tree->visualRect(m->index(1, 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(6, groupRow.center().y()));
    EXPECT_FALSE(tree->isExpanded(m->index(1, 0)));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(6, groupRow.center().y()));
    EXPECT_TRUE(tree->isExpanded(m->index(1, 0)));

    // From a group row the keyboard lands on a cell of the grid's columns.
    tree->setCurrentIndex(m->index(1, 0));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(RowKind(tree->currentIndex().data(grid::RowKindRole).toInt()), RowKind::Data);
    EXPECT_EQ(view->focusedColumn(), ssel);
    EXPECT_EQ(ds->recNo(), currentRow());
}

// ---- look and customisation

// A money column shows the decimals its amounts hold, two at least and up
// to four, with grouped thousands, in its cells and its footer unless it
// names a format of its own, so the rows shown add up to the footer shown;
// other numbers show the decimals they hold. The data set keeps the stored
// figures.
TEST_F(GridViewTest, MoneyShowsTheDecimalsItHoldsAndQuantitiesTheirOwn)
{
    ds->moveTo(0);
    ds->edit();
    ds->setValue("Qty", Value(313241.8166));
    ds->post();
    ds->moveTo(1);
    ds->edit();
    ds->setValue("Qty", Value(600.0));
    ds->post();
    qty->setFooterKind(SummaryKind::Sum);
    view->setFooterVisible(true);
    EXPECT_EQ(view->displayText(0, qty), QStringLiteral("313241.8166"));
    EXPECT_EQ(view->displayText(1, qty), QStringLiteral("600"));

    qty->setMoney(true);
    struct Case {
        int row;
        const char* shown;
    };
    for (const Case& c : {Case{0, "313,241.8166"}, Case{1, "600.00"}, Case{2, "0.20"}, Case{4, "-0.30"}})
        EXPECT_EQ(view->displayText(c.row, qty), QString::fromUtf8(c.shown)) << c.row;
    EXPECT_EQ(cell(1, qty).data().toString(), QStringLiteral("600.00"));
    EXPECT_EQ(view->footerText(qty), QStringLiteral("313,843.9666"));
    EXPECT_EQ(at(0, "Qty"), Value(313241.8166));
    EXPECT_TRUE(view->displayText(3, note).isEmpty());

    // Three rows of 1.005 show 1.005 each and 3.015 under them.
    for (int r = 0; r < 5; ++r) {
        ds->moveTo(r);
        ds->edit();
        ds->setValue("Qty", r < 3 ? Value(1.005) : Value());
        ds->post();
    }
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(view->displayText(r, qty), QStringLiteral("1.005")) << r;
    EXPECT_EQ(view->footerText(qty), QStringLiteral("3.015"));

    // A format of the column's own holds.
    qty->setDisplayFormat(QStringLiteral("0.0"));
    qty->setFooterFormat(QStringLiteral("合计=0"));
    EXPECT_EQ(view->displayText(0, qty), QStringLiteral("1.0"));
    EXPECT_EQ(view->footerText(qty), QStringLiteral("合计=3"));
    EXPECT_EQ(view->displayText(1, piqty), QStringLiteral("1"));
}

// Without a stored layout the columns open wide enough for their caption
// and for what most of their cells hold; a width from a layout or the
// clerk's hand stays.
TEST_F(GridViewTest, ColumnsOpenWideEnoughForCaptionAndUsualContent)
{
    for (int r = 0; r < 15; ++r)
        ds->appendRow({"RK1" + std::to_string(r), "采购入库", "坯布", 1.0, 1, Value(), false, "短"});
    for (int r = 0; r < ds->recordCount(); ++r) {
        ds->moveTo(r);
        ds->edit();
        ds->setValue("SPName", Value("苏州锦绣纺织品进出口有限公司"));
        ds->setValue("Note", Value(r == 0 ? std::string(400, 'x') : std::string("短")));
        ds->post();
    }
    crtype->setCaption(QStringLiteral("本期应收款(原币)"));
    crtype->setWidth(60);
    const QFontMetrics fm(view->rowsView()->font());
    QHeaderView* header = view->header();

    view->show();
    EXPECT_GE(crtype->width(), header->sectionSizeHint(view->modelColumn(crtype)));
    EXPECT_GT(crtype->width(), 60);
    EXPECT_GT(spname->width(), fm.horizontalAdvance(QStringLiteral("苏州锦绣纺织品进出口有限公司")));
    EXPECT_EQ(header->sectionSize(view->modelColumn(spname)), spname->width());
    EXPECT_EQ(note->width(), 80) << "one long note in twenty does not set the width";
    EXPECT_EQ(qty->width(), 80);

    // Once fitted, the widths stay as the rows change.
    const int fitted = spname->width();
    ds->moveTo(2);
    ds->edit();
    ds->setValue("SPName", Value(std::string(200, 'y')));
    ds->post();
    ds->setFiltered(true);
    EXPECT_EQ(spname->width(), fitted);

    // Widths from a layout and from the clerk's hand stay.
    TearDown();
    SetUp();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.dbg"));
    crtype->setCaption(QStringLiteral("本期应收款(原币)"));
    spname->setWidth(30);
    grid::saveLayout(*view, file);
    spname->setWidth(50);
    ASSERT_TRUE(grid::restoreLayout(*view, file));
    view->header()->resizeSection(view->modelColumn(crtype), 30);   // as the clerk drags it
    view->show();
    EXPECT_EQ(spname->width(), 30);
    EXPECT_EQ(crtype->width(), 30);
}

TEST_F(GridViewTest, RowStylesColourTheirRows)
{
    grid::StyleRepository styles;
    grid::Style& yellow = styles.add(QStringLiteral("SHuangSe"));
    yellow.background = QColor(254, 213, 71);
    yellow.bold = true;
    view->setRowStyle([&](int r) { return at(r, "CRType") == Value("采购入库") ? styles.find(QStringLiteral("shuangse")) : nullptr; });
    EXPECT_EQ(cell(0, spid).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(254, 213, 71));
    EXPECT_TRUE(cell(0, spid).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(cell(1, spid).data(Qt::BackgroundRole).isValid());
}

TEST_F(GridViewTest, ALockedHiddenColumnIsNotOfferedAgain)
{
    note->setVisible(false);
    note->setVisibleForCustomization(false);
    piqty->setVisible(false);
    std::unique_ptr<QMenu> menu(view->createHeaderMenu(nullptr));
    QMenu* columnsMenu = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu())
            columnsMenu = a->menu();
    ASSERT_NE(columnsMenu, nullptr);
    QStringList offered;
    for (QAction* a : columnsMenu->actions())
        offered << a->text();
    EXPECT_FALSE(offered.contains(QStringLiteral("备注")));
    ASSERT_TRUE(offered.contains(QStringLiteral("匹数")));
    columnsMenu->actions().at(int(offered.indexOf(QStringLiteral("匹数"))))->trigger();
    EXPECT_TRUE(piqty->isVisible());
    EXPECT_FALSE(view->header()->isSectionHidden(view->modelColumn(piqty)));
}

// The picture shows the captions in the header, the current row in the
// selection colour and the footer's sums under their columns.
TEST_F(GridViewTest, PictureShowsCaptionsCurrentRowAndFooter)
{
    grid::Style header{QStringLiteral("Default"), {}, {}, true};
    const QColor yellow(254, 213, 71);
    grid::Style selection{QStringLiteral("SHuangSe"), yellow, QColor(Qt::black), false};
    grid::Style row{QStringLiteral("RowColor"), QColor(216, 228, 248), {}, {}};
    view->setHeaderStyle(header);
    view->setSelectionStyle(selection);
    view->setRowStyle([&](int r) { return at(r, "CRType") == Value("加工入库") ? &row : nullptr; });
    qty->setFooterKind(SummaryKind::Sum);
    qty->setFooterFormat(QStringLiteral("#,0.00"));
    piqty->setFooterKind(SummaryKind::Sum);
    spid->setFooterKind(SummaryKind::Count);
    view->setFooterVisible(true);
    view->resize(760, 220);
    view->show();
    ds->moveTo(3);
    QCoreApplication::processEvents();
    const QImage image = view->grab().toImage();
    ASSERT_FALSE(image.isNull());

    using pixels::countColour;
    using pixels::countInk;
    // The first columns' captions are drawn in the header.
    for (const grid::Column* c : {view->column(0), view->column(1)})
        EXPECT_GT(countInk(image, pixels::headerCell(*view, c)), 20) << c->caption().toStdString();

    // The current row is painted in the selection colour, the first not.
    const QRect current = pixels::rowBand(*view, 3);
    EXPECT_GT(countColour(image, current, yellow), current.width() * current.height() / 3);
    EXPECT_EQ(countColour(image, pixels::rowBand(*view, 0), yellow), 0);

    // The footer draws the sum under 数量 and nothing under 备注.
    ASSERT_FALSE(view->footerText(qty).isEmpty());
    EXPECT_GT(countInk(image, pixels::footerCell(*view, qty)), 20);
    EXPECT_EQ(countInk(image, pixels::footerCell(*view, note)), 0);

    ASSERT_TRUE(QDir().mkpath(QStringLiteral(GRID_ARTEFACTS)));
    EXPECT_TRUE(image.save(QStringLiteral(GRID_ARTEFACTS "/grid.png")));
}

// ---- the rows widget: a table while ungrouped, a tree while grouped

TEST_F(GridViewTest, GroupingOnAndOffKeepsColumnsSortFocusAndScroll)
{
    view->resize(420, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(qobject_cast<QTableView*>(view->rowsView())) << "an ungrouped grid lays out no rows of its own";
    view->header()->moveSection(view->header()->visualIndex(view->modelColumn(note)), 1);
    view->header()->resizeSection(view->modelColumn(spname), 133);   // as the clerk drags it
    piqty->setVisible(false);
    spid->setSortOrder(grid::SortOrder::Descending);
    view->setFocusedRow(3);
    view->setFocusedColumn(qty);
    view->rowsView()->setFocus();
    view->rowsView()->horizontalScrollBar()->setValue(40);
    const QList<Column*> order = view->columns();

    auto expectKept = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(view->columns(), order);
        QHeaderView* h = view->header();
        EXPECT_EQ(h->sectionSize(view->modelColumn(spname)), 133);
        EXPECT_TRUE(h->isSectionHidden(view->modelColumn(piqty)));
        EXPECT_FALSE(h->isSectionHidden(view->modelColumn(note)));
        EXPECT_TRUE(h->isSortIndicatorShown());
        EXPECT_EQ(h->sortIndicatorSection(), view->modelColumn(spid));
        EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
        EXPECT_EQ(ds->recNo(), 3);
        EXPECT_EQ(view->focusedColumn(), qty);
        EXPECT_TRUE(view->rowsView()->isVisible());
        EXPECT_EQ(view->findChildren<QAbstractItemView*>(QStringLiteral("rows")), QList<QAbstractItemView*>{view->rowsView()});
        EXPECT_EQ(QApplication::focusWidget(), view->rowsView());
        EXPECT_EQ(view->rowsView()->horizontalScrollBar()->value(), 40);
    };

    view->groupBy(crtype);
    QCoreApplication::processEvents();
    ASSERT_TRUE(qobject_cast<QTreeView*>(view->rowsView()));
    EXPECT_TRUE(view->header()->isSectionHidden(view->modelColumn(crtype)));   // shown in its group rows
    EXPECT_EQ(view->model()->rowCount(), 2);
    view->expandAll();
    view->setFocusedRow(3);
    expectKept("grouped");

    view->clearGrouping();
    QCoreApplication::processEvents();
    ASSERT_TRUE(qobject_cast<QTableView*>(view->rowsView()));
    EXPECT_FALSE(view->header()->isSectionHidden(view->modelColumn(crtype)));
    EXPECT_EQ(currentRow(), 3);
    expectKept("ungrouped again");
    // The tree let go of the rows: it lays none out while hidden.
    auto* tree = view->findChild<QTreeView*>();
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(tree->model() ? tree->model()->rowCount() : 0, 0);
}

TEST_F(GridViewTest, RowsAreAsHighInTheTableAsInTheTree)
{
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QCoreApplication::processEvents();
    const int flat = view->rowsView()->visualRect(cell(1, spname)).height();
    view->groupBy(crtype);
    view->expandAll();
    view->setFocusedRow(1);
    QCoreApplication::processEvents();
    const int grouped = view->rowsView()->visualRect(view->rowsView()->currentIndex()).height();
    EXPECT_GT(flat, 0);
    EXPECT_EQ(flat, grouped);
}

// A plain tree over the grid's rows and header, as the grid set up its own
// tree, shown at the size of the grid's rows widget.
void showLikeTheGridsTree(QTreeView& tree, grid::GridView& view)
{
    tree.setUniformRowHeights(true);
    tree.setIndentation(0);
    tree.setRootIsDecorated(false);
    tree.setSelectionBehavior(QAbstractItemView::SelectRows);
    tree.setModel(view.model());
    tree.header()->restoreState(view.header()->saveState());
    tree.resize(view.rowsView()->size());
    tree.show();
}

// The table draws the rows exactly as a tree of the same rows, header,
// palette and cell painting does: no grid lines, rows as high, the same
// selection and focused cell.
TEST_F(GridViewTest, TheTableDrawsTheRowsAsATreeDoes)
{
    view->setFocusedRow(3);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->setFocusedColumn(qty);
    QCoreApplication::processEvents();
    QAbstractItemView* rows = view->rowsView();
    ASSERT_TRUE(qobject_cast<QTableView*>(rows));

    QTreeView tree;
    showLikeTheGridsTree(tree, *view);
    tree.setAllColumnsShowFocus(false);
    tree.setSelectionMode(QAbstractItemView::SingleSelection);
    tree.setItemDelegate(rows->itemDelegate());
    tree.setPalette(rows->palette());
    tree.setTreePosition(view->columnCount());   // the indent column
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.selectionModel()->setCurrentIndex(rows->currentIndex(),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    rows->clearFocus();
    tree.clearFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(tree.viewport()->size(), rows->viewport()->size());
    const QImage table = rows->viewport()->grab().toImage();
    const QImage drawn = tree.viewport()->grab().toImage();
    EXPECT_TRUE(table == drawn);
    const QImage header = view->header()->grab().toImage();
    EXPECT_TRUE(header == tree.header()->grab().toImage()) << "the header looks the same";
    if (table != drawn) {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(GRID_ARTEFACTS)));
        table.save(QStringLiteral(GRID_ARTEFACTS "/rows-table.png"));
        drawn.save(QStringLiteral(GRID_ARTEFACTS "/rows-tree.png"));
    }
}

// Editing keys work the same in the table, also after grouping came and went.
TEST_F(GridViewTest, CellsAreEditedWithTheKeysInTheTableAfterGrouping)
{
    view->show();
    view->groupBy(crtype);
    view->clearGrouping();
    QCoreApplication::processEvents();
    QAbstractItemView* rows = view->rowsView();
    ASSERT_TRUE(qobject_cast<QTableView*>(rows));
    view->setFocusedRow(1); view->setFocusedColumn(spname);
    ASSERT_TRUE(view->showEditor());
    auto* edit = rows->findChild<QLineEdit*>(QStringLiteral("cellEditor"));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    typeText(edit, QStringLiteral("改过"));
    QTest::keyClick(edit, Qt::Key_Escape);   // dropped
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(at(1, "SPName"), Value("白坯"));
    EXPECT_EQ(ds->state(), State::Browse);

    ASSERT_TRUE(view->showEditor());
    edit = rows->findChild<QLineEdit*>(QStringLiteral("cellEditor"));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    typeText(edit, QStringLiteral("改过"));
    QTest::keyClick(edit, Qt::Key_Down);   // leaving the cell posts it
    QCoreApplication::processEvents();
    EXPECT_EQ(at(1, "SPName"), Value("改过"));
    EXPECT_EQ(ds->state(), State::Browse);
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(view->focusedColumn(), spname);
}

// The table moves the cursor as a tree of the same rows does.
TEST_F(GridViewTest, KeysMoveInTheTableAsInATree)
{
    ds->first();
    for (int i = 0; i < 60; ++i)
        ds->appendRow({QStringLiteral("RK%1").arg(100 + i).toStdString(), "采购入库", "坯布", double(i), i,
                       Value(), false, Value()});
    ds->first();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QAbstractItemView* rows = view->rowsView();
    ASSERT_TRUE(qobject_cast<QTableView*>(rows));

    // The tree the grid showed its rows in, over the same rows and header.
    QTreeView tree;
    showLikeTheGridsTree(tree, *view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    ASSERT_EQ(tree.viewport()->height(), rows->viewport()->height());

    view->setFocusedColumn(spname);
    tree.setCurrentIndex(rows->currentIndex());
    struct Key { Qt::Key key; Qt::KeyboardModifiers mods; };
    const Key keys[] = {{Qt::Key_Down, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_Up, {}},
                        {Qt::Key_End, {}}, {Qt::Key_PageUp, {}}, {Qt::Key_Home, {}}, {Qt::Key_End, Qt::ControlModifier},
                        {Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_PageDown, {}}};
    for (const Key& k : keys) {
        QTest::keyClick(rows, k.key, k.mods);
        QTest::keyClick(&tree, k.key, k.mods);
        SCOPED_TRACE(QKeySequence(k.key | k.mods).toString().toStdString());
        EXPECT_EQ(rows->currentIndex().row(), tree.currentIndex().row());
        EXPECT_EQ(ds->recNo(), rows->currentIndex().data(grid::DataRowRole).toInt());
        EXPECT_EQ(view->focusedColumn(), spname);
    }
    EXPECT_GT(ds->recNo(), 0);
}

}  // namespace
}  // namespace gridtest

TEST(GridViewLifetime, ViewOutlivesItsDataSet)
{
    grid::GridView view;
    auto ds = gridtest::receiptLines();
    view.setDataSet(ds.get());
    view.addColumn("SPName", "品名");
    ds.reset();  // a form's member data set goes before its child widgets
    EXPECT_EQ(view.dataSet(), nullptr);
    EXPECT_EQ(view.model()->rowCount(), 0);
}
