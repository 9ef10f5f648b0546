/*
 * GoogleTest cases that drive DataSet as a table held in memory, and check the Value conversions,
 * comparison and rounding it rests on. The early tests fill a small set and walk it through
 * editing, cancelling, filtering and observing. The SharedRows tests then hand the rows of a
 * source set to a client set, by appending them or by following the source's view, and check that
 * neither side sees the other's edits. The last groups repeat searches and sums after each kind of
 * change and compare them with answers worked out the plain way, so a result kept from before the
 * change shows up as a difference.
 */
#include "data/dataset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <optional>

using namespace data;

namespace {

// Gives the set five fields and three posted rows, then puts the cursor back on PR001. The tests
// count on these positions: SPID is field 0, SPName 1, Qty 2, CRTime 3 and Ssel 4, so moving or
// adding a field here changes the indexes used further down.
void fill(DataSet& ds)
{
    ds.setFields({{"SPID", FieldType::Text, 20}, {"SPName", FieldType::Text, 40}, {"Qty", FieldType::Number},
                  {"CRTime", FieldType::DateTime}, {"Ssel", FieldType::Boolean}});
    struct R { const char* id; const char* name; double qty; const char* date; } rows[] = {
        {"PR001", "坯布白", 10.5, "2026-12-01"},
        {"PR002", "坯布红", 0.3, "2026-12-02"},
        {"PR003", "Cotton it's", -20, "2026-12-03"},
    };
    for (const auto& r : rows) {
        ds.append();
        ds["SPID"] = r.id;
        ds["SPName"] = r.name;
        ds["Qty"] = r.qty;
        ds["CRTime"] = r.date;  // text converts to the field's date
        ds["Ssel"] = false;
        ds.post();
    }
    ds.first();
}

}  // namespace

TEST(DataSet, RepeatedNamesTakeNumberedSuffixes)
{
    DataSet ds;
    // Names clash without regard to case, and the first holder keeps its name. "spid" becomes
    // "spid_1" in its own spelling; "SPID_1" then clashes with that and becomes "SPID_1_1"; the
    // last "SPID" finds _1 taken and gets "SPID_2".
    ds.setFields({{"SPID"}, {"Name"}, {"spid"}, {"SPID_1"}, {"SPID"}});
    std::vector<std::string> names;
    for (const auto& f : ds.fieldDefs())
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"SPID", "Name", "spid_1", "SPID_1_1", "SPID_2"}));
    EXPECT_EQ(ds.fieldIndex("name"), 1);
    // A lookup ignores case and surrounding blanks. An unknown name gives -1 from fieldIndex, but
    // an Error from fieldByName.
    EXPECT_EQ(ds.fieldIndex(" SPID "), 0);
    EXPECT_EQ(ds.fieldIndex("nope"), -1);
    EXPECT_THROW(ds.fieldByName("nope"), Error);
}

TEST(DataSet, CursorEditingAndCancel)
{
    DataSet ds;
    fill(ds);
    EXPECT_EQ(ds.recordCount(), 3);
    int seen = 0;
    for (ds.first(); !ds.eof(); ds.next())
        ++seen;
    EXPECT_EQ(seen, 3);
    // Running past the end leaves the cursor on the last row, so fields can still be read when
    // eof() is true.
    EXPECT_EQ(ds["SPID"].asString(), "PR003");

    ds.first();
    ds.edit();
    // A text assigned to a Number field is converted on the way in, so it reads back as the number
    // 12.25 before any post.
    ds["Qty"] = "12.25";
    EXPECT_EQ(ds["Qty"].asFloat(), 12.25);
    ds.cancel();
    EXPECT_EQ(ds["Qty"].asFloat(), 10.5);

    ds.append();
    ds["SPID"] = "PR004";
    ds.cancel();
    // Cancelling an append takes the new row away again, where cancelling an edit only restores
    // the old values.
    EXPECT_EQ(ds.recordCount(), 3);

    // Rows count from 0 and insert() opens the new row before the current one, so PR0015 lands
    // between PR001 and PR002.
    ds.moveTo(1);
    ds.insert();
    ds["SPID"] = "PR0015";
    ds.post();
    std::vector<std::string> ids;
    for (ds.first(); !ds.eof(); ds.next())
        ids.push_back(ds["SPID"].asString());
    EXPECT_EQ(ids, (std::vector<std::string>{"PR001", "PR0015", "PR002", "PR003"}));

    // locate() ignores case in both the field name and the text, and leaves the cursor on the row
    // it finds. Removing PR002 then brings the cursor to the row after it, PR003.
    ASSERT_TRUE(ds.locate("spid", Value("pr002")));
    ds.remove();
    EXPECT_EQ(ds["SPID"].asString(), "PR003");
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds["CRTime"].asDateTime().toDateString(), "2026-12-03");
    EXPECT_THROW(ds["Qty"] = "abc", Error);
}

