// The grey-cloth stock list (code 3) opened and refreshed on 200,000 movement
// lines of which 50,000 are grey-cloth parcels in stock.
//   open + 刷新 of the list / the bare statement behind it, columns read in their own types   goal <= 2.5
// and the same on PostgreSQL against the bare libpq statement (bench/postgres.h
// names the server; without one that line misses). Both sides in turns.
#include "StockList.h"
#include "U_DataLink.h"
#include "U_PBCKKCList.h"

#include "data/dialect.h"

#include "../common.h"
#include "../postgres.h"
#include "../ratio.h"
#include "../window.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kLines = 200000;
constexpr int kInStock = 50000;

// Four kinds of line in turn: a grey-cloth parcel in stock (every tenth one
// below 0), an issue from it, a grey-cloth parcel used up, and a parcel of
// the other two warehouses. Made in a few statements, the values as the
// server's fill below makes them.
void fill(data::Connection& c)
{
    data::Transaction t(c);
    c.executeNative("with recursive n(i) as (select 0 union all select i + 1 from n where i < 199) "
                    "insert into KH_ZDY(ZDYNo,ZDYName,Type,Note) "
                    "select 'SY' || (10000 + i), '坯布' || i, 'PBName', 'Grey cloth ' || i from n");
    c.executeNative("with recursive n(i) as (select 0 union all select i + 1 from n where i < 1999) "
                    "insert into JYOrder_Main(MainId,OrderNo) select 'M' || i, 'HJ2026-' || i from n");
    c.executeNative(
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < :n - 1) "
        "insert into CK_SXPB_CR(SPID,FZSPID,CKName,CRFlag,CRQtyFlag,CRType,SSType,CRTime,Filler,FactoryNo,"
        "FactoryName,ToFactoryName,ORDMainIdRK,SPName,SPCode,SPSpec,SPCF,SPMF,SPKZ,PiQty,Qty,QtyUnit,MXKCQty,"
        "MXKCPiQty,KuWei,Note) select printf('PR%08d', i), printf('PR%08d', case when i % 4 = 1 then i - i % 4 else i end), "
        "case when i % 4 <> 3 then '坯布' when (i / 4) % 2 = 0 then '外加工' else '待检布' end, "
        "case when i % 4 = 1 then '出库' else '入库' end, case when i % 4 = 1 then -1 else 1 end, '采购入库', '自己', "
        "'2026-05-17 00:00:00', '张三', 'GYS001', '苏州纺织有限公司', '本厂仓库', 'M' || (i % 2500), '坯布' || (i % 250), "
        "'P001', '40*40 133*72', '府绸', '150cm', '110g', 2, case when i % 4 = 1 then 5.0 else 10.5 + i % 100 end, 'M', "
        "case i % 4 when 0 then case when i % 40 = 0 then -3.0 else 10.5 + i % 100 - 5 end when 2 then 0.0 "
        "when 1 then null else 10.5 + i % 100 end, case i % 4 when 1 then null when 2 then 0 else 2 end, 'A区-01', '' "
        "from n",
        {{"n", data::Value(kLines)}});
    t.commit();
}

std::string dbFile()
{
    static const std::string file = bench::sqliteDatabase("stock", fill);
    return file;
}

// The list's statement and the texts of its parameters.
struct Statement {
    std::string sql;
    std::vector<std::pair<std::string, std::string>> params;
};

Statement listStatement()
{
    data::Query q;
    stock::stockQuery(q, {.store = Store::GreyCloth});
    Statement st{q.sql().text(), {}};
    for (const std::string& name : data::parameterNames(st.sql))
        st.params.emplace_back(name, q.param(name).asString());
    return st;
}

// A new grey-cloth stock list and its 刷新, as a clerk opens it, against the
// list's statement stepped bare, in turns. Both sides must show the parcels
// in stock.
template <class Bare>
bench::Paired openAndRefresh(const std::string& connectionString, Bare bare, bool& rowsRight)
{
    bench::Session session(DataLink_Corvessa, connectionString);
    return bench::interleave(
        7,
        [&] {
            return bench::timed([&] {
                auto form = std::make_unique<TfrmPBCKKCList>(session.app, nullptr);
                form->TBRafresh->click();
                rowsRight &= form->CDS_Main.recordCount() == kInStock;
            });
        },
        [&] { return bench::timed([&] { rowsRight &= bare() == kInStock; }); });
}

