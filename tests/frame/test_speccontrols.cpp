// Grid columns and filter controls built from their specs, read back the
// way the windows, the footer and the save read them.
#include "frame/ListCore.h"
#include "frame/SpecControls.h"
#include "frame/U_RTFun.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <string>
#include <vector>

namespace {

using data::FieldType;
using data::Value;
using frame::ColumnSpec;
using frame::FilterSpec;
using frame::Footer;

// Three lines: quantities 1.5, 2.5 and blank.
void lines(data::DataSet& ds)
{
    // The lengths of 20 apply to the two text fields, while Qty is numeric so that it can be
    // summed.
    ds.setFields({{"Qty", FieldType::Number}, {"Note", FieldType::Text, 20}, {"Code", FieldType::Text, 20}});
    ds.appendRow({1.5, "a", "K1"});
    ds.appendRow({2.5, "b", "K2"});
    // Value() leaves the quantity null, not 0. The Qty total is therefore expected as 1.5 + 2.5 =
    // 4.0, while all three lines have a Code, so a count on that column gives 3.
    ds.appendRow({Value(), "c", "K3"});
    ds.first();
}

// A column's object name is the prefix followed by the field, unless the spec carries its own
// name. The test finds the column by that name and expects the very pointer AddColumn returned.
TEST(SpecColumn, NameWidthVisibilityAndFooterAsTheGridShowsThem)
{
    struct Case {
        ColumnSpec spec;
        QString prefix;
        QString objectName;
        bool visible;
        grid::SummaryKind footer;
        Value footerValue;
    };
    // "v1" and "Qty" give "v1Qty", but the second spec's explicit "v1Column3" wins over its
    // prefix. That spec also leaves out visibility and is expected to be visible, and the third
    // leaves out the footer and is expected to have none, with a null footer value.
    const std::vector<Case> cases = {
        {{"Qty", "数量", 90, true, Footer::Sum}, "v1", "v1Qty", true, grid::SummaryKind::Sum, Value(4.0)},
        {{.field = "Code", .caption = "编号", .footer = Footer::Count, .name = "v1Column3"},
         "v1",
         "v1Column3",
         true,
         grid::SummaryKind::Count,
         Value(3)},
        {{"Note", "备注", 120, false}, "Tv2", "Tv2Note", false, grid::SummaryKind::None, Value()},
    };
    data::DataSet ds;
    lines(ds);
    grid::GridView view;
    view.setDataSet(&ds);
    // The columns pile up in one view over the same three lines, so object names must differ
    // between cases for the lookup to be unambiguous.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec.field);
        grid::Column* col = frame::AddColumn(view, c.spec, c.prefix);
        EXPECT_EQ(view.columnByName(c.objectName), col);
        EXPECT_EQ(col->fieldName(), QString::fromUtf8(c.spec.field));
        EXPECT_EQ(col->caption(), QString::fromUtf8(c.spec.caption));
        EXPECT_EQ(col->width(), c.spec.width);
        EXPECT_EQ(col->isVisible(), c.visible);
        EXPECT_EQ(col->footerKind(), c.footer);
        const Value got = view.footerValue(col);
        // Nullness is compared on its own first, so that a missing total can't be mistaken for a
        // total of 0. The figures are compared just where one is expected.
        EXPECT_EQ(got.isNull(), c.footerValue.isNull());
        if (!c.footerValue.isNull()) {
            EXPECT_DOUBLE_EQ(got.asFloat(), c.footerValue.asFloat());
        }
    }
    view.setDataSet(nullptr);
}

// The editors' save takes the blank-as-0 rule and the design visibility from
// the columns the specs built.
TEST(SpecColumn, TheSaveReadsTheBlankAsZeroRuleAndLeavesHiddenColumnsOut)
{
    data::DataSet ds;
    lines(ds);
    grid::GridView view;
    view.setDataSet(&ds);
    const std::vector<ColumnSpec> specs = {
        {.field = "Qty", .caption = "数量", .blankIsZero = true},
        {"Note", "备注"},
        {"Code", "编号", 80, false},
    };
    // All three columns get tag 2, the number SavedFields is asked for below. Code's absence from
    // the result then comes from its visibility and not from its tag.
    for (const ColumnSpec& s : specs)
        frame::AddColumn(view, s)->setTag(2);
    const std::vector<SavedField> saved = SavedFields(view, 2);
    // This must stop the test when the size is wrong, because saved[0] and saved[1] are indexed
    // next. Leaving here skips the detach at the end, but view is declared after ds and so is
    // destroyed before it.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].field, "Qty");
    EXPECT_TRUE(saved[0].blankIsZero);
    EXPECT_EQ(saved[1].field, "Note");
    EXPECT_FALSE(saved[1].blankIsZero);
    view.setDataSet(nullptr);
}