TEST(DataSet, TrimmedTextReadsTheEditBufferWithoutBlanks)
{
    DataSet ds;
    fill(ds);
    ds.edit();
    // Left unposted on purpose: trimmedText has to read the value from the open edit, and drop the
    // tab as well as the spaces.
    ds["SPID"] = "  PR009 \t";
    EXPECT_EQ(ds.trimmedText("SPID"), "PR009");
    EXPECT_EQ(ds.trimmedText("spname"), "坯布白");
    EXPECT_EQ(ds.trimmedText("Qty"), "10.5");
    ds["SPName"] = Value();
    EXPECT_EQ(ds.trimmedText("SPName"), "");
    EXPECT_THROW(ds.trimmedText("NoSuchField"), Error);
}

TEST(DataSet, FilterNarrowsTheViewAndEditsStayInStorage)
{
    DataSet ds;
    fill(ds);
    // Setting the filter text and switching the filter on are separate steps. Here two of the
    // three names contain the searched text.
    ds.setFilter("SPName like '%坯布%'");
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 2);
    ds.first();
    ds.edit();
    ds["SPName"] = "cotton";  // leaves the filter
    ds.post();
    // The posted row leaves the view at once. recordCount() counts the rows in view, totalCount()
    // those stored, so they differ as 1 and 3.
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.totalCount(), 3);
    // The quote is never closed, so the text is rejected when it is set, not when rows are next
    // filtered.
    EXPECT_THROW(ds.setFilter("SPName like '%x"), Error);
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST(DataSet, ObserversAreQuietWhileControlsAreDisabled)
{
    // Counts the two kinds of notice separately. It is declared before the set, so it outlives the
    // set that holds its address.
    struct Counter : DataSetObserver {
        int changed = 0, records = 0;
        void dataSetChanged(DataSet&) override { ++changed; }
        void recordChanged(DataSet&, int) override { ++records; }
    } counter;
    DataSet ds;
    fill(ds);
    ds.addObserver(&counter);
    ds.disableControls();
    ds.edit();
    ds["Qty"] = 1;
    ds.post();
    EXPECT_EQ(counter.changed + counter.records, 0);
    ds.enableControls();
    // However many changes were held back, enabling the controls sends one dataSetChanged in their
    // place and no recordChanged is needed for it.
    EXPECT_EQ(counter.changed, 1);
    ds.removeObserver(&counter);
}

TEST(Values, ConversionsAndComparison)
{
    EXPECT_EQ(Value().asString(), "");
    EXPECT_EQ(Value(2.5).asString(), "2.5");
    EXPECT_EQ(Value(3.0).asString(), "3");
    EXPECT_EQ(Value(text::DateTime::fromParts(2026, 1, 2)).asString(), "2026-01-02");
    // In binary floating point this sum is about 5.6e-17 rather than 0, and rounding to four
    // decimals removes that rest.
    EXPECT_EQ(round4(0.1 + 0.2 - 0.3), 0.0);
    EXPECT_EQ(round4(-625.00004), -625.0);
    // Texts compare equal when they differ only in case or trailing blanks.
    EXPECT_EQ(compareValues(Value("abc  "), Value("ABC")), 0);
    // Numbers compare by value; as texts, "10" would come before "2".
    EXPECT_LT(compareValues(Value(2), Value(10.0)), 0);
    EXPECT_EQ(compareValues(Value(text::DateTime::fromParts(2026, 12, 17)), Value("2026-12-17")), 0);
    // Null sorts before an empty text although both read as "" through asString(), so the two are
    // not equal.
    EXPECT_LT(compareValues(Value(), Value("")), 0);
}

