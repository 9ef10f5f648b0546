/*
 * Tests the free functions that list and entry windows call: filter text from panel controls,
 * filtering and copying data sets, saving tagged grid columns, grid layouts, ticks, Excel export,
 * transfer between a panel and a record, and server dates and serial numbers. Most tests fill an
 * in-memory DataSet, call one function and read the result back as strings through column and
 * show. ScriptedModule registers an application that records prompts, so message boxes can be
 * compared as text, and gives it a temporary folder for layouts and exports. The last group runs
 * on the MillDatabase fixture with a live query.
 */
#include "frame/Module.h"
#include "frame/U_RTFun.h"
#include "grid/layout.h"
#include "tests/database/fixture.h"
#include "tests/support/prompts.h"
#include "ui/BtnEdit.h"
#include "ui/Controls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using data::DataSet;
using data::FieldType;
using data::Value;
using text::DateTime;
using ui::ControlKind;

// Null is spelled out so that a comparison can tell it from an empty text, which shows as "".
std::string show(const Value& v) { return v.isNull() ? "null" : v.asString(); }

// The module's application object answers from a script and keeps its files
// in a folder of its own.
struct ScriptedModule {
    // The members exist before this body runs, so the address handed to frame::setApplication is
    // that of a finished object.
    ScriptedModule()
    {
        app.setAppDir(dir.path());
        frame::setApplication(&app);
    }
    // Runs before the members are destroyed, so the global pointer is cleared while app still
    // exists.
    ~ScriptedModule() { frame::setApplication(nullptr); }

    // Message boxes shown so far, as "caption|text".
    std::vector<std::string> boxes() const { return prompts::boxes(app); }
    QString path(const QString& relative) const { return QDir(dir.path()).filePath(relative); }

    // Declared before app and therefore destroyed after it: the folder is still there for as long
    // as the application that points to it.
    QTemporaryDir dir;
    ui::Application app{ui::Application::Mode::Scripted};
};

// Receipt lines as a list window holds them.
std::unique_ptr<DataSet> receiptLines()
{
    // The rows are picked for the tests below: RK002, RK003 and RK005 share a type, RK003 alone
    // starts ticked, and RK005 has a negative quantity with a null count and a null date. Changing
    // a value here changes the expected lists in several tests.
    auto ds = std::make_unique<DataSet>();
    ds->setFields({{"SPID", FieldType::Text, 20},
                   {"CRType", FieldType::Text, 20},
                   {"SPName", FieldType::Text, 40},
                   {"Qty", FieldType::Number},
                   {"PiQty", FieldType::Integer},
                   {"CRTime", FieldType::DateTime},
                   {"Ssel", FieldType::Boolean},
                   {"Note", FieldType::Text, 100}});
    // Days without a time of day, so they show as "2024-03-02" with no clock part.
    auto day = [](int d) { return Value(DateTime::fromParts(2024, 3, d)); };
    ds->appendRow({"RK001", "采购入库", "坯布 白", 10.5, 2, day(1), false, "备注一"});
    ds->appendRow({"RK002", "加工入库", "白坯", 0.1, 1, day(2), false, Value()});
    ds->appendRow({"RK003", "加工入库", "色布", 0.2, 3, day(3), true, Value()});
    ds->appendRow({"RK004", "采购入库", "白色坯布", 2.25, 4, day(4), false, Value()});
    ds->appendRow({"RK005", "加工入库", "白坯", -0.3, Value(), Value(), false, Value()});
    // Appending moves the cursor, so it is put back on RK001 for the caller.
    ds->first();
    return ds;
}

// Reads by row number and leaves the cursor where it was. On a filtered set recordCount covers
// just the passing rows, so the list shows what the filter lets through.
std::vector<std::string> column(DataSet& ds, const char* field)
{
    std::vector<std::string> out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out.push_back(show(ds.valueAt(r, ds.fieldIndex(field))));
    return out;
}

// ---- panel filters

struct PanelControl {
    ControlKind kind;
    const char* name;
    int tag;
    const char* text;
    // Goes into ItemCode of a BtnEdit; addControl ignores it for the other kinds.
    const char* code = "";
};

// Builds one control as a child of the panel, which then owns it. A kind without a branch here
// records a test failure and gives null.
QWidget* addControl(QWidget* panel, const PanelControl& c)
{
    QWidget* w = nullptr;
    switch (c.kind) {
    case ControlKind::Edit: w = new ui::Edit(panel); static_cast<ui::Edit*>(w)->setText(c.text); break;
    case ControlKind::BtnEdit: {
        auto* e = new ui::TBtnEditA(panel);
        e->setText(c.text);
        e->ItemCode = c.code;
        w = e;
        break;
    }
    case ControlKind::ComboBox: {
        auto* combo = new ui::ComboBox(panel);
        // The list has a single item, while setText may put in a text that is not on it, such as
        // a*b\c.
        combo->addItem(QStringLiteral("采购入库"));
        combo->setText(c.text);
        w = combo;
        break;
    }
    case ControlKind::Label: w = new ui::Label(c.text, panel); break;
    case ControlKind::Memo: w = new ui::Memo(panel); static_cast<ui::Memo*>(w)->setText(c.text); break;
    case ControlKind::ButtonEdit: w = new ui::ButtonEdit(panel); static_cast<QLineEdit*>(w)->setText(c.text); break;
    default: ADD_FAILURE() << "no such control in the table"; return nullptr;
    }
    // The object name becomes the column name in the condition and the tag selects the operator,
    // so both must be set before BuildPanelFilter reads the panel.
    w->setObjectName(c.name);
    ui::setTag(w, c.tag);
    return w;
}

struct FilterCase {
    const char* what;
    std::vector<PanelControl> controls;
    std::string expected;
    // Most cases keep these two tags; the last one passes 3 and 4 to show that tag 1 then means
    // nothing.
    int equalTag = 1;
    int likeTag = 2;
};

