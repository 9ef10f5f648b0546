// Two clerks on two connections at once.
#include "ledger.h"

#include <set>
#include <thread>

using data::Value;

using Concurrency = Ledger;

// Two threads save 25 issues each on parcel DR-1, each thread over its own connection, so the
// final balance holds only if the saves take turns on the parcel row.
TEST_F(Concurrency, IssuesOfOneParcelFromTwoConnectionsKeepItsBalance)
{
    insertParcel("DR-1", "待检布", 1000, 100);
    constexpr int kSaves = 25;
    // Results go into vectors that belong to one thread and are compared after the joins; the
    // fixture's db and lines are not touched here.
    auto clerk = [this](std::vector<std::string>& numbers, std::vector<bool>& results, double qty) {
        data::Connection c;
        c.open(connectionString);
        data::Query cmdQ(&c), tempQ(&c), fields(&c);
        fields.setSql("select * from CK_SXPB_CR where SPID=''");
        fields.open();
        for (int i = 0; i < kSaves; ++i) {
            // A new data set each round makes every save insert a line; a reused one would still
            // carry its number and be updated.
            data::DataSet cds;
            PrepareCdsFields(fields, cds);
            cds.append();
            cds.setValue("FZSPID", "DR-1");
            cds.setValue("Qty", qty);
            cds.setValue("PiQty", 1);
            cds.post();
            results.push_back(movement::SaveMovementLines({movement::kAwaitingIssue, cmdQ, tempQ, cds, {}, "c"}).done);
            cds.first();
            numbers.push_back(cds.value("SPID").asString());
        }
    };
    std::vector<std::string> numbersA, numbersB;
    std::vector<bool> resultsA, resultsB;
    std::thread a(clerk, std::ref(numbersA), std::ref(resultsA), 1.5);
    std::thread b(clerk, std::ref(numbersB), std::ref(resultsB), 2.25);
    a.join();
    b.join();

    EXPECT_EQ(std::count(resultsA.begin(), resultsA.end(), true), kSaves);
    EXPECT_EQ(std::count(resultsB.begin(), resultsB.end(), true), kSaves);
    std::set<std::string> distinct(numbersA.begin(), numbersA.end());
    distinct.insert(numbersB.begin(), numbersB.end());
    EXPECT_EQ(distinct.size(), size_t(2 * kSaves)) << "no number was handed out twice";
    // 1000 - 25 * 3.75 = 906.25. Both quantities are exact in binary, so plain equality works, and
    // a lost update would leave more.
    EXPECT_EQ(balance("DR-1"), 1000 - kSaves * (1.5 + 2.25));
    EXPECT_EQ(balance("DR-1"), number("select sum(Qty*CRQtyFlag) from CK_SXPB_CR where FZSPID='DR-1'"));
    EXPECT_EQ(number("select MXKCPiQty from CK_SXPB_CR where SPID='DR-1'"), 100 - 2 * kSaves);
}

// Both threads ask for the same 20 names in the same order, so slot i of each vector belongs to
// the same name and 40 calls must leave 20 accounts.
TEST_F(Concurrency, TwoOpenersOfANewNameShareOneAccount)
{
    constexpr int kRounds = 20;
    auto opener = [this](std::vector<std::int64_t>& accounts) {
        data::Connection c;
        c.open(connectionString);
        data::Query q(&c);
        for (int i = 0; i < kRounds; ++i) {
            data::Transaction tx(c);
            accounts.push_back(OpenAccount(q, std::nullopt, "Name " + std::to_string(i), kReceivableSide));
            tx.commit();
        }
    };
    std::vector<std::int64_t> a, b;
    std::thread ta(opener, std::ref(a));
    std::thread tb(opener, std::ref(b));
    ta.join();
    tb.join();
    ASSERT_EQ(a.size(), size_t(kRounds));
    ASSERT_EQ(b.size(), size_t(kRounds));
    EXPECT_EQ(a, b) << "both connections got the same account for each name";
    EXPECT_EQ(count("select count(*) from YF_Money_KC"), kRounds);
}
