#include "data/dataset.h"

#include <gtest/gtest.h>

using namespace data;

namespace {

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
    ds.setFields({{"SPID"}, {"Name"}, {"spid"}, {"SPID_1"}, {"SPID"}});
    std::vector<std::string> names;
    for (const auto& f : ds.fieldDefs())
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"SPID", "Name", "spid_1", "SPID_1_1", "SPID_2"}));
    EXPECT_EQ(ds.fieldIndex("name"), 1);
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
    EXPECT_EQ(ds["SPID"].asString(), "PR003");

    ds.first();
    ds.edit();
    ds["Qty"] = "12.25";
    EXPECT_EQ(ds["Qty"].asFloat(), 12.25);
    ds.cancel();
    EXPECT_EQ(ds["Qty"].asFloat(), 10.5);

    ds.append();
    ds["SPID"] = "PR004";
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3);

    ds.moveTo(1);
    ds.insert();
    ds["SPID"] = "PR0015";
    ds.post();
    std::vector<std::string> ids;
    for (ds.first(); !ds.eof(); ds.next())
        ids.push_back(ds["SPID"].asString());
    EXPECT_EQ(ids, (std::vector<std::string>{"PR001", "PR0015", "PR002", "PR003"}));

    ASSERT_TRUE(ds.locate("spid", Value("pr002")));
    ds.remove();
    EXPECT_EQ(ds["SPID"].asString(), "PR003");
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds["CRTime"].asDateTime().toDateString(), "2026-12-03");
    EXPECT_THROW(ds["Qty"] = "abc", Error);
}

TEST(DataSet, FilterNarrowsTheViewAndEditsStayInStorage)
{
    DataSet ds;
    fill(ds);
    ds.setFilter("SPName like '%坯布%'");
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 2);
    ds.first();
    ds.edit();
    ds["SPName"] = "cotton";  // leaves the filter
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.totalCount(), 3);
    EXPECT_THROW(ds.setFilter("SPName like '%x"), Error);
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST(DataSet, ObserversAreQuietWhileControlsAreDisabled)
{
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
    EXPECT_EQ(counter.changed, 1);
    ds.removeObserver(&counter);
}

TEST(Values, ConversionsAndComparison)
{
    EXPECT_EQ(Value().asString(), "");
    EXPECT_EQ(Value(2.5).asString(), "2.5");
    EXPECT_EQ(Value(3.0).asString(), "3");
    EXPECT_EQ(Value(text::DateTime::fromParts(2026, 1, 2)).asString(), "2026-01-02");
    EXPECT_EQ(round4(0.1 + 0.2 - 0.3), 0.0);
    EXPECT_EQ(round4(-625.00004), -625.0);
    EXPECT_EQ(compareValues(Value("abc  "), Value("ABC")), 0);
    EXPECT_LT(compareValues(Value(2), Value(10.0)), 0);
    EXPECT_EQ(compareValues(Value(text::DateTime::fromParts(2026, 12, 17)), Value("2026-12-17")), 0);
    EXPECT_LT(compareValues(Value(), Value("")), 0);
}