bench::Paired onSqlite(bool& rowsRight)
{
    const Statement st = listStatement();
    const std::string sql = data::dialect::toSqlite(st.sql);
    bench::BareSqlite bare(dbFile());
    return openAndRefresh(bench::sqliteConnection(dbFile()), [&] { return bare.run(sql, st.params); }, rowsRight);
}

// The same lines on the server, made there in a few statements.
std::string postgresCs()
{
    static std::string cs = bench::postgresDatabase("millbench_stock", [](data::Connection& c) {
        c.executeNative("insert into KH_ZDY(ZDYNo,ZDYName,Type,Note) select 'SY' || cast(10000 + i as text), "
                        "'坯布' || cast(i as text), 'PBName', 'Grey cloth ' || cast(i as text) from generate_series(0, 199) as i");
        c.executeNative("insert into JYOrder_Main(MainId,OrderNo) select 'M' || cast(i as text), 'HJ2026-' || cast(i as text) "
                        "from generate_series(0, 1999) as i");
        c.executeNative(
            "insert into CK_SXPB_CR(SPID,FZSPID,CKName,CRFlag,CRQtyFlag,CRType,SSType,CRTime,Filler,FactoryNo,"
            "FactoryName,ToFactoryName,ORDMainIdRK,SPName,SPCode,SPSpec,SPCF,SPMF,SPKZ,PiQty,Qty,QtyUnit,MXKCQty,"
            "MXKCPiQty,KuWei,Note) select 'PR' || lpad(cast(i as text), 8, '0'), "
            "'PR' || lpad(cast(case when i % 4 = 1 then i - i % 4 else i end as text), 8, '0'), "
            "case when i % 4 <> 3 then '坯布' when (i / 4) % 2 = 0 then '外加工' else '待检布' end, "
            "case when i % 4 = 1 then '出库' else '入库' end, case when i % 4 = 1 then -1 else 1 end, '采购入库', '自己', "
            "make_timestamp(2026, 5, 17, 0, 0, 0), '张三', 'GYS001', '苏州纺织有限公司', '本厂仓库', "
            "'M' || cast(i % 2500 as text), '坯布' || cast(i % 250 as text), 'P001', '40*40 133*72', '府绸', '150cm', "
            "'110g', 2, case when i % 4 = 1 then 5.0 else 10.5 + i % 100 end, 'M', "
            "case i % 4 when 0 then case when i % 40 = 0 then -3.0 else 10.5 + i % 100 - 5 end when 2 then 0.0 "
            "when 1 then null else 10.5 + i % 100 end, case i % 4 when 1 then null when 2 then 0 else 2 end, 'A区-01', '' "
            "from generate_series(0, cast(:n as integer) - 1) as i",
            {{"n", data::Value(kLines)}});
    });
    return cs;
}

bench::Paired onPostgres(bool& rowsRight)
{
    const Statement st = listStatement();
    const data::dialect::PgStatement pg = data::dialect::toPostgres(st.sql);
    std::vector<std::string> values;  // of $1, $2, ...
    for (const std::string& name : pg.params)
        for (const auto& [n, value] : st.params)
            if (text::equalsNoCase(n, name))
                values.push_back(value);
    bench::BarePostgres bare(postgresCs());
    return openAndRefresh(postgresCs(), [&] { return bare.run(pg.sql, values); }, rowsRight);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Gui gui(argc, argv);
    dbFile();
    bool ok = true;
    bool rowsRight = true;
    ok &= bench::report("grey-cloth stock list open + 刷新 / bare statement", onSqlite(rowsRight), 2.5);
    const std::string measure = "PostgreSQL grey-cloth stock list open + 刷新 / bare libpq";
    if (bench::postgresServer().empty()) {
        ok &= bench::serverMissing(measure);
    } else {
        ok &= bench::report(measure, onPostgres(rowsRight), 2.5);
        bench::dropPostgresDatabase(postgresCs());
    }
    if (!rowsRight)
        std::printf("stock: a list or its bare statement did not show the %d parcels in stock, misses\n", kInStock);
    ok &= rowsRight;
    bench::removeScratch("stock");
    return ok ? 0 : 1;
}