// The equality tag compares the trimmed text, and the like tag searches for it. On a button edit
// the equality tag takes ItemCode, the like tag searches the column named after the control plus
// "Name", and tag 99 matches a prefix of the code.
TEST(BuildPanelFilter, ConditionTextPerControlKindAndTag)
{
    using K = ControlKind;
    // An edit is split at blanks and each word gives a condition: " a b   c " gives three, and the
    // run of blanks adds no empty one. A combo's text stays whole. Conditions are joined by "and"
    // with no blank before it. In "A_1  50%" the words become A\_1 and 50\%, and both conditions
    // get an escape clause; words without special characters get none. The % signs around a word
    // are added after escaping and stay wildcards.
    const std::vector<FilterCase> cases = {
        {"every control empty",
         {{K::Edit, "SPID", 1, ""}, {K::Edit, "SPName", 2, "   "}, {K::BtnEdit, "KH", 99, "", "KH01"},
          {K::ComboBox, "CRType", 2, ""}},
         ""},
        {"two words with two blanks between them, and a combo",
         {{K::Edit, "SPName", 2, "坯布  白"}, {K::ComboBox, "CRType", 2, "采购入库"}},
         "SPName like '%坯布%'and SPName like '%白%'and CRType like '%采购入库%'"},
        {"words of an edit in child order after an equality",
         {{K::ComboBox, "CRType", 1, " 采购入库 "}, {K::Edit, "SPName", 2, " a b   c "}},
         "CRType='采购入库'and SPName like '%a%'and SPName like '%b%'and SPName like '%c%'"},
        {"an equality edit is trimmed", {{K::Edit, "SPID", 1, "  RK001 "}}, "SPID='RK001'"},
        {"single quotes are doubled",
         {{K::Edit, "KHName", 1, "O'Brien"}, {K::Edit, "Note", 2, "it's  x''y"}},
         "KHName='O''Brien'and Note like '%it''s%'and Note like '%x''''y%'"},
        {"wildcards and the escape character typed by the clerk are escaped",
         {{K::Edit, "SPName", 2, "A_1  50%"}, {K::ComboBox, "CRType", 2, "a*b\\c"}, {K::BtnEdit, "SPID", 99, "坯布", "PB_"}},
         "SPName like '%A\\_1%' escape '\\'and SPName like '%50\\%%' escape '\\'"
         "and CRType like '%a\\*b\\\\c%' escape '\\'and SPID like 'PB\\_%' escape '\\'"},
        {"button edit: equality on its code",
         {{K::BtnEdit, "KH", 1, "上海纺织", " KH01 "}},
         "KH='KH01'"},
        {"button edit: substring on the name column",
         {{K::BtnEdit, "KH", 2, " 上海 ", "KH01"}},
         "KHName like '%上海%'"},
        {"button edit: prefix of its code with tag 99",
         {{K::BtnEdit, "SPID", 99, "坯布", " PB "}},
         "SPID like 'PB%'"},
        {"labels, memos, other tags and tag 99 on edits and combos add nothing",
         {{K::Label, "L", 1, "x"}, {K::Memo, "M", 1, "x"}, {K::ButtonEdit, "B", 1, "x"}, {K::Edit, "A", 99, "x"},
          {K::ComboBox, "C", 99, "采购入库"}, {K::Edit, "D", 0, "x"}, {K::Edit, "E", 3, "x"}},
         ""},
        {"the caller's tags",
         {{K::Edit, "X", 3, "v"}, {K::Edit, "Y", 4, "w"}, {K::Edit, "Z", 1, "not mine"}},
         "X='v'and Y like '%w%'",
         3,
         4},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new panel for each case, so controls of the case before cannot add conditions.
        ui::Panel panel;
        for (const PanelControl& pc : c.controls)
            addControl(&panel, pc);
        EXPECT_EQ(BuildPanelFilter(&panel, c.equalTag, c.likeTag), c.expected);
    }
}

TEST(BuildPanelFilter, ReadsOnlyDirectChildren)
{
    ui::Panel panel;
    // The nested panel holds an edit that would give a condition of its own; it must not show up
    // because it is a grandchild.
    auto* inner = new ui::Panel(&panel);
    addControl(inner, {ControlKind::Edit, "SPID", 1, "RK001"});
    addControl(&panel, {ControlKind::Edit, "SPName", 1, "白坯"});
    EXPECT_EQ(BuildPanelFilter(&panel, 1, 2), "SPName='白坯'");
}

// The words may stand in any order: "坯  白" finds both "坯布 白" and "白色坯布". RK002 has both words too,
// but the combo's type rules it out.
TEST(ApplyQueryFilter, FiltersByThePanelTextAndSwitchesOffForBlank)
{
    auto ds = receiptLines();
    ui::Panel panel;
    addControl(&panel, {ControlKind::Edit, "SPName", 2, "坯  白"});
    addControl(&panel, {ControlKind::ComboBox, "CRType", 2, "采购入库"});

    ApplyQueryFilter(*ds, BuildPanelFilter(&panel, 1, 2));
    EXPECT_TRUE(ds->filtered());
    EXPECT_EQ(column(*ds, "SPID"), (std::vector<std::string>{"RK001", "RK004"}));

    for (const char* blank : {"", "   "}) {
        // Puts a working filter on first, so that the blank text has something to switch off; five
        // records afterwards means that the whole set is back.
        ApplyQueryFilter(*ds, "SPID='RK002'");
        ApplyQueryFilter(*ds, blank);
        EXPECT_FALSE(ds->filtered()) << '"' << blank << '"';
        EXPECT_EQ(ds->recordCount(), 5);
        EXPECT_FALSE(ds->controlsDisabled());
    }
}

// Only the routine's own % around the typed text is a wildcard.
TEST(ApplyQueryFilter, TypedTextMatchesAsTyped)
{
    // The row numbers follow the order of the names: AB1 is R1 and A\_1 is R6. The count is read
    // before the row is added, hence the + 1.
    auto ds = std::make_unique<DataSet>();
    ds->setFields({{"SPID", FieldType::Text, 20}, {"SPName", FieldType::Text, 40}});
    for (const char* name : {"AB1", "xa_1y", "A%1", "A*1", "Ab\\1", "A\\_1"})
        ds->appendRow({std::string("R") + std::to_string(ds->recordCount() + 1), name});
    struct Case {
        const char* typed;
        std::vector<std::string> rows;
    };
    // With _ as a wildcard, A_1 would also match AB1, A%1 and A*1; escaped, it finds just xa_1y,
    // which shows as well that letter case does not matter.
    const Case cases[] = {
        {"A_1", {"R2"}},
        {"A%1", {"R3"}},
        {"A*1", {"R4"}},
        {"b\\1", {"R5"}},
        {"\\_", {"R6"}},
        {"a", {"R1", "R2", "R3", "R4", "R5", "R6"}},
    };
    for (const Case& c : cases) {
        ui::Panel panel;
        addControl(&panel, {ControlKind::Edit, "SPName", 2, c.typed});
        // The same set is used for the whole table, so a new filter must replace the one before
        // and not narrow it further.
        ApplyQueryFilter(*ds, BuildPanelFilter(&panel, 1, 2));
        EXPECT_EQ(column(*ds, "SPID"), c.rows) << c.typed;
    }
}

TEST(ApplyQueryFilter, BadTextRaisesToTheCallerWithControlsEnabled)
{
    // The set is checked after the throw: if the call disabled the controls before it met the bad
    // field, it must have enabled them again on the way out.
    auto ds = receiptLines();
    EXPECT_THROW(ApplyQueryFilter(*ds, "NoSuchField='x'"), data::Error);
    EXPECT_FALSE(ds->controlsDisabled());
}

// ---- client data sets

TEST(ClientDataSet, FieldsFollowTheQueryThenTheFourOwnFields)
{
    DataSet query;
    // Expr is a text field of size 0, and the client set has to give it size 1.
    query.setFields({{"SPID", FieldType::Text, 20},
                     {"Expr", FieldType::Text, 0},
                     {"Qty", FieldType::Number},
                     {"CRTime", FieldType::DateTime}});
    DataSet cds;
    // The target starts with a field and a row of its own, so the test sees that both are replaced
    // and not added to.
    cds.setFields({{"Old", FieldType::Text, 5}});
    cds.appendRow({"x"});

    PrepareCdsFields(query, cds);

    struct Expect {
        const char* name;
        FieldType type;
        int size;
    };
    // The query's fields keep their order and come first, followed by the four fields that
    // PrepareCdsFields adds.
    const std::vector<Expect> expected = {{"SPID", FieldType::Text, 20},   {"Expr", FieldType::Text, 1},
                                          {"Qty", FieldType::Number, 0},   {"CRTime", FieldType::DateTime, 0},
                                          {"Sflag", FieldType::Text, 1},   {"Sindex", FieldType::Integer, 0},
                                          {"Ssel", FieldType::Boolean, 0}, {"SDefNote", FieldType::Text, 10}};
    ASSERT_EQ(cds.fieldCount(), int(expected.size()));
    for (int i = 0; i < cds.fieldCount(); ++i) {
        SCOPED_TRACE(expected[size_t(i)].name);
        EXPECT_EQ(cds.fieldDef(i).name, expected[size_t(i)].name);
        EXPECT_EQ(cds.fieldDef(i).type, expected[size_t(i)].type);
        EXPECT_EQ(cds.fieldDef(i).size, expected[size_t(i)].size);
    }
    EXPECT_TRUE(cds.isActive());
    EXPECT_TRUE(cds.isEmpty());
    // Another spelling finds the field Ssel, so lookup by name ignores letter case.
    EXPECT_GE(cds.fieldIndex("SSel"), 0);
}