// Rounding to 4 decimals gives the number nearest to the rounded decimal,
// so an amount that is rounded already stays as it is, however large: a
// rounded amount written again does not creep by a last digit.
TEST(Values, RoundedAmountsRoundToThemselves)
{
    // The fixed seed repeats the same amounts in each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random(27);
    // Goes through fourteen magnitudes, from 1 to 1e13, with 20000 amounts each. The widest text
    // has a sign, 14 digits, a point and 4 decimals, which fits the 64 characters easily.
    for (double magnitude = 1; magnitude < 1e14; magnitude *= 10) {
        std::uniform_real_distribution<double> amounts(-magnitude, magnitude);
        for (int i = 0; i < 20000; ++i) {
            const double v = round4(amounts(random));
            char text[64];
            std::snprintf(text, sizeof text, "%.4f", v);
            ASSERT_EQ(round4(v), v) << text;
            ASSERT_EQ(std::strtod(text, nullptr), v) << text;  // the 4-decimal text reads back as the same number
        }
    }
    EXPECT_EQ(round4(-374150529456.491), -374150529456.491);
    EXPECT_EQ(round4(123456789012.34565), 123456789012.3457);  // the double lies just above the half
    // Neighbouring doubles are 2 apart at this size, so there are no decimals to round and the
    // value must pass through unchanged.
    EXPECT_EQ(round4(1e16), 1e16);
}

// ---- rows shared with a client data set

namespace {

// Reads one column of the rows in view, top to bottom, without moving the cursor. Null is written
// as "null" so that a comparison can tell it from an empty text.
std::vector<std::string> texts(const DataSet& ds, int field)
{
    std::vector<std::string> out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const Value v = ds.valueAt(r, field);
        out.push_back(v.isNull() ? "null" : v.asString());
    }
    return out;
}

// The source's fields, then a mark, a running number and a tick.
void clientOf(const DataSet& source, DataSet& cds)
{
    // The source's fields come first and in the same order, so an index means the same in both
    // sets. After the five fields of fill() the added ones are 5, 6 and 7.
    std::vector<FieldDef> defs = source.fieldDefs();
    defs.push_back({"Mark", FieldType::Text, 1});
    defs.push_back({"No", FieldType::Integer});
    defs.push_back({"Tick", FieldType::Boolean});
    cds.setFields(defs);
}

}  // namespace

