// The receivables statement (code 6) and the receivable query (code 103)
// opened on 20,000 production orders and 200,000 register rows.
//   statement ratio = open of code 6 until its grid is filled / the statement procedure's SQL stepped bare  target <= 2.0
//   query ratio     = open of code 103 until its grid is filled / the query procedure's SQL stepped bare     target <= 2.0
// The bare side replays the statements that the procedure runs, with their
// values in place, as SQLite traced them.
#include "U_DataLink.h"
#include "detail/U_YSHZMXView.h"
#include "statements/U_YSSKList.h"

#include "database/procedures.h"
#include "database/schema.h"
#include "frame/Module.h"
#include "ui/Application.h"

#include "../ratio.h"
#include "data/sqlite_collation.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

constexpr int kOrders = 20000;
constexpr int kRows = 200000;
constexpr int kParties = 1000;

std::string connectionString(const std::string& file) { return "Provider=SQLite;Data Source=" + file; }

std::filesystem::path benchDir()
{
    static const auto dir = std::filesystem::temp_directory_path() / ("millbench-money-" + std::to_string(::getpid()));
    return dir;
}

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
    static std::string file = [] {
        std::filesystem::create_directories(benchDir());
        std::string f = (benchDir() / "bench.db").string();
        std::ofstream(f).close();
        data::Connection c;
        c.open(connectionString(f));
        database::createSchema(c);
        fill(c);
        return f;
    }();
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
    c.open(connectionString(dbFile()));
    recorded.clear();
    recording = true;
    data::Query q(&c);
    q.setSql(exec);
    q.open();
    recording = false;
    return recorded;
}

std::string dateText(int daysBack) { return text::DateTime::today().addDays(-daysBack).toDateString(); }

void stepBare(benchmark::State& state, const std::vector<std::string>& statements)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    data::registerServerCollation(db);
    for (auto _ : state) {
        size_t bytes = 0;
        for (const std::string& sql : statements) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
            const int n = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < n; ++i) {
                    sqlite3_column_text(st, i);
                    bytes += size_t(sqlite3_column_bytes(st, i));
                }
            sqlite3_finalize(st);
        }
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}

void BareStatement(benchmark::State& state)
{
    static const auto statements =
        statementsOf(" exec P_YSSK_List '" + dateText(7) + "','" + dateText(-1) + "'");
    stepBare(state, statements);
}

void BareQuery(benchmark::State& state)
{
    static const auto statements =
        statementsOf(" exec  P_OrderNo_YSK_View '" + dateText(50) + "','" + dateText(-1) + "',''");
    stepBare(state, statements);
}

// ---- the windows, as a clerk opens them

template <class F>
void openWindow(benchmark::State& state, int minRows)
{
    ui::Application app(ui::Application::Mode::Scripted);
    app.setAppDir(QString::fromStdString(benchDir().string()));
    frame::setApplication(&app);
    DataLink_Dalvren = new TDataLink_Dalvren(&app);
    frame::setDataModule(DataLink_Dalvren);
    DataLink_Dalvren->ADOLink.open(connectionString(dbFile()));
    UserName = "张三";
    RightsLevel = "管理";
    for (auto _ : state) {
        auto form = std::make_unique<F>(app, nullptr);
        form->show();
        if (form->Tv1->model()->rowCount() < minRows || form->CDS_Main.recordCount() < minRows)
            state.SkipWithError("grid not filled");
    }
    frame::freeDataModule();
    frame::setApplication(nullptr);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::GuiApplication qt(argc, argv);
    database::registerProcedures();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceEveryConnection));
    dbFile();
    std::map<std::string, double> times = bench::runAndCollect(argc, argv);
    const auto ratio = [&](const char* what, const char* open, const char* bare) {
        if (times[bare] > 0 && times[open] > 0)
            std::printf("%s ratio: %.2f (target <= 2.0)\n", what, times[open] / times[bare]);
    };
    ratio("statement", "OpenStatement", "BareStatement");
    ratio("query", "OpenQuery", "BareQuery");
    std::filesystem::remove_all(benchDir());
    return 0;
}