// Money fields show two to four decimals with grouped thousands, prices two
// to four decimals, wherever their column comes from; quantities and rates
// show what they hold.
TEST(SpecColumn, MoneyAndPricesShowTheDecimalsTheyHoldByTheirName)
{
    data::DataSet ds;
    // The names probe the edges of the rule: bbmoney is in lower case, BQKP and YSK count as money
    // without containing the word, and PriceUnit contains "Price" yet is plain.
    ds.setFields({{"YSYBMoney", FieldType::Number}, {"bbmoney", FieldType::Number}, {"BQKP", FieldType::Number},
                  {"YSK", FieldType::Number}, {"Qty", FieldType::Number}, {"Price", FieldType::Number},
                  {"PRTPrice", FieldType::Number}, {"PriceUnit", FieldType::Text, 10},
                  {"HuiLv", FieldType::Number}, {"PiQty", FieldType::Integer}, {"MoneyNote", FieldType::Text, 20}});
    // The values follow the order of the fields. 600.0 is padded to "600.00" and 24.3 to "24.30",
    // whereas 313241.8166 keeps its four decimals. MoneyNote holds text, so it is shown as "600"
    // although its look is Money.
    ds.appendRow({313241.8166, 600.0, 7319.76, 1234567.0, 10.5, 12.3456, 24.3, "元/米", 7.0, 3, "600"});
    ds.first();
    grid::GridView view;
    view.setDataSet(&ds);
    using grid::NumberLook;
    struct Case {
        const char* field;
        NumberLook look;
        const char* shown;
    };
    const Case cases[] = {
        {"YSYBMoney", NumberLook::Money, "313,241.8166"}, {"bbmoney", NumberLook::Money, "600.00"},
        {"BQKP", NumberLook::Money, "7,319.76"},          {"YSK", NumberLook::Money, "1,234,567.00"},
        {"Qty", NumberLook::Plain, "10.5"},               {"Price", NumberLook::Price, "12.3456"},
        {"PRTPrice", NumberLook::Price, "24.30"},         {"PriceUnit", NumberLook::Plain, "元/米"},
        {"HuiLv", NumberLook::Plain, "7"},                {"PiQty", NumberLook::Plain, "3"},
        {"MoneyNote", NumberLook::Money, "600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The two name checks must agree with the look AddColumn gives the column. A plain field
        // has to fail both.
        EXPECT_EQ(frame::IsMoneyField(c.field), c.look == NumberLook::Money);
        EXPECT_EQ(frame::IsPriceField(c.field), c.look == NumberLook::Price);
        grid::Column* col = frame::AddColumn(view, {c.field, c.field});
        EXPECT_EQ(col->numberLook(), c.look);
        EXPECT_EQ(view.displayText(0, col).toStdString(), c.shown);
        // The decimals come from the number look, so the format string has to stay empty even for
        // money and price columns.
        EXPECT_TRUE(col->displayFormat().isEmpty()) << "the export keeps the stored figures";
    }
    view.setDataSet(nullptr);
}

// Returns the entries in list order, blanks and repeats included, as UTF-8 strings that compare
// directly with the literals in the cases.
std::vector<std::string> items(const QComboBox& combo)
{
    std::vector<std::string> out;
    for (int i = 0; i < combo.count(); ++i)
        out.push_back(combo.itemText(i).toStdString());
    return out;
}

// GCC 12 at -O3 takes the defaulted items of the first cases below for
// uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Each control narrows nothing untouched; after the clerk's choice it adds
// the condition its tag says.
TEST(SpecFilter, ControlsStartEmptyAndFilterByTheirTag)
{
    struct Case {
        const char* what;
        FilterSpec spec;
        std::vector<std::string> items;   // empty: an edit
        int chosen;                       // item to choose, or -1: type "白"
        std::string condition;
    };
    // Tag 1 yields an equality and tag 0 yields no condition at all, even after typing. The chosen
    // index counts the added empty entry: in the CRType list 0 is blank, 1 is 采购入库 and 2 is 加工入库.
    // The Status list has no such entry, so 0 is already 已交单, and its own two blanks must both
    // survive.
    const std::vector<Case> cases = {
        {"an edit, substring", {"SPName", "品名"}, {}, -1, "SPName like '%白%'"},
        {"an edit read by the window only", {.name = "KH", .label = "客户", .tag = 0}, {}, -1, ""},
        {"a list with an empty entry first, equality",
         {"CRType", "类型", {"采购入库", "加工入库"}, 1},
         {"", "采购入库", "加工入库"},
         2,
         "CRType='加工入库'"},
        {"a list without the empty entry first",
         {.name = "Status", .label = "进度", .items = {"已交单", "", ""}, .tag = 1, .emptyFirst = false},
         {"已交单", "", ""},
         0,
         "Status='已交单'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh panel for each case keeps an earlier control's choice out of the condition built
        // here.
        ui::Panel panel;
        QWidget* w = frame::NewFilterControl(c.spec, &panel);
        EXPECT_EQ(w->objectName(), QString::fromUtf8(c.spec.name));
        EXPECT_EQ(BuildPanelFilter(&panel, 1, 2), "") << "untouched";
        if (c.items.empty()) {
            auto* edit = qobject_cast<QLineEdit*>(w);
            // qobject_cast gives null when the control is of another kind. The assertion then ends
            // the whole test, remaining cases included, before the pointer is used.
            ASSERT_NE(edit, nullptr);
            edit->setText(QStringLiteral("白"));
        } else {
            auto* combo = qobject_cast<QComboBox*>(w);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(items(*combo), c.items);
            // Nothing may be preselected, even in the Status list whose first item is 已交单.
            // Otherwise an untouched panel would already filter on that status.
            EXPECT_EQ(combo->currentText(), QString());
            combo->setCurrentIndex(c.chosen);
        }
        EXPECT_EQ(BuildPanelFilter(&panel, 1, 2), c.condition);
    }
}
#pragma GCC diagnostic pop

// The list skeleton: its filters take the described width and run their
// handler on every change; its columns are named and read-only.
TEST(SpecFilter, TheListSkeletonPlacesControlsAndColumns)
{
    // The form is built on the application and the core on the form, so they are declared in that
    // order and destroyed in reverse.
    ui::Application app{ui::Application::Mode::Scripted};
    ui::Form form(app);
    frame::ListCore core(form, nullptr, {"组", "名"});
    int changes = 0;
    // This filter sets its own width and a handler; the next has neither, and is expected to fall
    // back to a width of 110.
    QWidget* wide = core.addFilter({.name = "FactoryName", .label = "对方单位", .width = 140}, [&] { ++changes; });
    QWidget* plain = core.addFilter({"OrderNo", "订单号"});
    EXPECT_EQ(wide->maximumWidth(), 140);
    EXPECT_EQ(plain->maximumWidth(), 110);
    // Setting the text from code counts as a change too, so the handler runs without any
    // keystroke.
    qobject_cast<QLineEdit*>(wide)->setText(QStringLiteral("甲"));
    qobject_cast<QLineEdit*>(plain)->setText(QStringLiteral("乙"));
    // Two edits were made but one handler was given, so the count goes from 0 to 1. A 2 would mean
    // the plain filter had triggered its neighbour's handler.
    EXPECT_EQ(changes, 1);

    // No prefix is passed here, yet Qty must come out as "v1Qty", so the skeleton supplies "v1"
    // itself. The explicit name of the second column is kept as it is.
    core.applyColumns({{"Qty", "数量", 90, true, Footer::Sum}, {.field = "SPID", .caption = "单号", .name = "v1Column1"}});
    // A failed lookup has to stop the test here, since the footer check below dereferences the
    // same lookup.
    ASSERT_NE(core.Tv1->columnByName(QStringLiteral("v1Qty")), nullptr);
    ASSERT_NE(core.Tv1->columnByName(QStringLiteral("v1Column1")), nullptr);
    EXPECT_EQ(core.Tv1->columnByName(QStringLiteral("v1Qty"))->footerKind(), grid::SummaryKind::Sum);
    // Neither spec mentions read-only, so the skeleton has to set it on both columns, whether
    // their name was derived or given.
    for (const grid::Column* c : core.Tv1->columns())
        EXPECT_TRUE(c->isReadOnly()) << c->fieldName().toStdString();
}

}  // namespace
