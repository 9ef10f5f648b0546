// 同步 of the receivable window against the same writes by hand. One order
// with 10,000 or 100,000 deliveries (among those of other orders); each
// round turns the same hand row into the order's automatic receivable, once
// through SyncReceivable (its checks, the order held, the deliveries read
// once) and once by hand in the fewest statements that write the same rows:
// the deliveries in one pass, the order, its line and the accounts in one
// statement, the row, the other rows of the order at the price and the
// accounts. The two run interleaved (bench::interleave), each in its
// transaction, after the row is put back as a hand row; the measure is the
// median of the rounds' ratios.
//   SyncReceivable, N deliveries [PostgreSQL]: ours / by hand, goal <= 1.3
#include "SyncReceivable.h"

#include "database/procedures.h"
#include "database/register_kinds.h"
#include "database/schema.h"

#include "../postgres.h"
#include "../ratio.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using data::Value;

constexpr int kRounds = 15;
constexpr double kGoal = 1.3;
constexpr char kYfid[] = "YS0001";
constexpr char kOrder[] = "M1";
constexpr double kPrice = 10;

// The order M1 of customer 乙公司 with lines at 10 and 12 and `deliveries`
// deliveries, four in five counted (normal issue, first grade, the line at
// 10); ten other orders with a tenth as many each; a hand row of M1 at 10
// and a few hundred other register rows.
void fill(data::Connection& c, int deliveries)
{
    data::Transaction tx(c);
    c.execute("insert into JYOrder_Main (MainId,OrderNo,CustomerNoName) values ('M1','XS-1','乙公司')");
    c.execute("insert into JYOrder_Sub (SubId,MainId,PRTPrice,PriceUnit,OrderUnit) values "
              "('S1','M1',10,'RMB','米'),('S2','M1',12,'RMB','米')");
    const std::string kinds = "case when n%10=1 then '样品出库' else '正常出库' end,"
                              "case when n%10=2 then '次品' else '正品' end";
    const std::string other = std::to_string(deliveries / 10);
    if (c.onServer()) {
        c.executeNative("insert into CK_BanCP_CR (MainId,SubId,CRTime,CRType,CPType,Qty) select 'M1',"
                        "case when n%10=3 then 'S2' else 'S1' end,timestamp '2024-01-01'+n*interval '1 minute',"
                        + kinds + ",n%97+0.25 from generate_series(1," + std::to_string(deliveries) + ") n");
        c.executeNative("insert into CK_BanCP_CR (MainId,SubId,CRTime,CRType,CPType,Qty) select 'M'||(n%10+2),"
                        "'X',timestamp '2024-01-01'," + kinds + ",1 from generate_series(1," + other + "0) n");
        c.executeNative("insert into YF_Money_CR (YFID,CRID,CRType,CRFlag,QtyFlag,FactoryName,MainId,Money,HuiLv,"
                        "BBMoney) select 'FK'||n,1,'收款登记','应收收',-1,'乙公司','M'||(n%10+2),1,1,1 "
                        "from generate_series(1,300) n");
    } else {
        const std::string series = "with recursive g(n) as (select 1 union all select n+1 from g where n<";
        c.executeNative(series + std::to_string(deliveries) + ") insert into CK_BanCP_CR "
                        "(MainId,SubId,CRTime,CRType,CPType,Qty) select 'M1',case when n%10=3 then 'S2' else 'S1' end,"
                        "datetime('2024-01-01','+'||n||' minutes')," + kinds + ",n%97+0.25 from g");
        c.executeNative(series + other + "0) insert into CK_BanCP_CR (MainId,SubId,CRTime,CRType,CPType,Qty) "
                        "select 'M'||(n%10+2),'X','2024-01-01 00:00:00'," + kinds + ",1 from g");
        c.executeNative(series + "300) insert into YF_Money_CR (YFID,CRID,CRType,CRFlag,QtyFlag,FactoryName,MainId,"
                        "Money,HuiLv,BBMoney) select 'FK'||n,1,'收款登记','应收收',-1,'乙公司','M'||(n%10+2),1,1,1 "
                        "from g");
    }
    c.execute("insert into YF_Money_KC (CRID,FactoryName,ZdyStr1) values (1,'乙公司','应收收'),(2,'甲公司','应收收')");
    c.execute("update YF_Money_CRID set CRID=2");
    c.execute("insert into YF_Money_CR (YFID,CRID,CRType,CRFlag,QtyFlag,FactoryName,MainId,Price,Money,HuiLv,BBMoney) "
              "values ('YS0001',2,'应收款登记','应收收',1,'甲公司','M1',10,5,2,10)");
    tx.commit();
}

// The row back as the hand row it was, on its first account.
void reset(data::Connection& c)
{
    data::Transaction tx(c);
    c.execute("update YF_Money_CR set YFType=null,YFTypeId=null,CRID=2,FactoryName='甲公司' where YFID=:YFID",
              {{"YFID", Value(kYfid)}});
    c.execute("update YF_Money_KC set KCMoney=0,KCBBMoney=0");
    tx.commit();
}

void ours(data::Connection& c)
{
    if (!regedit::SyncReceivable(c, kYfid, kOrder, kPrice, false, "clerk").done)
        throw std::runtime_error("SyncReceivable refused");
}

void open(data::Query& q, const std::string& sql, const data::Params& params)
{
    q.setSql(sql);
    q.setParams(params);
    q.open();
}