TEST(SharedRows, ReadLikeCopiesAndEditsOnEitherSideStayOnThatSide)
{
    DataSet source;
    fill(source);
    source.setFilter("SPID <> 'PR002'");
    source.setFiltered(true);
    DataSet cds;
    clientOf(source, cds);

    // The list gives values by field index: null for the five source fields, "1" for Mark and
    // false for Tick. The 6 names the field that receives the running number, which starts at 1.
    // Only the rows in the source's view are taken, so PR002 stays out.
    cds.appendRowsOf(source, {Value(), Value(), Value(), Value(), Value(), "1", Value(), false}, 6);

    ASSERT_EQ(cds.recordCount(), 2);
    EXPECT_EQ(texts(cds, 0), (std::vector<std::string>{"PR001", "PR003"}));
    EXPECT_EQ(texts(cds, 2), (std::vector<std::string>{"10.5", "-20"}));
    EXPECT_EQ(texts(cds, 3), (std::vector<std::string>{"2026-12-01", "2026-12-03"}));
    EXPECT_EQ(texts(cds, 5), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(texts(cds, 6), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(texts(cds, 7), (std::vector<std::string>{"False", "False"}));
    EXPECT_EQ(cds.recNo(), 0);

    // The filter sees the fields a shared row does not hold.
    cds.setFilter("Mark = '1' and SPName like '%布%'");
    cds.setFiltered(true);
    // Mark is '1' on both rows, so the name decides, and only PR001's contains the searched text.
    EXPECT_EQ(cds.recordCount(), 1);
    cds.setFiltered(false);

    // An edit here leaves the source alone, and the other way round.
    cds.moveTo(1);
    // setValue() opens the edit by itself; no edit() call is needed before it, but post() is still
    // needed to keep the change.
    cds.setValue("Tick", Value(true));
    cds.setValue("SPName", Value("改"));
    cds.post();
    EXPECT_EQ(texts(cds, 7), (std::vector<std::string>{"False", "True"}));
    EXPECT_EQ(texts(source, 1), (std::vector<std::string>{"坯布白", "Cotton it's"}));
    source.first();
    source.setValue("Qty", Value(1.0));
    source.post();
    // The source's first row now has a Qty of 1, yet the client still reads 10.5, the value at the
    // time of the append.
    EXPECT_EQ(texts(cds, 2), (std::vector<std::string>{"10.5", "-20"}));
    EXPECT_EQ(texts(cds, 6), (std::vector<std::string>{"1", "2"}));

    // Closing the source keeps the rows here.
    source.close();
    cds.first();
    cds.remove();
    EXPECT_EQ(texts(cds, 1), (std::vector<std::string>{"改"}));
    // The remaining row keeps the number 2 it was given; removing a row does not number the others
    // again.
    EXPECT_EQ(texts(cds, 6), (std::vector<std::string>{"2"}));
}

TEST(SharedRows, OtherTypesAnOpenEditAndASecondSourceAreConverted)
{
    DataSet source;
    fill(source);
    source.moveTo(1);
    source.setValue("SPName", Value("未保存"));   // still in edit: the buffer is what the row shows

    DataSet cds;
    std::vector<FieldDef> defs = source.fieldDefs();
    defs[2].type = FieldType::Text;   // Qty as text
    cds.setFields(defs);
    // With a field of another type the values are converted one by one, so 0.3 arrives as the text
    // "0.3" and the field stays Text.
    cds.appendRowsOf(source, {});
    EXPECT_EQ(texts(cds, 2), (std::vector<std::string>{"10.5", "0.3", "-20"}));
    EXPECT_EQ(cds.fieldDef(2).type, FieldType::Text);

    DataSet same;
    clientOf(source, same);
    // The list may end before the last field, here without a value for Tick.
    same.appendRowsOf(source, {Value(), Value(), Value(), Value(), Value(), "a"}, 6);
    // The last argument is the first running number. The second batch goes behind the first and
    // counts 10, 11, 12 without touching the earlier 1, 2, 3.
    same.appendRowsOf(source, {Value(), Value(), Value(), Value(), Value(), "b"}, 6, 10);
    EXPECT_EQ(texts(same, 1), (std::vector<std::string>{"坯布白", "未保存", "Cotton it's", "坯布白", "未保存", "Cotton it's"}));
    EXPECT_EQ(texts(same, 5), (std::vector<std::string>{"a", "a", "a", "b", "b", "b"}));
    EXPECT_EQ(texts(same, 6), (std::vector<std::string>{"1", "2", "3", "10", "11", "12"}));

    DataSet narrow;
    narrow.setFields({{"SPID"}});
    // A set with fewer fields than the source has no place for its values and throws.
    EXPECT_THROW(narrow.appendRowsOf(source, {}), Error);
}

TEST(SharedRows, KeysReadTextsTrimmedAndTheEditBuffer)
{
    DataSet ds;
    ds.setFields({{"T", FieldType::Text}, {"N", FieldType::Number}, {"D", FieldType::DateTime}});
    ds.appendRow({"abc  ", 2.5, Value()});
    ds.appendRow({Value(), Value(), Value(text::DateTime::fromParts(2026, 1, 2))});
    // A key holds a value in the form of its type: text without trailing blanks, number, or
    // milliseconds for a date. A null gives the type Unknown whatever the field's type, which
    // keeps it apart from an empty text.
    DataSet::Key t = ds.keyAt(0, 0);
    EXPECT_EQ(t.type, FieldType::Text);
    EXPECT_EQ(t.text, "abc");
    EXPECT_EQ(ds.keyAt(0, 1).number, 2.5);
    EXPECT_EQ(ds.keyAt(1, 0).type, FieldType::Unknown);
    EXPECT_EQ(ds.keyAt(1, 2).msecs, text::DateTime::fromParts(2026, 1, 2).msecs());
    ds.first();
    ds.setValue("T", Value("x "));
    EXPECT_EQ(ds.keyAt(0, 0).text, "x");
}

// Following a source's filter: its rows shared in place, the ones it shows
// shown and numbered, edits, ticks and removals made here gone; rows the
// source hides stay out of this set's own filter too.
TEST(SharedRows, FollowingTheSourcesViewShowsItsRowsAsANewCopyWould)
{
    DataSet source;
    fill(source);
    DataSet cds;
    clientOf(source, cds);
    const std::vector<Value> tail = {Value(), Value(), Value(), Value(), Value(), "1", Value(), false};
    // Returns true when the view could be followed. The arguments work as in appendRowsOf, but the
    // call sets up the whole content of the client instead of adding to it.
    ASSERT_TRUE(cds.followViewOf(source, tail, 6));
    EXPECT_EQ(texts(cds, 0), (std::vector<std::string>{"PR001", "PR002", "PR003"}));
    EXPECT_EQ(texts(cds, 6), (std::vector<std::string>{"1", "2", "3"}));

    cds.moveTo(1);
    cds.setValue("Tick", Value(true));
    cds.setValue("SPName", Value("改"));
    cds.post();
    cds.first();
    cds.remove();
    cds.moveTo(1);
    // PR001 is gone by now, so this opens an edit on PR003. The client thus enters the next call
    // with a posted edit, a removed row and an unposted tick, and none of the three may survive
    // it.
    cds.setValue("Tick", Value(true));   // left open
    source.setFilter("SPID <> 'PR001'");
    source.setFiltered(true);
    ASSERT_TRUE(cds.followViewOf(source, tail, 6));
    // The open edit was dropped, not posted: Tick reads False on both rows below.
    EXPECT_EQ(cds.state(), DataSet::State::Browse);
    EXPECT_EQ(cds.recNo(), 0);
    EXPECT_EQ(texts(cds, 0), (std::vector<std::string>{"PR002", "PR003"}));
    EXPECT_EQ(texts(cds, 1), (std::vector<std::string>{"坯布红", "Cotton it's"}));
    EXPECT_EQ(texts(cds, 5), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(texts(cds, 6), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(texts(cds, 7), (std::vector<std::string>{"False", "False"}));

    // This set's own filter chooses among the rows it shows.
    cds.setFilter("SPName like '%布%' or SPName like '%坯%'");
    cds.setFiltered(true);
    EXPECT_EQ(texts(cds, 0), std::vector<std::string>{"PR002"});
    cds.setFiltered(false);
    EXPECT_EQ(texts(cds, 0), (std::vector<std::string>{"PR002", "PR003"}));
    // Rows hidden by the source are not counted here either, even though totalCount() ignores the
    // client's own filter.
    EXPECT_EQ(cds.totalCount(), 2);

    source.setFiltered(false);
    ASSERT_TRUE(cds.followViewOf(source, tail, 6));
    EXPECT_EQ(texts(cds, 0), (std::vector<std::string>{"PR001", "PR002", "PR003"}));
    EXPECT_EQ(texts(cds, 6), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(SharedRows, FollowingIsRefusedWhereACopyWouldDiffer)
{
    DataSet source;
    fill(source);
    const std::vector<Value> tail = {Value(), Value(), Value(), Value(), Value(), "1", Value(), false};
    // One reason for refusal: prepare puts the client or the source in the state described by
    // what, then tail and numbered are passed to followViewOf.
    struct Case {
        const char* what;
        std::function<void(DataSet& cds)> prepare;
        std::vector<Value> tail;
        int numbered;
    };
    // Each case breaks one condition and leaves the rest in order, as with the retyped Qty, which
    // comes with an empty tail and no numbered field. The editing case must stay last: the source
    // is shared and remains in edit, so any case after it would be refused for that reason.
    const Case cases[] = {
        {"a source field in the tail", [](DataSet&) {}, {Value(), "x"}, 6},
        {"the number on a source field", [](DataSet&) {}, tail, 0},
        {"this set filtered", [](DataSet& cds) { cds.setFiltered(true); }, tail, 6},
        {"other types", [&](DataSet& cds) {
             std::vector<FieldDef> defs = source.fieldDefs();
             defs[2].type = FieldType::Text;
             cds.setFields(defs);
         }, {}, -1},
        {"the source editing", [&](DataSet&) { source.edit(); }, tail, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet cds;
        clientOf(source, cds);
        c.prepare(cds);
        EXPECT_FALSE(cds.followViewOf(source, c.tail, c.numbered));
        // A refusal leaves the client without rows, so a caller can go on to copy instead.
        EXPECT_EQ(cds.recordCount(), 0);
    }
}

TEST(SharedRows, ManyRowsOutliveTheirSourceWithNullsEmptyTextsAndAHugeText)
{
    // Enough rows to fill several blocks, the large ones included, and one
    // text larger than any block.
    const std::string huge(3 << 20, 'x');
    // Works out a cell from its row and field, so no second table is needed. Names go by r % 3:
    // row 0 is null, row 1 empty, row 2 a text, and row 11 (11 % 3 = 2) the huge one. Days stop at
    // 28, which is valid in each month.
    auto expected = [&](int r, int field) -> Value {
        switch (field) {
        case 0: return Value("PR" + std::to_string(r));
        case 1: return r % 3 == 0 ? Value() : r % 3 == 1 ? Value("") : Value(r == 11 ? huge : "坯布" + std::to_string(r));
        case 2: return r % 5 == 0 ? Value() : Value(r * 0.5);
        default: return r % 2 ? Value(text::DateTime::fromParts(2026, 1 + r % 12, 1 + r % 28)) : Value();
        }
    };
    constexpr int kRows = 40000;
    DataSet cds;
    {
        // The source lives only in this block, so everything read after it comes from rows whose
        // set has been destroyed.
        DataSet source;
        source.setFields({{"SPID"}, {"SPName"}, {"Qty", FieldType::Number}, {"CRTime", FieldType::DateTime}});
        for (int r = 0; r < kRows; ++r)
            source.appendRow({expected(r, 0), expected(r, 1), expected(r, 2), expected(r, 3)});
        clientOf(source, cds);
        // The source has four fields here, so Mark is 4 and the running number goes to field 5.
        cds.appendRowsOf(source, {}, 5);
    }
    ASSERT_EQ(cds.recordCount(), kRows);
    for (int r = 0; r < kRows; ++r)
        for (int f = 0; f < 4; ++f) {
            const Value v = cds.valueAt(r, f);
            // Null is compared first because null and empty text both give "" in the next check.
            ASSERT_EQ(v.isNull(), expected(r, f).isNull()) << r << "/" << f;
            ASSERT_EQ(v.asString(), expected(r, f).asString()) << r << "/" << f;
        }
    EXPECT_EQ(cds.textAt(1, 1), "");
    EXPECT_EQ(cds.keyAt(0, 1).type, FieldType::Unknown);
    EXPECT_EQ(cds.keyAt(1, 1).type, FieldType::Text);

    // Edits encode new rows here while the shared ones stay readable.
    for (int r = 0; r < kRows; r += 2) {
        cds.moveTo(r);
        cds.setValue("SPName", Value("改" + std::to_string(r)));
        cds.post();
    }
    // Only even rows were edited. Row 11 and the last row, 39999, are odd and must still read
    // their shared values, while row 39998 shows its new one.
    EXPECT_EQ(cds.valueAt(11, 1).asString().size(), huge.size());
    EXPECT_EQ(cds.valueAt(kRows - 2, 1).asString(), "改" + std::to_string(kRows - 2));
    EXPECT_EQ(cds.valueAt(kRows - 1, 0).asString(), "PR" + std::to_string(kRows - 1));
}

namespace {

// Rows as the test keeps them beside the set, to say what a filter must show.
struct Line {
    std::string id;
    std::optional<std::string> name;
    std::string note, place, unit;
};

std::vector<Value> valuesOf(const Line& l)
{
    // The order must match the fields set up in the RepeatedSearches test. Qty is 1.5 on each row,
    // so the condition Qty > 1 holds throughout.
    return {l.id, l.name ? Value(*l.name) : Value(), l.note, l.place, l.unit, Value(1.5)};
}

// Overwrites the row at a position of the view and posts it. Positions agree with the list of
// lines only while the set is unfiltered. It also completes a row that append() has just opened.
void setLine(DataSet& ds, int viewRow, const Line& l)
{
    ds.moveTo(viewRow);
    const std::vector<Value> v = valuesOf(l);
    for (int f = 0; f < int(v.size()); ++f)
        ds.setValue(f, v[size_t(f)]);
    ds.post();
}

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// A filter text beside the same condition written in C++; the two must be changed together.
struct Search {
    const char* filter;
    std::function<bool(const Line&)> shows;
};

// A null name matches no like, hence the test of l.name before has(). Conditions that hold for
// each row, Note like '%%' and Qty > 1, are left out of the C++ side.
const Search kSearches[] = {
    {"SPName like '%布1%'", [](const Line& l) { return l.name && has(*l.name, "布1"); }},
    {"SPName like '%布%' and not Note like '%x%'",
     [](const Line& l) { return l.name && has(*l.name, "布") && !has(l.note, "x"); }},
    {"SPName is null or SPName = 'zzz'", [](const Line& l) { return !l.name || *l.name == "zzz"; }},
    {"SPID like '%7%' and SPName like '%2%' and Note like '%%' and KuWei like '%A%' and Unit like '%M%'",
     [](const Line& l) {
         return has(l.id, "7") && l.name && has(*l.name, "2") && has(l.place, "A") && has(l.unit, "M");
     }},
    {"Qty > 1 and SPName like '%zzz%'", [](const Line& l) { return l.name && has(*l.name, "zzz"); }},
};

// Every search, each on the columns earlier searches left, against the lines.
void expectSearches(DataSet& ds, const std::vector<Line>& lines, const char* step)
{
    for (const Search& s : kSearches) {
        SCOPED_TRACE(std::string(step) + ": " + s.filter);
        ds.setFiltered(false);
        ds.setFilter(s.filter);
        ds.setFiltered(true);
        std::vector<std::string> expected;
        for (const Line& l : lines)
            if (s.shows(l))
                expected.push_back(l.id);
        // Compares order as well as content: the view must keep the order of the stored rows.
        EXPECT_EQ(texts(ds, 0), expected);
    }
    // Callers go on to address rows by their index in lines, which needs the full view.
    ds.setFiltered(false);
}

}  // namespace

TEST(RepeatedSearches, EachSeesTheRowsAsTheyAreNow)
{
    DataSet ds;
    ds.setFields({{"SPID"}, {"SPName"}, {"Note"}, {"KuWei"}, {"Unit"}, {"Qty", FieldType::Number}});
    std::vector<Line> lines;
    for (int i = 0; i < 3000; ++i) {
        Line l{"PR" + std::to_string(i), std::nullopt, i % 7 == 0 ? "x" : "", i % 3 ? "A区" : "B区", i % 4 ? "M" : "Y"};
        // Every tenth name stays null, so the searches meet nulls from the start.
        if (i % 10)
            l.name = "坯布" + std::to_string(i);
        lines.push_back(l);
        ds.appendRow(valuesOf(l));
    }
    expectSearches(ds, lines, "loaded");

    // Edited rows are new rows: every search reads them again.
    const std::pair<int, std::optional<std::string>> edits[] = {
        {1, "zzz"}, {2, std::nullopt}, {10, "布1x"}, {2999, "zzz2"}, {120, "坯布1"}};
    for (const auto& [row, name] : edits) {
        lines[size_t(row)].name = name;
        lines[size_t(row)].note = "x";
        setLine(ds, row, lines[size_t(row)]);
    }
    expectSearches(ds, lines, "edited");

    // Removing rows moves every later one down a place.
    for (int row : {0, 1500}) {
        ds.moveTo(row);
        ds.remove();
        // Erasing the same index keeps lines in step with the set. After row 0 is gone, index 1500
        // means the former row 1501 in both.
        lines.erase(lines.begin() + row);
    }
    expectSearches(ds, lines, "removed");

    for (int i = 0; i < 20; ++i) {
        lines.push_back({"NEW" + std::to_string(i), "zzz坯布1" + std::to_string(i), "", "A", "M"});
        ds.append();
        setLine(ds, ds.recNo(), lines.back());
    }
    expectSearches(ds, lines, "appended");

    // New rows of another load, written where the old ones were.
    ds.emptyDataSet();
    lines.clear();
    for (int i = 0; i < 50; ++i) {
        lines.push_back({"R" + std::to_string(i), i % 2 ? "布1" + std::to_string(i) : "zzz", "", "A", "M"});
        ds.appendRow(valuesOf(lines.back()));
    }
    expectSearches(ds, lines, "reloaded");
}

namespace {

// What sums() must give: each value read where it is now, added in order.
std::vector<double> plainSums(const DataSet& ds, const std::vector<int>& fields, const std::vector<int>& rows)
{
    std::vector<double> out;
    for (int f : fields) {
        double sum = 0;
        for (int r : rows) {
            // Caught for each value, so one unreadable text such as "abc" does not stop the rest
            // of the column from being added.
            try {
                // A negative field stands for no field and sums to 0.
                sum += f < 0 ? 0 : ds.valueAt(r, f).asFloat();
            } catch (const Error&) {
                // a text that is no number adds nothing
            }
        }
        out.push_back(sum);
    }
    return out;
}

// The sums of the fields (all but the first, a text) over the whole view and
// over its rows backwards, against the values read one by one.
void expectSums(const DataSet& ds, const char* step)
{
    SCOPED_TRACE(step);
    std::vector<int> fields = {-1};
    for (int f = 1; f < ds.fieldCount(); ++f)
        fields.push_back(f);
    std::vector<int> all, backwards;
    for (int r = 0; r < ds.recordCount(); ++r) {
        all.push_back(r);
        backwards.insert(backwards.begin(), r);
    }
    // A null row list means the first rows of the view, as many as the count says. The sums are
    // compared exactly, and floating-point addition depends on order: 0.1 + 0.2 + 0.3 and 0.3 +
    // 0.2 + 0.1 differ in the last digit. sums() must therefore add in the order the rows are
    // given.
    EXPECT_EQ(ds.sums(fields, nullptr, all.size()), plainSums(ds, fields, all));
    EXPECT_EQ(ds.sums(fields, backwards.data(), backwards.size()), plainSums(ds, fields, backwards));
}

}  // namespace

// The numbers a sum reads once stay right through every change of the rows.
TEST(Sums, FollowEveryChangeOfTheRows)
{
    DataSet source;
    source.setFields({{"SPID"}, {"Qty", FieldType::Number}, {"PiQty", FieldType::Integer}, {"Amount"},
                      {"CRTime", FieldType::DateTime}, {"Ssel", FieldType::Boolean}});
    const Value day(text::DateTime::fromParts(2026, 3, 1));
    // Amount is a text field, and its four rows hold a number, a word, blanks and a null; only
    // 12.25 adds to its sum.
    source.appendRow({"PR1", 10.5, 2, "12.25", day, true});
    source.appendRow({"PR2", 0.1, Value(), "abc", Value(), false});
    source.appendRow({"PR3", 0.2, 3, "  ", day, Value()});
    source.appendRow({"PR4", Value(), 4, Value(), Value(), true});
    source.first();
    expectSums(source, "loaded");
    source.moveTo(1);
    source.setValue("Qty", Value(7.0));
    // Checked before the post as well: a sum must agree with the single reads while an edit is
    // open.
    expectSums(source, "edit open");
    source.post();
    expectSums(source, "posted");
    source.moveTo(0);
    source.setValue("Amount", Value("1.5"));
    source.cancel();
    expectSums(source, "cancelled");
    source.insert();
    source.setValue("PiQty", Value(100));
    expectSums(source, "insert open");
    source.post();
    expectSums(source, "inserted");
    source.append();
    source.setValue("Qty", Value(1000.0));
    source.cancel();
    expectSums(source, "append cancelled");
    source.moveTo(2);
    source.remove();
    expectSums(source, "removed");
    source.setFilter("SPID <> 'PR1'");
    source.setFiltered(true);
    expectSums(source, "filtered");
    source.setFiltered(false);

    DataSet cds;
    clientOf(source, cds);   // Mark, No (numbered), Tick
    // This source has six fields, so Mark is 6, the running number 7 and Tick 8.
    cds.appendRowsOf(source, {Value(), Value(), Value(), Value(), Value(), Value(), "1", Value(), true}, 7);
    expectSums(cds, "shared");
    cds.moveTo(0);
    cds.setValue("Qty", Value(-3.0));
    cds.post();
    expectSums(cds, "shared row edited");
    cds.emptyDataSet();
    const std::vector<Value> tail = {Value(), Value(), Value(), Value(), Value(), Value(), "1", Value(), true};
    ASSERT_TRUE(cds.followViewOf(source, tail, 7));
    expectSums(cds, "following");
    source.setFilter("SPID <> 'PR2'");
    source.setFiltered(true);
    ASSERT_TRUE(cds.followViewOf(source, tail, 7));
    expectSums(cds, "following a new filter: other rows, other numbers");
    source.setFiltered(false);
    source.first();
    source.setValue("PiQty", Value(50));
    source.post();
    ASSERT_TRUE(cds.followViewOf(source, tail, 7));
    expectSums(cds, "following an edited source");

    DataSet loaded;
    loaded.setFields({{"SPID"}, {"Qty", FieldType::Integer}});
    loaded.appendRow({"PR1", Value(3)});
    loaded.appendRow({"PR2", Value(4)});
    expectSums(loaded, "integers");
    // Changes the type of a column that already holds rows; 3 and 4 must still add up to 7 as
    // Number.
    loaded.retypeLoadedFields({{"SPID"}, {"Qty", FieldType::Number}});
    expectSums(loaded, "retyped");
    loaded.emptyDataSet();
    loaded.appendRow({"PR3", Value(9.5)});
    expectSums(loaded, "reloaded");
    loaded.close();
    loaded.createDataSet();
    // With no rows each sum must be 0, with nothing left from the 9.5 loaded before.
    expectSums(loaded, "reopened empty");
}

// Long texts outgrow the room a search set aside for them: texts an earlier
// search kept stay right while a later one reads the others beside them.
TEST(RepeatedSearches, LongTextsKeptEarlierStayRight)
{
    DataSet ds;
    ds.setFields({{"SPID"}, {"SPName"}});
    std::vector<std::string> some, all;
    // The names have 400 equal letters and then the row number, 'b' on multiples of 3 and 'a' on
    // the others. The first search must find 15, 45, 75 and so on, the second 27, 57, 87 and so
    // on, 100 rows each.
    for (int i = 0; i < 3000; ++i) {
        const std::string id = "PR" + std::to_string(i);
        ds.appendRow({id, std::string(400, i % 3 ? 'a' : 'b') + std::to_string(i)});
        if (i % 3 == 0 && i % 10 == 7)
            all.push_back(id);
        if (i % 3 == 0 && i % 10 == 5)
            some.push_back(id);
    }
    ds.setFilter("SPID like '%5' and SPName like 'b%'");   // reads the names of every tenth row
    ds.setFiltered(true);
    EXPECT_EQ(texts(ds, 0), some);
    ds.setFiltered(false);
    // Starts with the condition on names, so names the first search did not need must be read now,
    // next to those it already had.
    ds.setFilter("SPName like 'b%' and SPName like '%7'");
    ds.setFiltered(true);
    EXPECT_EQ(texts(ds, 0), all);
}
