// The warehouse descriptor: each row found by its store and its CKName, and
// what must hold between its rows whatever they list: the types a window
// offers are types the warehouse's lines carry, line numbers of different
// kinds never meet, each numbering failure names its warehouse.
#include "MovementLines.h"
#include "Store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Types = std::vector<std::string>;

Types strings(const std::vector<const char*>& list) { return Types(list.begin(), list.end()); }

const TypeList kWindows[] = {TypeList::Entry, TypeList::Movements, TypeList::Stock, TypeList::Picker};

struct Direction {
    const char* name;
    MovementTypes StoreInfo::*types;
};
const Direction kDirections[] = {{"receipts", &StoreInfo::receiptTypes}, {"issues", &StoreInfo::issueTypes}};

// The types the warehouse's lines of the direction can carry: its value
// set, and the transfer receipts that its transfer issues write.
std::set<std::string> carried(const StoreInfo& info, MovementTypes StoreInfo::*types)
{
    std::set<std::string> out;
    for (const char* t : (info.*types).values)
        out.insert(t);
    if (types == &StoreInfo::receiptTypes && info.transfer)
        out.insert(movement::kTransferReceipt);
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(Stores, EachRowIsFoundByItsStoreAndItsName)
{
    std::set<std::string> names;
    for (Store s : kStores) {
        const StoreInfo& info = Info(s);
        SCOPED_TRACE(info.name);
        EXPECT_EQ(info.store, s);
        EXPECT_TRUE(names.insert(info.name).second) << "one CKName per warehouse";
        EXPECT_EQ(FindStore(info.name), s);
        EXPECT_EQ(FindStore(std::string(" ") + info.name + " "), s) << "a stored CKName may carry blanks";
    }
    EXPECT_EQ(FindStore("成品"), std::nullopt);
    EXPECT_EQ(FindStore(""), std::nullopt);
}

// Every pick list of every window offers types that the warehouse's lines
// of that direction carry, each once; a filter row takes each warehouse's
// list at the warehouse's index.
TEST(Stores, EveryOfferedTypeIsATypeTheWarehousesLinesCarry)
{
    for (Store s : kStores) {
        const StoreInfo& info = Info(s);
        for (const Direction& d : kDirections) {
            const std::set<std::string> values = carried(info, d.types);
            for (TypeList window : kWindows) {
                SCOPED_TRACE(std::string(info.name) + " " + d.name + ", window " + std::to_string(int(window)));
                const Types offered = strings((info.*d.types).offered(window));
                EXPECT_FALSE(offered.empty());
                for (const std::string& t : offered)
                    EXPECT_TRUE(values.count(t)) << t;
                EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()).size(), offered.size())
                    << "a type offered twice";
                EXPECT_EQ(strings(OfferedTypes(d.types, window)[size_t(s)]), offered);
            }
        }
    }
}

// A line number is the prefix, the date and a counter: numbers of two kinds
// of line never meet when their prefixes differ and hold no digit. Only the
// transfer receipts of all warehouses share theirs.
TEST(Stores, LineNumbersOfDifferentKindsNeverMeet)
{
    std::set<std::string> prefixes;
    std::set<std::string> transferPrefixes;
    std::set<std::string> failures;
    for (Store s : kStores) {
        const StoreInfo& info = Info(s);
        SCOPED_TRACE(info.name);
        struct Kind {
            const Numbering* numbering;
            const char* direction;  // in the failure text
            bool transfer = false;
        };
        std::vector<Kind> kinds = {{&info.receipt, "入库"}, {&info.issue, "出库"}};
        if (info.transfer)
            kinds.push_back({&*info.transfer, movement::kTransferReceipt, true});
        for (const Kind& k : kinds) {
            const std::string prefix = k.numbering->kind.prefix;
            EXPECT_TRUE(std::none_of(prefix.begin(), prefix.end(), [](char c) { return c >= '0' && c <= '9'; }))
                << prefix;
            if (k.transfer)
                transferPrefixes.insert(prefix);
            else
                EXPECT_TRUE(prefixes.insert(prefix).second) << "prefix " << prefix << " taken twice";
            const std::string failure = k.numbering->failure;
            EXPECT_TRUE(contains(failure, info.name) && contains(failure, k.direction)) << failure;
            EXPECT_TRUE(failures.insert(failure).second) << failure;
        }
    }
    ASSERT_EQ(transferPrefixes.size(), 1u);
    EXPECT_FALSE(prefixes.count(*transferPrefixes.begin()));
}

// Decisions worth pinning: the awaiting-inspection issues are numbered
// without a prefix; the outsourced-processing receipt editor offers the
// transfer type, which its receipt list does not.
TEST(Stores, PinnedDecisions)
{
    EXPECT_STREQ(Info(Store::AwaitingInspection).issue.kind.prefix, "");
    const MovementTypes& outsourced = Info(Store::Outsourced).receiptTypes;
    const Types entry = strings(outsourced.offered(TypeList::Entry));
    const Types list = strings(outsourced.offered(TypeList::Movements));
    EXPECT_NE(std::find(entry.begin(), entry.end(), movement::kTransferReceipt), entry.end());
    EXPECT_EQ(std::find(list.begin(), list.end(), movement::kTransferReceipt), list.end());
}
