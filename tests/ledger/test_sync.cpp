// 同步 of the receivable window: one order's sales receivable, booked once
// however many clerks press it at the same moment.
#include "register_services.h"

#include <barrier>
#include <thread>

using data::Value;

// Books an order's deliveries as one receivable and checks the row, the accounts and the refusals.
// SetUp stores order M1 with two lines at different prices, and handRow adds a hand-entered row
// that SyncReceivable turns into the automatic one. The tests sync once, then from two threads at
// the same moment, then under refusal and database failure. An automatic row already stored for
// the order bars a second one.
class Sync : public RegisterServices {
protected:
    void SetUp() override
    {
        RegisterServices::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        order("M1", "XS-1", "Bolt Ltd");
        line("S1", "M1", 10);
        line("S2", "M1", 12);
        deliver("M1", "S1", 100, "2024-05-08");
        deliver("M1", "S1", 50, "2024-05-06");
        deliver("M1", "S2", 70, "2024-05-01");   // another price, yet the first delivery of the order
    }
    // A hand row of the receivable window on the order at the price.
    void handRow(const std::string& yfid, double price = 10)
    {
        // Rate 2 differs from 1 on purpose of the sums: a local amount that ignored the row's rate
        // would show.
        book(yfid, kReceivableRegister, "Acme", {{"Money", 5.0}, {"HuiLv", 2.0}, {"BBMoney", 10.0},
                                                  {"MainId", "M1"}, {"Price", price}});
    }
    std::int64_t automaticRows()
    {
        return count("select count(*) from YF_Money_CR where YFTypeId='M1' and YFType='自动生成'");
    }
};

TEST_F(Sync, TheRowTakesTheFirstDeliveryAndTheSumsOfTheLinesAtItsPrice)
{
    handRow("YS1");
    const regedit::EditOutcome out = regedit::SyncReceivable(db, "YS1", "M1", 10, false, "clerk");
    ASSERT_TRUE(out.done) << (out.messages.empty() ? "" : out.messages[0].detail);
    // The date comes from the S2 delivery although its price keeps it out of the sums.
    EXPECT_EQ(stored("YS1", "CRTime").asDateTime().toDateString(), "2024-05-01");
    // 100 and 50 from S1; the 70 of S2 are priced at 12 and stay out.
    EXPECT_EQ(storedNumber("YS1", "Qty"), 150);
    EXPECT_EQ(storedNumber("YS1", "PS"), 2);
    EXPECT_EQ(storedNumber("YS1", "Money"), 1500);
    EXPECT_EQ(storedNumber("YS1", "BBMoney"), 3000);
    EXPECT_EQ(stored("YS1", "FactoryName").asString(), "Bolt Ltd");
    EXPECT_EQ(account("Bolt Ltd"), 3000);
    EXPECT_EQ(account("Acme"), 0) << "the account the row left";
}

TEST_F(Sync, TwoClerksSyncingOneOrderAtOnceBookItOnce)
{
    struct Case {
        const char* what;
        std::string rows[2];
    };
    const Case cases[] = {{"each clerk on a hand row of the order", {"YS1", "YS2"}},
                          {"both clerks on the same hand row", {"YS3", "YS3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from YF_Money_CR");
        // The accounts go with the rows, or the first case's automatic row and its 3000 would
        // spoil the second case.
        exec("delete from YF_Money_KC");
        handRow(c.rows[0]);
        // With one shared row, a second booking would repeat its number.
        if (c.rows[1] != c.rows[0])
            handRow(c.rows[1]);
        // Both clerks pass the checks before the question, then both answer Yes.
        std::barrier asked(2);
        regedit::EditOutcome results[2];
        auto clerk = [&](int i) {
            // Each thread needs a connection of its own, as the two syncs must run in separate
            // transactions.
            data::Connection own;
            own.open(connectionString);
            const regedit::EditOutcome check = regedit::CheckSync(own, "M1", Value(10.0), false);
            // Reached whatever the check said; a clerk who skipped it would leave the other
            // waiting forever.
            asked.arrive_and_wait();
            results[i] = check.done ? regedit::SyncReceivable(own, c.rows[i], "M1", 10, false, "clerk")
                                    : check;
        };
        std::thread a(clerk, 0), b(clerk, 1);
        a.join();
        b.join();
        const int done = int(results[0].done) + int(results[1].done);
        EXPECT_EQ(done, 1);
        for (const regedit::EditOutcome& r : results)
            if (!r.done) {
                // Both checks passed before either sync began, so this refusal comes from
                // SyncReceivable looking again for itself.
                EXPECT_EQ(r.texts(), Strings{"当前数据存在自动生成的数据无需同步!"});
            }
        EXPECT_EQ(automaticRows(), 1);
        EXPECT_EQ(account("Bolt Ltd"), 3000) << "the order's receivable once";
    }
}

TEST_F(Sync, ARefusedOrFailedSyncLeavesEverythingAsItWas)
{
    handRow("YS1");
    ASSERT_TRUE(regedit::SyncReceivable(db, "YS1", "M1", 10, false, "clerk").done);
    handRow("YS2");
    EXPECT_EQ(regedit::SyncReceivable(db, "YS2", "M1", 10, false, "clerk").texts(),
              Strings{"当前数据存在自动生成的数据无需同步!"});
    // The flag marks the row as already automatic, so its own entry does not bar it from being
    // synced again.
    EXPECT_TRUE(regedit::SyncReceivable(db, "YS1", "M1", 10, true, "clerk").done) << "an automatic row again";

    order("M2", "XS-2", "Crane Co");
    line("S9", "M2", 5);
    book("YS3", kReceivableRegister, "Acme", {{"MainId", "M2"}, {"Price", 5.0}});
    EXPECT_EQ(regedit::SyncReceivable(db, "YS3", "M2", 5, false, "clerk").texts(),
              Strings{"没有发货不能同步应收款!"});

    // Now there is a delivery, so the next sync gets past that check and fails at the refused
    // update instead.
    deliver("M2", "S9", 3);
    refuseWrites("NoSync", "update of YFType", "YF_Money_CR", "locked");
    const regedit::EditOutcome out = regedit::SyncReceivable(db, "YS3", "M2", 5, false, "clerk");
    EXPECT_EQ(out.texts(), Strings{"同步失败!"});
    EXPECT_NE(out.messages[0].detail.find("locked"), std::string::npos);
    EXPECT_FALSE(accountExists("Crane Co")) << "the account opened on the way is rolled back";
    EXPECT_TRUE(stored("YS3", "YFType").isNull());
}