TEST(ClientDataSet, CopiesTheRowsThatPassTheQuerysFilter)
{
    auto query = receiptLines();
    // Three of the five rows pass, and the copy must follow the filtered view of the query.
    ApplyQueryFilter(*query, "CRType='加工入库'");
    DataSet cds;
    PrepareCdsFields(*query, cds);
    // This filter matches no row. If it stayed on, the copied rows would be hidden, so
    // CopyQueryToCds has to switch it off.
    cds.setFilter("SPID='nothing'");
    cds.setFiltered(true);

    CopyQueryToCds(*query, cds);

    EXPECT_FALSE(cds.filtered());
    ASSERT_EQ(cds.recordCount(), 3);
    // The copy ends on the first row, not on the last one added.
    EXPECT_EQ(cds.recNo(), 0);
    EXPECT_EQ(column(cds, "SPID"), (std::vector<std::string>{"RK002", "RK003", "RK005"}));
    EXPECT_EQ(column(cds, "Qty"), (std::vector<std::string>{"0.1", "0.2", "-0.3"}));
    EXPECT_EQ(column(cds, "PiQty"), (std::vector<std::string>{"1", "3", "null"}));
    EXPECT_EQ(column(cds, "CRTime"), (std::vector<std::string>{"2024-03-02", "2024-03-03", "null"}));
    // The added fields get start values: Sflag is "1", Sindex counts the copied rows from 1, and
    // SDefNote is an empty text and not null. RK003 is ticked in the source, yet its copy reads
    // False.
    EXPECT_EQ(column(cds, "Sflag"), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(column(cds, "Sindex"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(column(cds, "Ssel"), (std::vector<std::string>{"False", "False", "False"}));
    EXPECT_EQ(column(cds, "SDefNote"), (std::vector<std::string>{"", "", ""}));
    EXPECT_FALSE(cds.controlsDisabled());
}

TEST(ClientDataSet, EmptyQueryLeavesTheNewSetEmpty)
{
    // No row has this number. The client set must still be open, because active and empty are
    // separate states.
    auto query = receiptLines();
    ApplyQueryFilter(*query, "SPID='RK999'");
    DataSet cds;
    PrepareCdsFields(*query, cds);
    CopyQueryToCds(*query, cds);
    EXPECT_TRUE(cds.isActive());
    EXPECT_TRUE(cds.isEmpty());
}

// ---- tagged columns

class TaggedColumns : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Source and target get the same fields, so a difference between them after the call comes
        // from the column rules.
        std::vector<data::FieldDef> fields = {{"BH", FieldType::Text, 20},   {"Qty", FieldType::Number},
                                              {"PiQty", FieldType::Integer}, {"Note", FieldType::Text, 40},
                                              {"Price", FieldType::Number},  {"Secret", FieldType::Text, 10},
                                              {"Spare", FieldType::Text, 10}};
        source.setFields(fields);
        // The blanks around RK001, the null count and the blank note each lead to a different
        // outcome in the tests below.
        source.appendRow({" RK001 ", 12.5, Value(), "  ", 3.0, "S1", "P1"});
        source.first();
        target.setFields(fields);
        // Filled with "old" and 99, so a field that was not assigned can be told from one that
        // was.
        target.appendRow({"old", 99.0, 99, "old", 99.0, "old", "old"});
        target.first();
        // Puts the target into edit state, so that the row can take values.
        target.edit();
    }

    // The entry form's grid: Secret hidden by design, Missing bound to no field.
    std::unique_ptr<grid::GridView> entryGrid()
    {
        // Builds the grid anew on each call, which lets a test act out closing and reopening the
        // form. The order of the columns matters: Missing stands after Secret and before Spare.
        auto view = std::make_unique<grid::GridView>();
        auto add = [&](const char* field, int tag) {
            grid::Column* c = view->addColumn(field, field, QStringLiteral("v1") + field);
            c->setTag(tag);
            return c;
        };
        add("BH", 2);
        add("Qty", 2);
        // The blanks around the 0 are part of the test: the format is compared trimmed, and it
        // makes a blank count save as 0 instead of null.
        add("PiQty", 2)->setGroupFooterFormat(QStringLiteral(" 0 "));
        add("Note", 2);
        add("Price", 1);
        add("Secret", 2)->setVisible(false);
        add("Missing", 2);
        add("Spare", 2);
        view->setDataSet(&source);
        return view;
    }

    // Keyed by field name, so a test can compare the whole row or pick one field. The values pass
    // through show, so null reads "null".
    std::map<std::string, std::string> targetRow()
    {
        std::map<std::string, std::string> out;
        for (int i = 0; i < target.fieldCount(); ++i)
            out[target.fieldDef(i).name] = show(target.value(i));
        return out;
    }

    // Layout files go to this module's folder, and the failure message lands in its prompts.
    ScriptedModule module;
    DataSet source;
    DataSet target;
};

TEST_F(TaggedColumns, SavesVisibleBoundColumnsOfTheTag)
{
    auto view = entryGrid();
    // The folder is new and holds no layout, so the grid keeps the columns as entryGrid built
    // them.
    LoadGridLayout(QStringLiteral("坯布入库"), *view, QStringLiteral("仓库"));

    // Missing has the right tag but no field in the source, and the call still succeeds: without
    // the all-columns switch such a column is passed over.
    EXPECT_TRUE(AssignTaggedColumns(target, *view, source, 2, QStringLiteral("CK_SXPB_CR")));

    const std::map<std::string, std::string> expected = {
        {"BH", " RK001 "},  // the value itself, not the trimmed text
        {"Qty", "12.5"},
        {"PiQty", "0"},      // blank, group-footer format "0"
        {"Note", "null"},    // blank
        {"Price", "99"},     // another tag
        {"Secret", "old"},   // hidden by design
        {"Spare", "P1"},
    };
    EXPECT_EQ(targetRow(), expected);
    EXPECT_TRUE(module.boxes().empty());
}

TEST_F(TaggedColumns, AColumnTheUserHidThroughTheLayoutStillSaves)
{
    {
        // The inner block ends the life of this grid, so the hidden state can reach the next one
        // just through the saved file.
        auto view = entryGrid();
        LoadGridLayout(QStringLiteral("坯布入库"), *view, QStringLiteral("仓库"));
        view->columnByField(QStringLiteral("Spare"))->setVisible(false);   // the clerk hides it
        SaveGridLayout(QStringLiteral("坯布入库"), *view, QStringLiteral("仓库"));
    }
    auto view = entryGrid();
    LoadGridLayout(QStringLiteral("坯布入库"), *view, QStringLiteral("仓库"));
    // Makes sure that the layout really hid the column; without that the check on the saved value
    // would show nothing.
    ASSERT_FALSE(view->columnByField(QStringLiteral("Spare"))->isVisible());

    EXPECT_TRUE(AssignTaggedColumns(target, *view, source, 2, QString()));
    EXPECT_EQ(targetRow()["Spare"], "P1");
    EXPECT_EQ(targetRow()["Secret"], "old");

    // A form that hides a column by its own rule marks it so.
    SetDesignVisible(*view->columnByField(QStringLiteral("Spare")), false);
    // Wipes the P1 saved by the first call, so that "old" at the end means the second call left
    // the field alone.
    target.setValue("Spare", Value("old"));
    EXPECT_TRUE(AssignTaggedColumns(target, *view, source, 2, QString()));
    EXPECT_EQ(targetRow()["Spare"], "old");
}

TEST_F(TaggedColumns, AllColumnsTakesHiddenOnesAndFailsOnAnUnboundOne)
{
    auto view = entryGrid();
    // With the switch for all columns on, the unbound column would make the call fail, so it is
    // taken out for the passing half of the test.
    view->removeColumn(view->columnByField(QStringLiteral("Missing")));
    // The last argument includes hidden columns, so Secret is saved here although the form hides
    // it by design.
    EXPECT_TRUE(AssignTaggedColumns(target, *view, source, 2, QString(), true));
    EXPECT_EQ(targetRow()["Secret"], "S1");
    EXPECT_TRUE(module.boxes().empty());

    // The new grid has the unbound column again. Columns are assigned from left to right with
    // nothing undone: BH is already written when Missing fails, and Spare is not reached.
    view = entryGrid();
    target.setValue("Spare", Value("old"));
    EXPECT_FALSE(AssignTaggedColumns(target, *view, source, 2, QString(), true));
    EXPECT_EQ(module.boxes(), (std::vector<std::string>{"提示|设置Cds保存信息失败!"}));
    EXPECT_EQ(targetRow()["BH"], " RK001 ");   // assigned before the failing column
    EXPECT_EQ(targetRow()["Spare"], "old");    // after it
}

TEST_F(TaggedColumns, ATargetWithoutTheFieldFailsWithTheMessage)
{
    auto view = entryGrid();
    // Has just the first column's field, so BH is saved and Qty, the next one, finds no place to
    // go.
    DataSet narrow;
    narrow.setFields({{"BH", FieldType::Text, 20}});
    narrow.appendRow({Value()});
    narrow.first();
    // A field lacking in the target is an error even without the all-columns switch, unlike a
    // column that is unbound in the source.
    EXPECT_FALSE(AssignTaggedColumns(narrow, *view, source, 2, QString()));
    EXPECT_EQ(show(narrow.value("BH")), " RK001 ");
    EXPECT_EQ(module.boxes(), (std::vector<std::string>{"提示|设置Cds保存信息失败!"}));
}

// ---- grid layouts and group summaries

class GridLayouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds = receiptLines();
        view = std::make_unique<grid::GridView>();
        view->addColumn("SPID", "单号", "v1SPID");
        view->addColumn("CRType", "类型", "v1CRType");
        // The caption has blanks around it on purpose, because the summary text is built from the
        // trimmed caption. The footer kinds here are what the group summaries are made from.
        view->addColumn("Qty", " 数量 ", "v1Qty")->setFooterKind(grid::SummaryKind::Sum);
        view->addColumn("PiQty", "匹数", "v1PiQty")->setFooterKind(grid::SummaryKind::Count);
        view->addColumn("Note", "备注", "v1Note")->setVisible(false);
        view->setDataSet(ds.get());
    }
    void TearDown() override
    {
        // The grid refers to the data set, so it has to go first.
        view.reset();
        ds.reset();
    }

    ScriptedModule module;
    std::unique_ptr<DataSet> ds;
    std::unique_ptr<grid::GridView> view;
};

