// The receivables statement (code 6) and the receivable query (code 103)
// opened on 20,000 production orders and 200,000 register rows.
//   open of code 6 until its grid is filled / the statement procedure's SQL stepped bare   goal <= 2.0
//   open of code 103 until its grid is filled / the query procedure's SQL stepped bare     goal <= 2.0
// The bare side replays the statements that the procedure runs, with their
// values in place, as SQLite traced them, each column read in its own type.
#include "U_DataLink.h"
#include "detail/U_YSHZMXView.h"
#include "statements/U_YSSKList.h"

#include "../common.h"
#include "../ratio.h"
#include "../window.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kOrders = 20000;
constexpr int kRows = 200000;
constexpr int kParties = 1000;

// Orders of the last 60 days, each with ten register rows: four
// receivables, three receipts, two payables and a payment, on 1,000
// counterparties of both sides.
void fill(data::Connection& c)
{
    data::Transaction t(c);
    const text::DateTime today = text::DateTime::today();
    const char* fillers[] = {"张三", "李四", "王五", "赵六"};
    for (int p = 0; p < kParties; ++p)
        c.executeNative("insert into YF_Money_KC(CRID,FactoryName,ZdyStr1) values (:id,:name,:side)",
                        {{"id", data::Value(p + 1)},
                         {"name", data::Value((p % 2 ? "供应商" : "客户公司") + std::to_string(p))},
                         {"side", data::Value(p % 2 ? "应付付" : "应收收")}});
    for (int o = 0; o < kOrders; ++o)
        c.executeNative("insert into JYOrder_Main(MainId,OrderNo,OrdDate,Filler,CustomerNoName,MPRTCodeName,ConNo) "
                        "values (:id,:no,:d,:f,:cust,'全棉府绸',:con)",
                        {{"id", data::Value("M" + std::to_string(o))},
                         {"no", data::Value("JY2026-" + std::to_string(o))},
                         {"d", data::Value(today.addDays(-(o % 60)).toIsoString())},
                         {"f", data::Value(fillers[o % 4])},
                         {"cust", data::Value("客户公司" + std::to_string(2 * (o % (kParties / 2))))},
                         {"con", data::Value("HT" + std::to_string(o % 500))}});
    struct Kind {
        const char* type;
        const char* side;
        int sign;
    };
    const Kind kinds[] = {{"应收款登记", "应收收", 1}, {"应收款登记", "应收收", 1}, {"应收款登记", "应收收", 1},
                          {"应收款登记", "应收收", 1}, {"收款登记", "应收收", -1},  {"收款登记", "应收收", -1},
                          {"收款登记", "应收收", -1},  {"应付款登记", "应付付", 1}, {"应付款登记", "应付付", 1},
                          {"付款登记", "应付付", -1}};
    for (int i = 0; i < kRows; ++i) {
        const int order = i / 10;
        const Kind& k = kinds[i % 10];
        const bool receivable = std::string(k.side) == "应收收";
        const int party = receivable ? 2 * (order % (kParties / 2)) : 2 * (order % (kParties / 2)) + 1;
        char id[32];
        std::snprintf(id, sizeof id, "YF%08d", i);
        const double money = 100 + i % 97;
        c.executeNative(
            "insert into YF_Money_CR(YFID,CRID,Filler,CRType,CRFlag,QtyFlag,FactoryName,CRTime,YFName,QtyUnit,BZType,"
            "HuiLv,Money,BBMoney,KPMoney,Qty,Price,PayMent,ComTaiTou,MainId) values "
            "(:id,:crid,'张三',:type,:side,:sign,:name,:d,'货款','M','USD',7,:m,:bb,:kp,:q,10,:pay,'台头一',:main)",
            {{"id", data::Value(id)},
             {"crid", data::Value(party + 1)},
             {"type", data::Value(k.type)},
             {"side", data::Value(k.side)},
             {"sign", data::Value(k.sign)},
             {"name", data::Value((party % 2 ? "供应商" : "客户公司") + std::to_string(party))},
             {"d", data::Value(text::DateTime::today().addDays(-(order % 60) + (i % 10)).toIsoString())},
             {"m", data::Value(money)},
             {"bb", data::Value(money * 7)},
             {"kp", data::Value(i % 10 == 0 ? money * 3 : 0.0)},
             {"q", data::Value(money / 10)},
             {"pay", data::Value(i % 3 ? "转账" : "现金")},
             {"main", data::Value("M" + std::to_string(order))}});
    }
    t.commit();
}

std::string dbFile()
{
    static const std::string file = bench::sqliteDatabase("money", fill);
    return file;
}

// ---- the statements a procedure runs, as SQLite sees them

bool recording = false;
std::vector<std::string> recorded;

int traceStatement(unsigned type, void*, void* p, void*)
{
    if (recording && type == SQLITE_TRACE_STMT) {
        auto* stmt = static_cast<sqlite3_stmt*>(p);
        if (char* sql = sqlite3_expanded_sql(stmt)) {
            recorded.emplace_back(sql);
            sqlite3_free(sql);
        }
    }
    return 0;
}

int traceEveryConnection(sqlite3* db, const char**, const void*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, nullptr);
    return SQLITE_OK;
}

// The procedure's statements with their values, run once through the data layer.
std::vector<std::string> statementsOf(const std::string& exec)
{
    data::Connection c;
    c.open(bench::sqliteConnection(dbFile()));
    recorded.clear();
    recording = true;
    data::Query q(&c);
    q.setSql(exec);
    q.open();
    recording = false;
    return recorded;
}

std::string dateText(int daysBack) { return text::DateTime::today().addDays(-daysBack).toDateString(); }

void BareStatement(benchmark::State& state)
{
    static const auto statements =
        statementsOf(" exec P_YSSK_List '" + dateText(7) + "','" + dateText(-1) + "'");
    bench::bareSqlite(state, dbFile(), statements);
}

void BareQuery(benchmark::State& state)
{
    static const auto statements =
        statementsOf(" exec  P_OrderNo_YSK_View '" + dateText(50) + "','" + dateText(-1) + "',''");
    bench::bareSqlite(state, dbFile(), statements);
}

// ---- the windows, as a clerk opens them

template <class F>
void openWindow(benchmark::State& state, int minRows)
{
    bench::Session session(DataLink_Dalvren, bench::sqliteConnection(dbFile()), bench::scratchDir("money").string());
    UserName = "张三";
    RightsLevel = "管理";
    for (auto _ : state) {
        auto form = std::make_unique<F>(session.app, nullptr);
        form->show();
        if (form->Tv1->model()->rowCount() < minRows || form->CDS_Main.recordCount() < minRows)
            state.SkipWithError("grid not filled");
    }
}

void OpenStatement(benchmark::State& state) { openWindow<TfrmYSSKList>(state, kParties / 2); }
void OpenQuery(benchmark::State& state) { openWindow<TfrmYSHZMXView>(state, kOrders / 2); }

BENCHMARK(BareStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BareQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenQuery)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    bench::Gui gui(argc, argv);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceEveryConnection));
    dbFile();
    std::map<std::string, double> times = bench::runAndCollect(argc, argv);
    bool ok = true;
    ok &= bench::report("receivables statement (code 6) open / bare statements", times["OpenStatement"],
                        times["BareStatement"], 2.0);
    ok &= bench::report("receivable query (code 103) open / bare statements", times["OpenQuery"], times["BareQuery"],
                        2.0);
    bench::removeScratch("money");
    return ok ? 0 : 1;
}
