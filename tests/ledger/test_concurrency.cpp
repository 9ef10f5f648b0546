// Two clerks on two connections at once.
#include "ledger.h"

#include <chrono>
#include <csignal>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using data::Value;

using Concurrency = Ledger;

TEST_F(Concurrency, IssuesOfOneParcelFromTwoConnectionsKeepItsBalance)
{
    insertParcel("DR-1", "待检布", 1000, 100);
    constexpr int kSaves = 25;
    auto clerk = [this](std::vector<std::string>& numbers, std::vector<bool>& results, double qty) {
        data::Connection c;
        c.open(connectionString);
        data::Query cmdQ(&c), tempQ(&c), fields(&c);
        fields.setSql("select * from CK_SXPB_CR where SPID=''");
        fields.open();
        for (int i = 0; i < kSaves; ++i) {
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
    EXPECT_EQ(balance("DR-1"), 1000 - kSaves * (1.5 + 2.25));
    EXPECT_EQ(balance("DR-1"), number("select sum(Qty*CRQtyFlag) from CK_SXPB_CR where FZSPID='DR-1'"));
    EXPECT_EQ(number("select MXKCPiQty from CK_SXPB_CR where SPID='DR-1'"), 100 - 2 * kSaves);
}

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

// ---- clerks in processes of their own (mill-clerk), on the run's backend

namespace {

struct Clerk {
    pid_t pid = -1;
    int out = -1;
};

Clerk startClerk(const std::string& connectionString, int rounds, int seed, std::int64_t start = 0)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {MILL_CLERK, connectionString, std::to_string(rounds), std::to_string(seed), "3", "4"};
    if (start)
        args.push_back(std::to_string(start));
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Clerk c;
    if (posix_spawn(&c.pid, MILL_CLERK, &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// Everything the clerk wrote; waits for its end.
std::vector<std::string> finish(Clerk& c)
{
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(c.out, buf, sizeof buf)) > 0)
        all.append(buf, size_t(n));
    close(c.out);
    int status = 0;
    waitpid(c.pid, &status, 0);
    std::vector<std::string> lines;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

class Clerks : public Ledger {
protected:
    static constexpr double kParcel = 120;

    void SetUp() override
    {
        Ledger::SetUp();
        if (IsSkipped())
            return;
        for (int p = 1; p <= 3; ++p)
            insertParcel("CP-" + std::to_string(p), "待检布", kParcel, 1000);
        exec("insert into YF_Money_KC (CRID, FactoryName, KCMoney, KCBBMoney, KCKPMoney) values (1, 'Acme', 0, 0, 0)");
        exec("insert into YF_Money_KC (CRID, FactoryName, KCMoney, KCBBMoney, KCKPMoney) values (2, 'Crane', 0, 0, 0)");
        for (int r = 1; r <= 4; ++r)
            exec("insert into YF_Money_CR (YFID, CRID, CRType, QtyFlag, Money, BBMoney) values (:id, :crid, '应收款登记', 1, 0, 0)",
                 {{"id", "CY-" + std::to_string(r)}, {"crid", r <= 2 ? 1 : 2}});
    }

    struct Outcome {
        std::map<std::string, double> saved;  // SPID -> qty
        std::map<std::string, double> perParcel;
        int refused = 0, edited = 0;
    };
    static void read(const std::vector<std::string>& lines, Outcome& o)
    {
        for (const std::string& line : lines) {
            std::istringstream in(line);
            std::string word, spid, parcel;
            double qty = 0;
            in >> word;
            if (word == "saved") {
                in >> spid >> parcel >> qty;
                EXPECT_TRUE(o.saved.emplace(spid, qty).second) << "number handed out twice: " << spid;
                o.perParcel[parcel] += qty;
            } else if (word == "refused") {
                ++o.refused;
            } else if (word == "edited") {
                ++o.edited;
            }
        }
    }

    // Balances equal their rows, no parcel is below zero, every reported save is there.
    void expectConsistent(const Outcome& o, bool allIssuesReported)
    {
        for (int p = 1; p <= 3; ++p) {
            const std::string parcel = "CP-" + std::to_string(p);
            const double rows = number("select sum(Qty*CRQtyFlag) from CK_SXPB_CR where FZSPID='" + parcel + "'");
            EXPECT_NEAR(balance(parcel), rows, 1e-9) << parcel;
            EXPECT_GE(balance(parcel), 0) << parcel;
            if (allIssuesReported) {
                const auto it = o.perParcel.find(parcel);
                EXPECT_NEAR(balance(parcel), kParcel - (it == o.perParcel.end() ? 0 : it->second), 1e-9) << parcel;
            }
        }
        for (const auto& [spid, qty] : o.saved)
            EXPECT_EQ(number("select Qty from CK_SXPB_CR where SPID='" + spid + "'"), qty) << spid;
        const std::int64_t issues = count("select count(*) from CK_SXPB_CR where CRQtyFlag=-1");
        if (allIssuesReported)
            EXPECT_EQ(issues, std::int64_t(o.saved.size()));
        else
            EXPECT_GE(issues, std::int64_t(o.saved.size()));
        for (int crid = 1; crid <= 2; ++crid) {
            const std::string id = std::to_string(crid);
            EXPECT_NEAR(number("select KCBBMoney from YF_Money_KC where CRID=" + id),
                        number("select isnull(sum(BBMoney*QtyFlag),0) from YF_Money_CR where CRID=" + id), 1e-9)
                << "account " << crid;
        }
    }
};

TEST_F(Clerks, SeveralProcessesSavingIssuesAndEditingAccountsAtOnce)
{
    constexpr int kProcesses = 6, kRounds = 30;
    const auto start = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch() + std::chrono::seconds(2));
    std::vector<Clerk> clerks;
    for (int i = 0; i < kProcesses; ++i)
        clerks.push_back(startClerk(connectionString, kRounds, 100 + i, start.count()));
    Outcome o;
    for (Clerk& c : clerks)
        read(finish(c), o);
    EXPECT_EQ(int(o.saved.size()) + o.refused + o.edited, 2 * kProcesses * kRounds) << "every round answered";
    EXPECT_GT(o.saved.size(), 0u);
    EXPECT_GT(o.refused, 0) << "some issues meet an empty parcel";
    expectConsistent(o, true);
}

// MILL_CRASH_ROUNDS sets the number of kills (scripts/crash-test.sh runs 200).
TEST_F(Clerks, ASaverKilledAtRandomMomentsLeavesNoPartialDocument)
{
    const char* env = std::getenv("MILL_CRASH_ROUNDS");
    const int kills = env ? std::atoi(env) : 8;
    std::mt19937 random(7);
    Outcome o;
    for (int k = 0; k < kills; ++k) {
        Clerk c = startClerk(connectionString, 1000, k);
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 250));
        kill(c.pid, SIGKILL);
        read(finish(c), o);
    }
    expectConsistent(o, false);
}