TEST_F(GridLayouts, FileNameInTheApplicationFolder)
{
    EXPECT_EQ(GridLayoutFile(QStringLiteral(" 坯布入库列表 "), QStringLiteral("仓库")),
              module.path(QStringLiteral("Layout/仓库/坯布入库列表.dbg")));
    // Separators in a name or group never lead out of Layout.
    EXPECT_EQ(GridLayoutFile(QStringLiteral("../a/b\\c"), QStringLiteral("..")),
              module.path(QStringLiteral("Layout/_/.._a_b_c.dbg")));
}

TEST_F(GridLayouts, MissingFileStillBuildsTheGroupSummaries)
{
    // Without a file there is nothing to restore, but the summaries must still be built from the
    // columns' footers.
    LoadGridLayout(QStringLiteral("无此文件"), *view, QStringLiteral("仓库"));

    ASSERT_EQ(view->summaryGroupCount(), 1);
    const grid::SummaryGroup& group = view->summaryGroup(0);
    // One item for each column with a footer: Qty and PiQty.
    ASSERT_EQ(group.items().size(), 2u);
    const grid::SummaryItem& sum = group.items()[0];
    EXPECT_EQ(sum.column->fieldName(), "Qty");
    EXPECT_EQ(sum.kind, grid::SummaryKind::Sum);
    // The sum's text is the trimmed caption followed by the subtotal label and number format; the
    // count below has no format.
    EXPECT_EQ(sum.format, "数量小计=#,0.0###");
    EXPECT_EQ(sum.position, grid::SummaryPosition::GroupRow);
    const grid::SummaryItem& count = group.items()[1];
    EXPECT_EQ(count.column->fieldName(), "PiQty");
    EXPECT_EQ(count.kind, grid::SummaryKind::Count);
    EXPECT_TRUE(count.format.isEmpty());

    grid::Column* qty = view->columnByField("Qty");
    // The footer kind is carried over to the group footer as well, and the sum also gets a number
    // format of its own there.
    EXPECT_EQ(qty->groupFooterKind(), grid::SummaryKind::Sum);
    EXPECT_EQ(qty->groupFooterFormat(), "#,0.00##");
    grid::Column* piqty = view->columnByField("PiQty");
    EXPECT_EQ(piqty->footerKind(), grid::SummaryKind::Count);
    EXPECT_EQ(piqty->groupFooterKind(), grid::SummaryKind::Count);

    // Visible columns without a summary are the links; hidden ones are left out.
    std::vector<QString> links;
    // Note has no footer either, but it is hidden and so must not appear among the links.
    for (const grid::Column* c : group.links())
        links.push_back(c->fieldName());
    EXPECT_EQ(links, (std::vector<QString>{"SPID", "CRType"}));
    // Loading must not leave anything on disk; creating the folders is up to SaveGridLayout.
    EXPECT_FALSE(QFile::exists(module.path(QStringLiteral("Layout"))));
}

