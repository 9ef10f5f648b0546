// The checks a save and a delete of movement lines make for themselves,
// whatever the window checked: bad numbers, a missing quantity, a parcel that
// is not a receipt of the warehouse, a delete of the wrong kind, and a save
// that waited past the busy wait.
#include "ledger.h"

#include <chrono>
#include <cmath>
#include <limits>

using data::Value;

namespace {

class LineChecks : public Ledger {
protected:
    Strings said() const { return messages(); }
};

}  // namespace

// A good line, then the bad one: nothing of the save is written.
TEST_F(LineChecks, BadNumbersAndAMissingQuantityRefuseTheWholeSave)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* field;
        Value value;
        const char* message;
    };
    const Case cases[] = {
        {"Qty", 1e308, "数量数值无效不能保存!"},   // 4 decimals would overflow to infinity
        {"Qty", 1e20, "数量数值无效不能保存!"},    // more than DECIMAL(18,4) holds
        {"Qty", -1e14, "数量数值无效不能保存!"},
        {"Qty", 123456789012.3456, "数量数值无效不能保存!"},  // 16 significant digits
        {"Qty", nan, "数量数值无效不能保存!"},
        {"Qty", inf, "数量数值无效不能保存!"},
        {"Qty", Value(std::string("nan")), "数量数值无效不能保存!"},
        {"PiQty", 1e15, "匹数数值无效不能保存!"},
        {"Xs", -inf, "系数数值无效不能保存!"},
        {"Qty", Value(), "数量不能为空!"},
        {"Qty", Value(std::string("  ")), "数量不能为空!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + (c.value.isNull() ? "null" : c.value.asString()));
        exec("delete from CK_SXPB_CR");
        insertParcel("P100", "待检布", 400, 10);
        makeLines();
        addLine({{"FZSPID", "P100"}, {"CRType", "检验出库"}, {"Qty", 10}, {"PiQty", 1}});
        std::map<std::string, Value> bad = {{"FZSPID", "P100"}, {"CRType", "检验出库"}, {"Qty", 20}, {"PiQty", 1}};
        bad[c.field] = c.value;
        addLine(bad);
        EXPECT_FALSE(save(movement::kAwaitingIssue));
        EXPECT_EQ(said(), Strings{c.message});
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 1);
        EXPECT_EQ(balance("P100"), 400);
    }

    // The largest quantity the column holds is taken.
    exec("delete from CK_SXPB_CR");
    insertParcel("P200", "待检布", 99999999999.9999, 1);
    makeLines();
    addLine({{"FZSPID", "P200"}, {"CRType", "检验出库"}, {"Qty", 99999999999.9999}, {"PiQty", 1}});
    EXPECT_TRUE(save(movement::kAwaitingIssue)) << testing::PrintToString(said());
    EXPECT_EQ(balance("P200"), 0);
}

TEST_F(LineChecks, AnIssueDrawsOnlyOnAReceiptParcelOfItsWarehouse)
{
    insertParcel("D1", "待检布", 100);
    insertParcel("G1", "坯布", 100);
    insertLine({{"SPID", "X1"}, {"FZSPID", "D1"}, {"CKName", "待检布"}, {"CRFlag", "出库"}, {"CRQtyFlag", -1},
                {"CRType", "检验出库"}, {"Qty", 10}});
    struct Case {
        const char* parcel;
        const char* message;
    };
    const Case cases[] = {
        {"", "库存记录为空，不能保存!"},
        {"  ", "库存记录为空，不能保存!"},
        {"NOPE", "库存记录NOPE不存在，不能保存!"},
        {"G1", "库存记录G1不是待检布入库记录，不能保存!"},
        {"X1", "库存记录X1不是待检布入库记录，不能保存!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parcel);
        makeLines();
        addLine({{"FZSPID", "D1"}, {"CRType", "检验出库"}, {"Qty", 10}, {"PiQty", 1}});
        addLine({{"FZSPID", c.parcel}, {"CRType", "检验出库"}, {"Qty", 10}, {"PiQty", 1}});
        EXPECT_FALSE(save(movement::kAwaitingIssue));
        EXPECT_EQ(said(), Strings{c.message});
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 3);
        EXPECT_EQ(balance("D1"), 100);
        EXPECT_EQ(balance("G1"), 100);
    }
}

// A delete goes by the stored row's direction and warehouse: a receipt with
// issues is not removed by a delete of an issue, nor an issue by the delete of
// another warehouse's issue.
TEST_F(LineChecks, ADeleteOfAnotherKindLeavesTheStoredRow)
{
    insertParcel("D1", "待检布", 100);
    insertLine({{"SPID", "X1"}, {"FZSPID", "D1"}, {"CKName", "待检布"}, {"CRFlag", "出库"}, {"CRQtyFlag", -1},
                {"CRType", "检验出库"}, {"Qty", 10}});
    data::Query recompute(&db);
    movement::RecomputeParcel(recompute, "D1");
    struct Case {
        const movement::LineKind& kind;
        const char* number;
        const char* message;
    };
    const Case cases[] = {
        {movement::kAwaitingIssue, "D1", "记录D1不是出库记录，不能删除!"},
        {movement::kGreyClothIssue, "D1", "记录D1不是出库记录，不能删除!"},
        {movement::kAwaitingReceipt, "X1", "记录X1不是入库记录，不能删除!"},
        {movement::kAwaitingReceipt, "D1", "已有出库记录，不能删除!"},
        {movement::kGreyClothIssue, "X1", "记录X1不是坯布仓库记录，不能删除!"},
        {movement::kOutsourcedIssue, "X1", "记录X1不是外加工仓库记录，不能删除!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.warehouse()) + " " + c.number);
        EXPECT_FALSE(deleteLine(c.kind, c.number));
        EXPECT_EQ(said(), Strings{c.message});
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 2);
        EXPECT_EQ(balance("D1"), 90);
    }
    EXPECT_TRUE(deleteLine(movement::kAwaitingIssue, "X1"));
    EXPECT_EQ(balance("D1"), 100);
}

// Another clerk holds the database past the busy wait: the clerk learns why.
TEST_F(LineChecks, ABusyDatabaseShowsItsReasonWithTheRefusal)
{
    insertParcel("D1", "待检布", 100);
    makeLines();
    addLine({{"FZSPID", "D1"}, {"CRType", "检验出库"}, {"Qty", 10}, {"PiQty", 1}});
    data::Connection other;
    other.open(connectionString);
    other.beginTrans();
    other.executeNative("update CK_SXPB_CR set Note='held' where SPID='D1'");
    EXPECT_FALSE(save(movement::kAwaitingIssue));
    const char* reason = testdb::onPostgres() ? "canceling statement due to lock timeout" : "database is locked";
    EXPECT_EQ(said(), Strings{std::string("保存异常!\n") + reason});
    other.rollbackTrans();
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 1);
    EXPECT_EQ(lineNo(0), "");
}
