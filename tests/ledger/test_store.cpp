// The warehouse descriptor: each row found by its store and its CKName, its
// numbers and stock rule, and the movement types each window offers.
#include "Store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Types = std::vector<std::string>;

Types strings(const std::vector<const char*>& list) { return Types(list.begin(), list.end()); }

}  // namespace

TEST(Stores, EachRowIsFoundByItsStoreAndItsName)
{
    struct Case {
        Store store;
        const char* name;
        const char* receiptPrefix;
        const char* issuePrefix;
        const char* transferFailure;  // nullptr: no transfers
        bool belowZeroIsStock;
    };
    const Case cases[] = {
        {Store::GreyCloth, "坯布", "PR", "PC", "取坯布平移入库编号失败!", true},
        {Store::Outsourced, "外加工", "WR", "WC", "取外加工平移入库编号失败!", false},
        {Store::AwaitingInspection, "待检布", "DR", "", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoreInfo& info = Info(c.store);
        EXPECT_EQ(info.store, c.store);
        EXPECT_STREQ(info.name, c.name);
        EXPECT_EQ(FindStore(c.name), c.store);
        EXPECT_EQ(FindStore(std::string(" ") + c.name + " "), c.store) << "a stored CKName may carry blanks";
        EXPECT_STREQ(info.receipt.prefix, c.receiptPrefix);
        EXPECT_STREQ(info.issue.prefix, c.issuePrefix);
        ASSERT_EQ(info.transfer.has_value(), c.transferFailure != nullptr);
        if (info.transfer) {
            EXPECT_STREQ(info.transfer->prefix, "YR");
            EXPECT_STREQ(info.transfer->failure, c.transferFailure);
        }
        EXPECT_EQ(info.belowZeroIsStock, c.belowZeroIsStock);
    }
    EXPECT_EQ(FindStore("成品"), std::nullopt);
    EXPECT_EQ(FindStore(""), std::nullopt);
}

// The pick lists as the windows show them; a window without a list of its
// own offers the value set.
TEST(Stores, MovementTypesEachWindowOffers)
{
    struct Case {
        Store store;
        MovementTypes StoreInfo::*types;
        TypeList window;
        Types offered;
    };
    const auto receipts = &StoreInfo::receiptTypes;
    const auto issues = &StoreInfo::issueTypes;
    const Case cases[] = {
        {Store::GreyCloth, receipts, TypeList::Entry, {"采购入库", "加工入库", "生产退回", "期初入库", "销售退回"}},
        {Store::GreyCloth, receipts, TypeList::Movements,
         {"采购入库", "加工入库", "平移入库", "生产退回", "期初入库", "销售退回"}},
        {Store::GreyCloth, receipts, TypeList::Stock, {"采购入库", "加工入库", "平移入库", "生产退回", "期初入库"}},
        {Store::GreyCloth, receipts, TypeList::Picker, {"采购入库", "加工入库", "生产退回", "平移入库", "期初入库"}},
        {Store::Outsourced, receipts, TypeList::Entry, {"加工完成", "生产退回", "成品回修", "上道工序完成"}},
        {Store::Outsourced, receipts, TypeList::Movements, {"加工完成", "生产退回", "成品回修", "上道工序完成"}},
        {Store::Outsourced, receipts, TypeList::Stock, {"加工完成", "生产退回", "成品回修", "上道工序完成"}},
        {Store::Outsourced, receipts, TypeList::Picker, {"加工完成", "平移入库", "生产退回"}},
        {Store::AwaitingInspection, receipts, TypeList::Entry,
         {"加工完成", "回修完成", "检验退回", "期初入库", "客户退货", "采购入库"}},
        {Store::AwaitingInspection, receipts, TypeList::Movements,
         {"加工完成", "回修完成", "检验退回", "期初入库", "客户退货"}},
        {Store::AwaitingInspection, receipts, TypeList::Stock, {"加工完成", "回修完成", "检验退回", "期初入库"}},
        {Store::AwaitingInspection, receipts, TypeList::Picker, {"加工完成", "回修完成", "检验退回", "期初入库"}},
        {Store::GreyCloth, issues, TypeList::Entry, {"加工出库", "销售出库", "退货出库", "损耗出库", "平移出库", "预计出库"}},
        {Store::GreyCloth, issues, TypeList::Movements,
         {"加工出库", "销售出库", "退货出库", "损耗出库", "平移出库", "预计出库"}},
        {Store::Outsourced, issues, TypeList::Entry, {"加工出库", "平移出库", "回修出库"}},
        {Store::Outsourced, issues, TypeList::Movements, {"加工出库", "平移出库", "回修出库"}},
        {Store::AwaitingInspection, issues, TypeList::Entry, {"检验出库", "加工出库", "回修出库", "次布出库"}},
        {Store::AwaitingInspection, issues, TypeList::Movements, {"检验出库", "加工出库", "回修出库", "次布出库"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Info(c.store).name) + (c.types == receipts ? " receipts, window " : " issues, window ")
                     + std::to_string(int(c.window)));
        EXPECT_EQ(strings((Info(c.store).*c.types).offered(c.window)), c.offered);
        EXPECT_EQ(strings(OfferedTypes(c.types, c.window)[size_t(c.store)]), c.offered)
            << "a filter row takes each store's list at the store's index";
    }
}