TEST_F(GridLayouts, SaveCreatesTheFoldersAndLoadRestores)
{
    // Starts without the folder, so the file found later shows that saving created both levels.
    ASSERT_FALSE(QDir(module.path(QStringLiteral("Layout"))).exists());
    view->columnByField("CRType")->setVisible(false);
    view->columnByField("SPID")->setWidth(123);
    // Moves Qty from third to first place, so the order of the columns is tested along with width
    // and visibility.
    view->columnByField("Qty")->setIndex(0);
    // The leading blank in the title must not matter: the load below uses the name without it and
    // finds the same file.
    SaveGridLayout(QStringLiteral(" 坯布入库列表"), *view, QStringLiteral("仓库"));
    EXPECT_TRUE(QFile::exists(module.path(QStringLiteral("Layout/仓库/坯布入库列表.dbg"))));

    // Built in the original order with default widths, so the differences checked below come from
    // the file.
    grid::GridView fresh;
    fresh.addColumn("SPID", "单号", "v1SPID");
    fresh.addColumn("CRType", "类型", "v1CRType");
    fresh.addColumn("Qty", "数量", "v1Qty");
    LoadGridLayout(QStringLiteral("坯布入库列表"), fresh, QStringLiteral("仓库"));
    EXPECT_FALSE(fresh.columnByField("CRType")->isVisible());
    EXPECT_EQ(fresh.columnByField("SPID")->width(), 123);
    EXPECT_EQ(fresh.column(0)->fieldName(), "Qty");
    EXPECT_EQ(fresh.summaryGroupCount(), 1);
    // What the clerk hid is not what the form designed.
    EXPECT_TRUE(IsDesignVisible(*fresh.columnByField("CRType")));
}

// ---- ticks and copies

TEST(SetAllSelected, ChangesOnlyTheRowsThatPassTheFilter)
{
    auto ds = receiptLines();
    ApplyQueryFilter(*ds, "CRType='加工入库'");
    SetAllSelected(*ds, true);
    // The pass leaves the cursor behind the last row; a caller that needs a current row has to
    // move it.
    EXPECT_TRUE(ds->eof());
    ApplyQueryFilter(*ds, "");
    // With the filter off, RK001 and RK004 are still unticked, so rows outside the filter were not
    // touched.
    EXPECT_EQ(column(*ds, "Ssel"), (std::vector<std::string>{"False", "True", "True", "False", "True"}));

    ApplyQueryFilter(*ds, "CRType='加工入库'");
    SetAllSelected(*ds, false);
    ApplyQueryFilter(*ds, "");
    // RK003 was ticked from the start, and the clearing pass reaches it because it passes the
    // filter.
    EXPECT_EQ(column(*ds, "Ssel"), (std::vector<std::string>{"False", "False", "False", "False", "False"}));
}

TEST(SetAllSelected, RowsLeavingAFilterOnTheTickAreNotSkipped)
{
    auto ds = receiptLines();
    // RK003 is ticked already, which leaves four rows.
    ApplyQueryFilter(*ds, "Ssel=0");
    ASSERT_EQ(ds->recordCount(), 4);
    // A ticked row no longer passes the filter and drops out, and the next row takes its place.
    // Ticking and then stepping on would skip that row: of RK001, RK002, RK004 and RK005 just the
    // first and the third would be ticked.
    SetAllSelected(*ds, true);
    EXPECT_TRUE(ds->isEmpty());
    ApplyQueryFilter(*ds, "");
    EXPECT_EQ(column(*ds, "Ssel"), (std::vector<std::string>{"True", "True", "True", "True", "True"}));
}

TEST(SetAllSelected, EmptySetIsLeftAlone)
{
    DataSet ds;
    ds.setFields({{"SSel", FieldType::Boolean}});
    // With no current row there is nothing to write to, and the call must not add a row in order
    // to have one.
    SetAllSelected(ds, true);
    EXPECT_TRUE(ds.isEmpty());
}

TEST(DuplicateRecord, AppendsTheCurrentRowsTextsAndNothingOnAnEmptySet)
{
    DataSet empty;
    empty.setFields({{"SPID", FieldType::Text, 20}});
    // There is no row to copy here, so the set must stay empty and not gain a blank row.
    DuplicateRecord(empty);
    EXPECT_TRUE(empty.isEmpty());

    auto ds = receiptLines();
    // Picks RK002, a row that is neither first nor last and has a null note, so the copy must come
    // from the cursor's row.
    ds->moveTo(1);
    DuplicateRecord(*ds);
    ASSERT_EQ(ds->recordCount(), 6);
    // The copy is added at the end and becomes the current row.
    EXPECT_EQ(ds->recNo(), 5);
    for (int f = 0; f < ds->fieldCount(); ++f)
        EXPECT_EQ(show(ds->valueAt(5, f)), show(ds->valueAt(1, f))) << ds->fieldDef(f).name;
    // The text comparison above would also pass for a quantity kept as text, so the type is
    // checked separately.
    EXPECT_EQ(ds->valueAt(5, ds->fieldIndex("Qty")).type(), FieldType::Number);
}

TEST(CopyGridRow, CopiesTheColumnsFieldsOrAddsAnEmptyRow)
{
    DataSet ds;
    ds.setFields({{"SPID", FieldType::Text, 20}, {"Qty", FieldType::Number}, {"Note", FieldType::Text, 40}});
    grid::GridView view;
    view.addColumn("SPID");
    view.addColumn("Qty");
    // A column without a field has nothing to copy and must not disturb the call.
    view.addColumn(QString(), QStringLiteral("无字段"), QStringLiteral("v1Free"));
    view.setDataSet(&ds);

    // The set is still empty, so there is no row to copy and a row of nulls is added instead.
    CopyGridRow(view, ds);
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(column(ds, "SPID"), (std::vector<std::string>{"null"}));

    ds.first();
    ds.edit();
    ds.setValue("SPID", Value(" RK001 "));
    ds.setValue("Qty", Value(2.5));
    ds.setValue("Note", Value("不复制"));
    ds.post();
    // Copies just the fields that have a column, and texts lose their outer blanks: " RK001 "
    // gives "RK001". Note has no column and stays null in the new row.
    CopyGridRow(view, ds);
    view.setDataSet(nullptr);
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(column(ds, "SPID"), (std::vector<std::string>{" RK001 ", "RK001"}));
    EXPECT_EQ(column(ds, "Qty"), (std::vector<std::string>{"2.5", "2.5"}));
    EXPECT_EQ(column(ds, "Note"), (std::vector<std::string>{"不复制", "null"}));
}

// ---- Excel export

struct ExportCase {
    const char* what;
    QString chosen;     // relative to the folder; empty: cancelled
    bool withGrid;
    QString written;    // relative; empty: no file
    std::vector<std::string> boxes;
};

