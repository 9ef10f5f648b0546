// The checks a save and a delete of movement lines make for themselves,
// whatever the window checked: bad numbers, a missing quantity, a parcel that
// is not a receipt of the warehouse, a delete of the wrong kind, and a save
// that waited past the busy wait.
#include "ledger.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <type_traits>

using data::Value;

namespace {

// The texts of the messages, whatever list type holds them.
template <class List>
std::vector<std::string> textsOf(const List& list)
{
    std::vector<std::string> out;
    for (const auto& m : list) {
        if constexpr (std::is_same_v<std::decay_t<decltype(m)>, std::string>)
            out.push_back(m);
        else
            out.push_back(m.toStdString());
    }
    return out;
}

class LineChecks : public Ledger {
protected:
    std::vector<std::string> said() const { return textsOf(messages()); }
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
        app.clearPrompts();
        EXPECT_FALSE(save(movement::kAwaitingIssue));
        EXPECT_EQ(said(), std::vector<std::string>{c.message});
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 1);
        EXPECT_EQ(balance("P100"), 400);
    }

    // The largest quantity the column holds is taken.
    exec("delete from CK_SXPB_CR");
    insertParcel("P200", "待检布", 99999999999999.0, 1);
    makeLines();
    addLine({{"FZSPID", "P200"}, {"CRType", "检验出库"}, {"Qty", 99999999999999.0}, {"PiQty", 1}});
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
        app.clearPrompts();
        EXPECT_FALSE(save(movement::kAwaitingIssue));
        EXPECT_EQ(said(), std::vector<std::string>{c.message});
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 3);
        EXPECT_EQ(balance("D1"), 100);
        EXPECT_EQ(balance("G1"), 100);
    }
}

// A delete goes by the stored row: a receipt with issues is not removed by a
// delete of another kind.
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
        {movement::kAwaitingIssue, "D1", "记录D1不是待检布出库记录，不能删除!"},
        {movement::kGreyClothReceipt, "D1", "记录D1不是坯布入库记录，不能删除!"},
        {movement::kOutsourcedIssue, "X1", "记录X1不是外加工出库记录，不能删除!"},
        {movement::kAwaitingReceipt, "X1", "记录X1不是待检布入库记录，不能删除!"},
        {movement::kAwaitingReceipt, "D1", "已有出库记录，不能删除!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.warehouse) + " " + c.number);
        app.clearPrompts();
        EXPECT_NE(movement::DeleteMovementLine(c.kind, cmd, c.number), movement::DeleteResult::Deleted);
        EXPECT_EQ(said(), std::vector<std::string>{c.message});
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 2);
        EXPECT_EQ(balance("D1"), 90);
    }
    EXPECT_EQ(movement::DeleteMovementLine(movement::kAwaitingIssue, cmd, "X1"), movement::DeleteResult::Deleted);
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
    app.clearPrompts();
    EXPECT_FALSE(save(movement::kAwaitingIssue));
    EXPECT_EQ(said(), std::vector<std::string>{"保存异常!\ndatabase is locked"});
    other.rollbackTrans();
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 1);
    EXPECT_EQ(lineNo(0), "");
}