// The same rows written by hand.
void byHand(data::Connection& c)
{
    using namespace database;
    data::Transaction tx(c);
    const data::Params key = {{"M", Value(kOrder)}, {"P", Value(kPrice)}, {"YFID", Value(kYfid)}};
    data::Query d(&c);
    const std::string counted = "A.CRType='正常出库' and A.CPType='正品' and B.PRTPrice=:P";
    open(d,
         "select min(A.CRTime) as FirstDay,round(isnull(sum(case when " + counted + " then A.Qty end),0),4) as Qty,"
         "count(case when " + counted + " then 1 end) as PS "
         "from CK_BanCP_CR A left join JYOrder_Sub B on A.SubId=B.SubId where A.MainId=:M",
         key);
    const double qty = d.value("Qty").asFloat();
    const std::int64_t pieces = d.value("PS").asInteger();
    const Value day(d.value("FirstDay").asDateTime().toDateString());
    data::Query o(&c);
    open(o,
         "select O.CustomerNoName,(select CRID from YF_Money_KC where FactoryName=O.CustomerNoName) as CRID,"
         "(select top 1 PriceUnit from JYOrder_Sub where MainId=:M and PRTPrice=:P order by SubId) as BZType,"
         "(select top 1 OrderUnit from JYOrder_Sub where MainId=:M and PRTPrice=:P order by SubId) as QtyUnit,"
         "(select CRID from YF_Money_CR where YFID=:YFID) as OldCRID from JYOrder_Main O where O.MainId=:M",
         key);
    const std::int64_t crid = o.value("CRID").asInteger(), oldCrid = o.value("OldCRID").asInteger();
    data::Params row = key;
    row.insert(row.end(), {{"CRID", Value(crid)}, {"Name", o.value("CustomerNoName")}, {"Day", day},
                           {"BZType", o.value("BZType")}, {"QtyUnit", o.value("QtyUnit")}, {"Qty", Value(qty)},
                           {"PS", Value(pieces)}, {"Money", Value(data::round4(qty * kPrice))}});
    c.execute("update YF_Money_CR set YFTypeId=:M,CRID=:CRID,Filler='clerk',CRType='应收款登记',CRFlag='应收收',"
              "QtyFlag=1,FactoryName=:Name,CRTime=:Day,YFType='自动生成',Price=:P,BZType=:BZType,QtyUnit=:QtyUnit,"
              "YFName='销售金额',MainId=:M,Qty=:Qty,PS=:PS,Money=:Money,BBMoney=round(:P*:Qty*HuiLv,4) "
              "where YFID=:YFID",
              row);
    c.execute("update YF_Money_CR set Qty=:Qty,PS=:PS where YFTypeId=:M and Price=:P and YFID<>:YFID", row);
    for (const std::int64_t account : {crid, oldCrid})
        c.execute("update YF_Money_KC set KCMoney=" + AccountBalanceSql("Money", ":CRID") + ",KCBBMoney="
                      + AccountBalanceSql("BBMoney", ":CRID") + " where CRID=:CRID",
                  {{"CRID", Value(account)}});
    tx.commit();
}

// What both leave: the row and the two accounts.
std::string outcome(data::Connection& c)
{
    data::Query q(&c);
    q.setSql("select R.Qty,R.PS,R.Money,R.BBMoney,R.CRID,R.CRTime,R.BZType,K.KCMoney,K.KCBBMoney,"
             "(select KCBBMoney from YF_Money_KC where CRID=2) as Left_ from YF_Money_CR R "
             "join YF_Money_KC K on K.CRID=R.CRID where R.YFID='YS0001'");
    q.open();
    std::string out;
    for (int i = 0; i < q.fieldCount(); ++i)
        out += q.value(i).asString() + ";";
    return out;
}

// Both sides in interleaved rounds, each after the row is put back; false
// when they leave different rows or the ratio misses.
bool measure(const std::string& name, const std::string& connectionString)
{
    data::Connection c;
    c.open(connectionString);
    reset(c);
    ours(c);
    const std::string expected = outcome(c);
    reset(c);
    byHand(c);
    if (outcome(c) != expected) {
        std::printf("%s: the hand-written writes differ (%s against %s), misses\n", name.c_str(),
                    outcome(c).c_str(), expected.c_str());
        return false;
    }
    const bench::Paired p = bench::interleave(
        kRounds,
        [&] {
            reset(c);
            return bench::timed([&] { ours(c); });
        },
        [&] {
            reset(c);
            return bench::timed([&] { byHand(c); });
        });
    return bench::report(name, p, kGoal);
}

std::string sqliteDatabase(const std::string& folder, int deliveries)
{
    const std::string file = folder + "/sync-" + std::to_string(deliveries) + ".db";
    std::filesystem::remove(file);
    std::ofstream(file).close();
    const std::string cs = "Provider=SQLite;Data Source=" + file;
    data::Connection c;
    c.open(cs);
    database::createSchema(c);
    fill(c, deliveries);
    return cs;
}

std::string withThousands(int n)
{
    std::string s = std::to_string(n);
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(size_t(i), ",");
    return s;
}

}  // namespace

int main()
{
    database::registerProcedures();
    const std::string folder = (std::filesystem::current_path() / ("bench-sync-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    bool all = true;
    for (const int deliveries : {10000, 100000}) {
        const std::string name = "SyncReceivable, " + withThousands(deliveries) + " deliveries";
        all &= measure(name, sqliteDatabase(folder, deliveries));
        if (bench::postgresServer().empty()) {
            all &= bench::serverMissing(name + ", PostgreSQL");
        } else {
            const std::string cs = bench::postgresDatabase("bench_sync", [&](data::Connection& c) { fill(c, deliveries); });
            all &= measure(name + ", PostgreSQL", cs);
            bench::dropPostgresDatabase(cs);
        }
    }
    std::filesystem::remove_all(folder);
    return all ? 0 : 1;
}