TEST(ExportGridToXls, DialogThenFileAndMessage)
{
    const QString missingFolder = QStringLiteral("no/such/folder/x.xlsx");
    // The file written ends in .xlsx whatever was typed: "收发" gets the extension and "收发.xls" has
    // its own replaced. Cancelling gives no message, while a lacking grid and a folder that does
    // not exist each have their own.
    const std::vector<ExportCase> cases = {
        {"confirmed", "收发.xlsx", true, "收发.xlsx", {"提示信息|成功导出!"}},
        {"name without extension", "收发", true, "收发.xlsx", {"提示信息|成功导出!"}},
        {"old extension replaced", "收发.xls", true, "收发.xlsx", {"提示信息|成功导出!"}},
        {"cancelled", "", true, "", {}},
        {"no grid", "收发.xlsx", false, "", {"提示信息|导出失败!"}},
        {"unwritable", missingFolder, true, "", {"提示信息|创建失败,源文件可能处于编辑状态!"}},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new module for each case brings an empty folder and an empty list of prompts, so files
        // and boxes of earlier cases cannot be counted.
        ScriptedModule module;
        auto ds = receiptLines();
        grid::GridView view;
        view.addColumn("SPID", "单号");
        view.addColumn("Qty", "数量");
        view.setDataSet(ds.get());
        // The answer must be in place before the call, since the dialog takes it from the script.
        // A null name stands for cancelling.
        module.app.scriptSaveFile(c.chosen.isEmpty() ? QString() : module.path(c.chosen));

        ExportGridToXls(QStringLiteral("坯布入库列表"), c.withGrid ? &view : nullptr);
        view.setDataSet(nullptr);

        // Has to stop the test when no prompt was recorded, because front() needs one.
        ASSERT_FALSE(module.app.prompts().empty());
        const ui::Prompt& dialog = module.app.prompts().front();
        // The dialog comes first in each case, even without a grid, where the failure is reported
        // after the name was chosen.
        EXPECT_EQ(dialog.kind, ui::Prompt::Kind::SaveFile);
        EXPECT_EQ(dialog.text, "坯布入库列表");
        EXPECT_EQ(dialog.filter, "xlsx(*.xlsx)|*.xlsx|全部(*.*)|*.*");
        EXPECT_EQ(module.boxes(), c.boxes);
        const QStringList files = QDir(module.dir.path()).entryList(QDir::Files);
        if (c.written.isEmpty()) {
            EXPECT_TRUE(files.isEmpty()) << files.join(u',').toStdString();
            // No file to open in these cases, so the checks on its content are skipped.
            continue;
        }
        EXPECT_EQ(files, QStringList{c.written});
        QFile file(module.path(c.written));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(2), "PK");   // an .xlsx is a zip archive
    }
}

// ---- panel controls and records

struct KindCase {
    const char* what;
    std::vector<data::FieldDef> fields;   // the first is the control's field
    // One stored row, with its values in the same order as fields.
    std::vector<Value> stored;
    std::function<QWidget*(QWidget* panel)> make;
    std::function<std::string(QWidget*)> shown;
    std::string expectShown;
    std::function<void(QWidget*)> change;          // the clerk's edit before the save, if any
    std::map<std::string, std::string> written;    // fields after ControlsToRecord (others null)
};

template <class W>
std::function<QWidget*(QWidget*)> make(const char* name, std::function<void(W*)> setup = {})
{
    // The returned function keeps the name as a bare pointer, so callers must pass a literal or
    // another text that lives as long as the table.
    return [name, setup](QWidget* panel) -> QWidget* {
        W* w = nullptr;
        // A check box takes its caption before the parent. The choice has to be made at compile
        // time, because the unused constructor call would not compile for the other widgets.
        if constexpr (std::is_same_v<W, ui::CheckBox>)
            w = new W(QString(), panel);
        else
            w = new W(panel);
        w->setObjectName(name);
        // Set before setup runs, so that a case can replace the tag, as the one with tag 4 does.
        ui::setTag(w, 3);
        if (setup)
            setup(w);
        return w;
    };
}

template <class W>
std::function<std::string(QWidget*)> textOf()
{
    // The cast is unchecked, so W must be the type the same case gives to make.
    return [](QWidget* w) { return static_cast<W*>(w)->text().toStdString(); };
}

TEST(PanelRecord, RoundTripPerControlKind)
{
    const Value day = Value(DateTime::fromParts(2024, 3, 5));
    // Shows text and code together, so "上海|" says that the text was loaded and the code was not.
    auto btnShown = [](QWidget* w) {
        auto* e = static_cast<ui::TBtnEditA*>(w);
        return (e->text() + u'|' + e->ItemCode).toStdString();
    };
    auto comboShown = [](QWidget* w) {
        auto* c = static_cast<ui::ComboBox*>(w);
        // The index tells a selected item from typed text: "1|加工入库" is the second item and "-1|"
        // is no selection.
        return std::to_string(c->currentIndex()) + "|" + c->text().toStdString();
    };
    auto comboItems = [](ui::ComboBox* c) {
        c->addItem(QStringLiteral("采购入库"));
        c->addItem(QStringLiteral("加工入库"));
    };
    auto pickerShown = [](QWidget* w) {
        auto* p = static_cast<ui::DateTimePicker*>(w);
        return p->checked() ? ui::fromQDateTime(p->dateTime()).toIsoString() : std::string("unchecked");
    };
    // A button edit's hint names the field for its code: " FCode " is trimmed and works, while
    // "FCode/名称" names no field, so the code is neither loaded nor saved. An empty edit saves its
    // trimmed hint, or null when it has none. Edits are saved trimmed, but memos and rich edits as
    // typed. Date edits, currency edits and check boxes are filled but not written back, so their
    // fields stay null.
    const std::vector<KindCase> cases = {
        {"edit", {{"F", FieldType::Text, 20}}, {" 白坯 "}, make<ui::Edit>("F"), textOf<ui::Edit>(), "白坯", {},
         {{"F", "白坯"}}},
        {"empty edit writes its hint", {{"F", FieldType::Text, 20}}, {Value()},
         make<ui::Edit>("F", [](ui::Edit* e) { ui::setHint(e, QStringLiteral(" 默认 ")); }), textOf<ui::Edit>(),
         "", {}, {{"F", "默认"}}},
        {"empty edit without hint writes null", {{"F", FieldType::Text, 20}}, {""}, make<ui::Edit>("F"),
         textOf<ui::Edit>(), "", {}, {{"F", "null"}}},
        {"button edit with its code field",
         {{"F", FieldType::Text, 20}, {"FCode", FieldType::Text, 20}},
         {" 上海纺织 ", " KH01 "},
         make<ui::TBtnEditA>("F", [](ui::TBtnEditA* e) { ui::setHint(e, QStringLiteral(" FCode ")); }),
         btnShown,
         "上海纺织|KH01",
         {},
         {{"F", "上海纺织"}, {"FCode", "KH01"}}},
        {"button edit whose hint names no field",
         {{"F", FieldType::Text, 20}, {"FCode", FieldType::Text, 20}},
         {"上海", "KH01"},
         make<ui::TBtnEditA>("F", [](ui::TBtnEditA* e) { ui::setHint(e, QStringLiteral("FCode/名称")); }),
         btnShown,
         "上海|",
         [](QWidget* w) { static_cast<ui::TBtnEditA*>(w)->ItemCode = QStringLiteral("KH02"); },
         {{"F", "上海"}}},
        {"ellipsis edit keeps its code in the hint",
         {{"KHName", FieldType::Text, 20}, {"KH", FieldType::Text, 20}},
         {" 上海 ", " K9 "},
         make<ui::ButtonEdit>("KHName", [](ui::ButtonEdit* e) { e->setParentShowHint(false); }),
         [](QWidget* w) { return (static_cast<QLineEdit*>(w)->text() + u'|' + ui::hint(w)).toStdString(); },
         "上海|K9",
         {},
         {{"KHName", "上海"}}},
        {"drop-down list selects the item", {{"F", FieldType::Text, 20}}, {"加工入库 "},
         make<ui::ComboBox>("F",
                            [&](ui::ComboBox* c) {
                                // Without editing, the combo can just select items, so the stored
                                // "加工入库 " has to be trimmed to find the second one.
                                c->setEditable(false);
                                comboItems(c);
                            }),
         comboShown, "1|加工入库", {}, {{"F", "加工入库"}}},
        {"drop-down list without a match selects none", {{"F", FieldType::Text, 20}}, {"退货"},
         make<ui::ComboBox>("F",
                            [&](ui::ComboBox* c) {
                                c->setEditable(false);
                                comboItems(c);
                                // Starts on the first item, so the expected -1 shows that a text
                                // without a match clears the old selection. It is then saved as an
                                // empty text, not as null.
                                c->setCurrentIndex(0);
                            }),
         comboShown, "-1|", {}, {{"F", ""}}},
        {"drop-down takes any text", {{"F", FieldType::Text, 20}}, {" 自由文本 "},
         make<ui::ComboBox>("F", comboItems), textOf<ui::ComboBox>(), "自由文本", {}, {{"F", "自由文本"}}},
        {"memo: shown trimmed, saved as typed", {{"F", FieldType::Text, 200}}, {"  第一行\n第二行  "},
         make<ui::Memo>("F"), textOf<ui::Memo>(), "第一行\n第二行",
         [](QWidget* w) { static_cast<ui::Memo*>(w)->setText(QStringLiteral(" 备注\n")); }, {{"F", " 备注\n"}}},
        {"rich edit: shown trimmed, saved as typed", {{"F", FieldType::Text, 200}}, {" 说明 "},
         make<ui::RichEdit>("F"), textOf<ui::RichEdit>(), "说明",
         [](QWidget* w) { static_cast<ui::RichEdit*>(w)->setText(QStringLiteral(" 说明 ")); }, {{"F", " 说明 "}}},
        {"date-time picker", {{"F", FieldType::DateTime}}, {day}, make<ui::DateTimePicker>("F"), pickerShown,
         "2024-03-05 00:00:00", {}, {{"F", "2024-03-05"}}},
        {"date-time picker without a date",
         {{"F", FieldType::DateTime}},
         {Value()},
         make<ui::DateTimePicker>("F", [](ui::DateTimePicker* p) { p->setShowCheckbox(true); }),
         pickerShown,
         "unchecked",
         {},
         {{"F", "null"}}},
        {"time edit", {{"F", FieldType::Text, 8}}, {"08:30:00"}, make<ui::TimeEdit>("F"), textOf<ui::TimeEdit>(),
         "08:30:00", {}, {{"F", "08:30:00"}}},
        {"date edit is filled but never saved", {{"F", FieldType::DateTime}}, {day}, make<ui::DateEdit>("F"),
         textOf<ui::DateEdit>(), "2024-03-05", {}, {{"F", "null"}}},
        {"date edit keeps its date for a null",
         {{"F", FieldType::DateTime}},
         {Value()},
         make<ui::DateEdit>("F", [](ui::DateEdit* d) { d->setText(QStringLiteral("2020-01-01")); }),
         textOf<ui::DateEdit>(),
         "2020-01-01",
         {},
         {{"F", "null"}}},
        {"currency edit is filled but never saved", {{"F", FieldType::Number}}, {1234.5}, make<ui::CurrencyEdit>("F"),
         textOf<ui::CurrencyEdit>(), "1234.5", {}, {{"F", "null"}}},
        {"check box ticked", {{"F", FieldType::Boolean}}, {true}, make<ui::CheckBox>("F"),
         [](QWidget* w) { return std::string(static_cast<QCheckBox*>(w)->isChecked() ? "ticked" : "clear"); },
         "ticked", {}, {{"F", "null"}}},
        {"check box for a null",
         {{"F", FieldType::Boolean}},
         {Value()},
         make<ui::CheckBox>("F", [](ui::CheckBox* c) { c->setChecked(true); }),
         [](QWidget* w) { return std::string(static_cast<QCheckBox*>(w)->isChecked() ? "ticked" : "clear"); },
         "clear",
         {},
         {{"F", "null"}}},
        {"label is skipped", {{"F", FieldType::Text, 20}}, {"x"}, make<ui::Label>("F"), textOf<ui::Label>(), "", {},
         {{"F", "null"}}},
        {"another tag is skipped", {{"F", FieldType::Text, 20}}, {"x"},
         make<ui::Edit>("F", [](ui::Edit* e) { ui::setTag(e, 4); }), textOf<ui::Edit>(), "", {}, {{"F", "null"}}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet ds;
        ds.setFields(c.fields);
        ds.appendRow(c.stored);
        ds.first();
        ui::Panel panel;
        // The panel owns the control, so the pointer is good until the end of this round.
        QWidget* control = c.make(&panel);

        RecordToControls(ds, &panel, 3);
        EXPECT_EQ(c.shown(control), c.expectShown);

        if (c.change)
            c.change(control);
        // Sets the whole row to null between loading and saving. Otherwise a field that
        // ControlsToRecord skips would still hold its stored value and look as if it had been
        // written.
        ds.edit();
        for (int f = 0; f < ds.fieldCount(); ++f)
            ds.setValue(f, Value());
        ControlsToRecord(ds, QStringLiteral("KH_Table"), &panel, 3);
        ds.post();
        for (int f = 0; f < ds.fieldCount(); ++f) {
            const std::string& name = ds.fieldDef(f).name;
            // A field that the case does not list must still be null, so writing to a wrong field
            // fails too.
            const auto want = c.written.find(name);
            EXPECT_EQ(show(ds.value(f)), want == c.written.end() ? "null" : want->second) << name;
        }
    }
}

TEST(PanelRecord, EmptyDataSetLeavesTheControls)
{
    DataSet ds;
    ds.setFields({{"F", FieldType::Text, 20}});
    ui::Panel panel;
    auto* edit = static_cast<ui::Edit*>(make<ui::Edit>("F")(&panel));
    edit->setText(QStringLiteral("原值"));
    // The set has no current row, so the edit has to keep its text and not be cleared.
    RecordToControls(ds, &panel, 3);
    EXPECT_EQ(edit->text(), "原值");
}

// ---- against the database

class RtFunDatabase : public MillDatabase {
protected:
    // The values travel as parameters, so a test may use any text, including blanks at either end.
    void addItem(const char* no, const char* name, const char* type)
    {
        db.execute("insert into KH_ZDY (ZDYNo, ZDYName, Type) values (:no, :name, :type)",
                   {{"no", Value(no)}, {"name", Value(name)}, {"type", Value(type)}});
    }

    ScriptedModule module;
    // The connection comes from the base class, so it exists before the query and outlives it.
    data::Query query{&db};
};

TEST_F(RtFunDatabase, ServerDateAndTime)
{
    const DateTime before = DateTime::now();
    const DateTime date = GetServerDate(query);
    EXPECT_EQ(date, DateTime::today());
    EXPECT_FALSE(date.hasTime());
    EXPECT_EQ(GetServerDate2(query), date);
    // The caller's query is handed back closed and without a statement, so nothing of the date
    // lookup is left in it.
    EXPECT_TRUE(query.sql().empty());
    EXPECT_FALSE(query.isActive());

    const DateTime now = GetServerDateTime(query);
    // Two seconds of slack on either side allow for rounding and for small differences between the
    // clocks.
    EXPECT_GE(now, before.addSecs(-2));
    EXPECT_LE(now, DateTime::now().addSecs(2));
    EXPECT_TRUE(module.boxes().empty());
}

TEST_F(RtFunDatabase, ServerDateFailureGivesTheEmptyDate)
{
    // This connection is not opened, so each statement sent through it fails.
    data::Connection closed;
    data::Query broken(&closed);
    // Day zero of the Delphi and OLE date count stands for "no date"; callers get this value and
    // no exception.
    const DateTime empty = DateTime::fromParts(1899, 12, 30);
    EXPECT_EQ(GetServerDate(broken), empty);
    EXPECT_EQ(GetServerDate2(broken), empty);
    EXPECT_EQ(GetServerDateTime(broken), empty);
    // One box per call: a failure is reported each time and not just once.
    EXPECT_EQ(module.boxes(), std::vector<std::string>(3, "提示信息|获取当前日期发生错误!"));
}

TEST_F(RtFunDatabase, SerialNumbersFromTheProcedure)
{
    const std::string day = DateTime::today().toDateString();
    // Cuts year, month and day out of the ISO date: 2026-12-17 gives 261217 and the stem CK261217.
    const std::string stem = "CK" + day.substr(2, 2) + day.substr(5, 2) + day.substr(8, 2);
    std::string number;
    // The 3 is the number of digits and the 1 puts the date into the number. The repeated call
    // must go on to 002, so the counter is kept between calls.
    ASSERT_TRUE(GetNextSerialNo(query, number, "CK", "KH_ZDY", 3, 1));
    EXPECT_EQ(number, stem + "001");
    ASSERT_TRUE(GetNextSerialNo(query, number, "CK", "KH_ZDY", 3, 1));
    EXPECT_EQ(number, stem + "002");
    // Prefix and table travel as parameters: a quote cannot change the statement.
    ASSERT_TRUE(GetNextSerialNo(query, number, "O'K", "KH_ZDY", 4, 0));
    // With 0 as the last argument the date is left out. The new prefix starts its own count at 1,
    // here with four digits.
    EXPECT_EQ(number, "O'K0001");
    EXPECT_TRUE(module.boxes().empty());
}

TEST_F(RtFunDatabase, SerialNumberFailuresNameThePrefix)
{
    struct Case {
        const char* what;
        std::string table;
        std::function<void()> prepare;
        std::function<data::ResultSet(data::Connection&, const std::vector<Value>&)> procedure;
    };
    auto result = [](std::vector<std::vector<Value>> rows) {
        // Captures the rows by value, because the procedure sits in the registry after result has
        // returned.
        return [rows](data::Connection&, const std::vector<Value>&) {
            data::ResultSet rs;
            rs.fields = {{"MaxBH", FieldType::Text, 40}};
            rs.rows = rows;
            return rs;
        };
    };
    // The order counts: the second case drops the counter table for the rest of the test, which
    // the later ones survive because they replace the procedure and do not read it.
    const std::vector<Case> cases = {
        {"unknown table", "NoSuchTable", {}, {}},
        {"counter table missing", "KH_ZDY", [this] { db.executeNative("drop table SY_MaxBH"); }, {}},
        {"no row", "KH_ZDY", {}, result({})},
        {"blank number", "KH_ZDY", {}, result({{Value("  ")}})},
        {"null number", "KH_ZDY", {}, result({{Value()}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prepare)
            c.prepare();
        if (c.procedure)
            data::Registry::instance().addProcedure("Get_SY_MaxBH", c.procedure);
        // Clears the boxes of the case before, so that exactly one is expected below.
        module.app.clearPrompts();
        // A leftover value shows that a failed call empties the number, so a caller cannot use an
        // old one by mistake.
        std::string number = "stale";

        const bool ok = GetNextSerialNo(query, number, "PB", c.table, 3, 1);
        // Done before the checks, since a failing ASSERT leaves the test at once and would leave
        // the replaced procedure to later tests.
        database::registerProcedures();   // the real procedure again

        EXPECT_FALSE(ok);
        EXPECT_EQ(number, "");
        ASSERT_EQ(module.app.prompts().size(), 1u);
        const ui::Prompt& box = module.app.prompts().front();
        EXPECT_EQ(box.text, "无法生成流水号(PB)");
        EXPECT_EQ(box.caption, "提示信息");
        EXPECT_EQ(box.icon, ui::MsgIcon::Information);
        EXPECT_EQ(box.buttons, ui::MsgButtons::Ok);
    }
}

TEST_F(RtFunDatabase, ComboFromAStatement)
{
    addItem("Z1", " 白坯 ", "PBName");
    addItem("Z2", "色布", "PBName");
    // Name= gives the column the alias Name.
    const std::string sql = "select Name=ZDYName from KH_ZDY where Type='PBName' order by ZDYNo";
    auto items = [](const ui::ComboBox& c) {
        std::vector<std::string> out;
        for (int i = 0; i < c.count(); ++i)
            out.push_back(c.itemText(i).toStdString());
        return out;
    };

    ui::ComboBox combo;
    combo.addItem(QStringLiteral("旧项"));
    // With false the old item is dropped, the names are trimmed, an empty entry is added at the
    // end and nothing is selected.
    FillComboFromQuery(query, combo, false, sql);
    EXPECT_EQ(items(combo), (std::vector<std::string>{"白坯", "色布", ""}));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(query.isActive());

    // With true there is no empty entry, and the first item is selected.
    FillComboFromQuery(query, combo, true, sql);
    EXPECT_EQ(items(combo), (std::vector<std::string>{"白坯", "色布"}));
    EXPECT_EQ(combo.currentIndex(), 0);

    // A statement without rows leaves the combo as it was: the two names stay, and no empty entry
    // is added although the flag is false.
    FillComboFromQuery(query, combo, false, "select Name=ZDYName from KH_ZDY where Type='None'");
    EXPECT_EQ(items(combo), (std::vector<std::string>{"白坯", "色布"}));
}

TEST_F(RtFunDatabase, PanelFilterNarrowsTheQueryAndTheClientSetWithoutQuerying)
{
    addItem("Z1", "白坯", "PBName");
    addItem("Z2", "白色坯布", "PBName");
    addItem("Z3", "色布", "PBName");
    query.setSql("select ZDYNo, ZDYName, Type, OrderNo from KH_ZDY order by ZDYNo");
    query.open();
    // The rows are gone from the table but not from the open query, so a function that ran the
    // statement again would show nothing.
    db.execute("delete from KH_ZDY");   // what the filter shows comes from memory

    ui::Panel panel;
    // Both words must occur, in any order: Z1 and Z2 have both characters and Z3 has neither.
    addControl(&panel, {ControlKind::Edit, "ZDYName", 2, "白  坯"});
    ApplyQueryFilter(query, BuildPanelFilter(&panel, 1, 2));
    DataSet cds;
    PrepareCdsFields(query, cds);
    CopyQueryToCds(query, cds);

    EXPECT_EQ(column(cds, "ZDYNo"), (std::vector<std::string>{"Z1", "Z2"}));
    EXPECT_EQ(column(cds, "Sindex"), (std::vector<std::string>{"1", "2"}));
    // Compares with the query's own type and not with a fixed one, so the check holds whatever
    // type the database reports for this column.
    EXPECT_EQ(cds.fieldDef(cds.fieldIndex("OrderNo")).type, query.fieldDef(query.fieldIndex("OrderNo")).type);
}

}  // namespace
