// The list procedures of the receivables module at 100,000 register rows
// in four shapes (10,000 orders of 10 rows; 50,000 of 2; 1,000 of 100; long
// keys that the referring rows write in another letter case, with 0 to 3
// sales contracts an order), orders of the last 180 days, 1,000
// counterparties, each procedure with the dates its window passes, on the
// embedded database and on the server:
//   procedure / one hand-written grouped query of its shape, SQLite           goal <= 1.2
//   procedure / the plain query of its sums, SQLite                           goal <= 1.2
//   procedure / the same queries on the server, PostgreSQL                    goal <= 1.2
//   procedure on PostgreSQL / on SQLite                                       goal <= 1.5
//   procedure on the file never analysed / analysed in full, SQLite           goal <= 1.2
//   procedure's growth from 10,000 to 100,000 and from 100,000 to 1,000,000
//   register rows, never analysed / the plain query's growth, analysed, SQLite goal <= 1.2
//   code 43 open + 刷新, PostgreSQL / SQLite                                   goal <= 1.5
// The procedure runs as a window runs it (exec through a query into its
// rows); the queries are stepped bare, each column read in its own type, and
// give the procedure's rows (checked before timing). The sides run
// interleaved; a ratio is the median of the rounds' ratios. The files are
// as the program leaves them: the fixtures analysed only as a connection of
// the program analyses them when it opens them.
#include "U_DataLink.h"
#include "U_YSCRTolu.h"

#include "data/dialect.h"
#include "data/query.h"

#include "../common.h"
#include "../postgres.h"
#include "../ratio.h"
#include "../window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kRounds = 15;

std::string day(int offset) { return text::DateTime::today().addDays(offset).toDateString(); }

// ---- the data: the same rows on both engines

// The rows' shape: how many orders, how many register rows each, their keys
// (short, or long and written in another letter case by the rows that refer
// to the order), and the sales contracts of an order's contract number (one
// for every 20 orders, or 0 to 3 of the order's own).
struct Shape {
    std::string name;  // in the measures' names
    int orders = 10000;
    int rowsPerOrder = 10;
    bool longKeys = false;
    bool ownContracts = false;
    int registerRows() const { return orders * rowsPerOrder; }
};

std::string withThousands(int n)
{
    std::string s = std::to_string(n);
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(size_t(i), ",");
    return s;
}

std::string describe(const Shape& s)
{
    return withThousands(s.registerRows()) + " register rows" + (s.name.empty() ? "" : ", " + s.name);
}

const Shape kUsual{};
const std::vector<Shape> kShapes = {
    kUsual,
    {"many orders of 2 rows", 50000, 2, false, false},
    {"few orders of 100 rows", 1000, 100, false, false},
    {"long mixed-case keys, 0-3 contracts an order", 10000, 10, true, true},
};

// The rows of the receivables module in a few statements. `series(n, body,
// where)` runs `insert ... select <body>` for i from 0 to n - 1 where `where`
// holds; `dayOf(expr)` is the date that many days after the first day;
// `pad8(expr)` the number in 8 digits.
struct Dialect {
    std::function<std::string(int, const std::string&, const std::string&)> series;
    std::function<std::string(const std::string&)> dayOf;
    std::function<std::string(const std::string&)> pad8;
};

void fill(data::Connection& c, const Dialect& d, const Shape& shape)
{
    data::Transaction t(c);
    const auto run = [&](int n, const std::string& insert, const std::string& where = "1=1") {
        c.executeNative(d.series(n, insert, where), {{"first", data::Value(day(-179))}});
    };
    const int n = shape.orders;
    const std::string per = std::to_string(shape.rowsPerOrder);
    // The order's and the line's key as the header writes it, and as the rows that refer to them write it.
    auto order = [&](const std::string& e) { return (shape.longKeys ? "'Order-Key-Of-The-Weaving-Mill-' || " : "'M' || ") + e; };
    auto orderRef = [&](const std::string& e) { return (shape.longKeys ? "'oRDER-kEY-oF-tHE-wEAVING-mILL-' || " : "'M' || ") + e; };
    auto line = [&](const std::string& e) { return (shape.longKeys ? "'Line-Key-Of-The-Order-' || " : "'S' || ") + e; };
    auto lineRef = [&](const std::string& e) { return (shape.longKeys ? "'LINE-key-of-the-order-' || " : "'S' || ") + e; };
    run(1000, "insert into YF_Money_KC(CRID,FactoryName,ZdyStr1) select i + 1, "
              "case when i % 2 = 0 then '客户公司' || (i / 2) else '供应商' || (i / 2) end, "
              "case when i % 2 = 0 then '应收收' else '应付付' end");
    run(n, "insert into JYOrder_Main(MainId,OrderNo,ConNo,OrdDate,DlyDate,Filler,CustomerNoName,MPRTCodeName,"
           "MPRTSpec,OrdDefStr1,MPRTMF,MPRTKZ,OrdDefNote3,YSYBMoneyFZ,YSYBFlag) select " + order("i") + ", 'JY2026-' || i, "
           + (shape.ownContracts ? "'HT' || i" : "'HT' || (i % 500)") + ", " + d.dayOf("i % 180") + ", "
           + d.dayOf("i % 180 + 30") + ", case i % 4 when 0 then '张三' when 1 then '李四' when 2 then '王五' else '赵六' end, "
           "'客户公司' || (i % 500), '全棉府绸', '40x40', 'GS' || i, '150', '120', "
           "case when i % 3 = 0 then '已交单' end, case when i % 100 = 0 then 12.5 end, "
           "case when i % 100 = 0 then 1 else 0 end");
    run(2 * n, "insert into JYOrder_Sub(SubId,MainId,OrderNo,PRTColor,PRTOrderQty,OrderUnit,PRTPrice,PriceUnit,Huilv) "
               "select " + line("i") + ", " + orderRef("(i / 2)") + ", 'JY2026-' || (i / 2), "
               "case when i % 2 = 0 then '红' else '蓝' end, 100, 'M', 10 + i % 2, 'USD', "
               "case when i % 20 = 1 then null else 7 end");
    if (shape.ownContracts)  // order k / 3 has k % 3 < (k / 3) % 4 of them: 0 to 3
        run(3 * n, "insert into JYOrderCon_Main(MainId,ConNo,Payment,CPZHName,CPCFBi) "
                   "select 'HC' || i, 'ht' || (i / 3), 'T/T ' || (30 * (i % 3 + 1)) || '天', '棉布' || (i % 3), '100%'",
            "i % 3 < (i / 3) % 4");
    else
        run(500, "insert into JYOrderCon_Main(MainId,ConNo,Payment,CPZHName,CPCFBi) "
                 "select 'HC' || i, 'HT' || i, 'T/T 30天', '棉布', '100%'");
    run(4 * n, "insert into CK_BanCP_CR(MainId,SubId,CRTime,CRType,CPType,Qty) select " + orderRef("(i / 4)") + ", "
               + lineRef("(i / 2)") + ", " + d.dayOf("(i / 4) % 180 + 1 + i % 2")
               + ", case when i % 7 = 3 then '退货入库' else '正常出库' end, "
               "case when i % 5 = 4 then '次品' else '正品' end, 10 + i % 13");
    run(n, "insert into CK_SXPB_CR(SPID,FZSPID,CKName,CRFlag,CRQtyFlag,CRType,CRTime,ORDMainIdRK,SPName,Qty,QtyUnit) "
           "select 'G' || i, 'G' || i, '坯布', '入库', 1, case when i % 9 = 0 then '销售退回' else '采购入库' end, "
           + d.dayOf("i % 180") + ", " + orderRef("i") + ", '坯布' || (i % 200), 100 + i % 7, 'M'");
    // Rows of an order in turn: two receivables, two receipts (every fourth
    // order's second a tax refund), an output invoice, two payables, a
    // payment, an input invoice and a third receivable that has no account
    // on every twentieth order and no amount on every twenty-fifth; every
    // fiftieth order is agency business.
    const std::string o = "(i / " + per + ")";
    const std::string receivable = "i % 10 in (0, 1, 2, 3, 4, 9)";
    const std::string noMoney = "i % 10 in (4, 8) or (i % 10 = 9 and " + o + " % 25 = 0)";
    run(shape.registerRows(),
        "insert into YF_Money_CR(YFID,CRID,Filler,CRType,CRFlag,QtyFlag,FactoryName,CRTime,YFName,QtyUnit,BZType,HuiLv,"
        "Money,BBMoney,KPMoney,Qty,Price,PayMent,ComTaiTou,MainId,YFDefFlag1) select 'YF' || " + d.pad8("i") + ", "
        "case when i % 10 = 9 and " + o + " % 20 = 0 then 0 when " + receivable + " then 2 * (" + o + " % 500) + 1 "
        "else 2 * (" + o + " % 500) + 2 end, '张三', "
        "case i % 10 when 0 then '应收款登记' when 1 then '应收款登记' when 2 then '收款登记' when 3 then '收款登记' "
        "when 4 then '应收款发票登记' when 5 then '应付款登记' when 6 then '应付款登记' when 7 then '付款登记' "
        "when 8 then '应付款发票登记' else '应收款登记' end, "
        "case when " + receivable + " then '应收收' else '应付付' end, case when i % 10 in (2, 3, 7) then -1 else 1 end, "
        "case when " + receivable + " then '客户公司' || (" + o + " % 500) else '供应商' || (" + o + " % 500) end, "
        + d.dayOf(o + " % 180 + i % 10") + ", "
        "case when i % 10 = 3 and " + o + " % 4 = 0 then '出口退税' else '货款' end, 'M', 'USD', 7, "
        "case when " + noMoney + " then null else 100 + i % 97 end, "
        "case when " + noMoney + " then null else (100 + i % 97) * 7 end, "
        "case when i % 10 in (4, 8) then (100 + i % 97) * 5 when i % 10 = 0 and " + o + " % 3 = 0 then (100 + i % 97) * 2 end, "
        "(100 + i % 97) / 10.0, 10, case when i % 3 = 0 then '现金' else '转账' end, "
        "case when i % 10 = 6 then null else '台头' || (i % 3) end, " + orderRef(o) + ", "
        "case when i % 10 in (0, 1, 9) then case when " + o + " % 50 = 5 then 1 else 0 end end");
    t.commit();
}

const Dialect kSqlite{
    [](int n, const std::string& insert, const std::string& where) {
        return "with recursive n(i) as (select 0 union all select i + 1 from n where i < " + std::to_string(n - 1) + ") "
               + insert + " from n where " + where;
    },
    [](const std::string& e) { return "datetime(:first, '+' || (" + e + ") || ' days')"; },
    [](const std::string& e) { return "printf('%08d', " + e + ")"; }};

const Dialect kPostgres{
    [](int n, const std::string& insert, const std::string& where) {
        return insert + " from generate_series(0, " + std::to_string(n - 1) + ") as i where " + where;
    },
    [](const std::string& e) { return "(cast(:first as timestamp) + (" + e + ") * interval '1 day')"; },
    [](const std::string& e) { return "lpad(cast(" + e + " as text), 8, '0')"; }};

// The scratch folder of a shape's files.
std::string folderOf(const Shape& shape)
{
    return "money-" + std::to_string(shape.orders) + "-" + std::to_string(shape.rowsPerOrder) + (shape.longKeys ? "-k" : "")
           + (shape.ownContracts ? "-c" : "");
}

// The shape's file as the program leaves it, and beside it, made before any
// connection of the program opened it, the same rows never analysed and the
// same rows analysed in full (ANALYZE without a limit).
struct Files {
    std::string file, neverAnalysed, analysed;
};

const Files& sqliteFiles(const Shape& shape)
{
    static std::map<std::string, Files> made;
    const std::string folder = folderOf(shape);
    if (auto it = made.find(folder); it != made.end())
        return it->second;
    Files f;
    f.file = bench::sqliteDatabase(folder, [&](data::Connection& c) { fill(c, kSqlite, shape); });
    const auto dir = bench::scratchDir(folder);
    f.neverAnalysed = (dir / "never.db").string();
    f.analysed = (dir / "analysed.db").string();
    std::filesystem::copy_file(f.file, f.neverAnalysed);
    std::filesystem::copy_file(f.file, f.analysed);
    sqlite3* db = nullptr;
    sqlite3_open(f.analysed.c_str(), &db);
    data::registerServerCollation(db);
    sqlite3_exec(db, "analyze", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return made.emplace(folder, f).first->second;
}

std::string sqliteFile(const Shape& shape = kUsual) { return sqliteFiles(shape).file; }

// A connection string that opens the file read-only: the program then leaves
// its statistics as they are.
std::string readOnly(const std::string& file) { return bench::sqliteConnection("file:" + file + "?mode=ro"); }

std::map<std::string, std::string>& postgresMade()
{
    static std::map<std::string, std::string> made;
    return made;
}

std::string postgresCs(const Shape& shape = kUsual)
{
    auto& made = postgresMade();
    const std::string folder = folderOf(shape);
    if (auto it = made.find(folder); it != made.end())
        return it->second;
    std::string name = "millbench_" + folder;
    std::replace(name.begin(), name.end(), '-', '_');
    const std::string cs = bench::postgresDatabase(name, [&](data::Connection& c) { fill(c, kPostgres, shape); });
    return made.emplace(folder, cs).first->second;
}

void dropPostgresDatabases()
{
    for (const auto& [folder, cs] : postgresMade())
        bench::dropPostgresDatabase(cs);
    postgresMade().clear();
}

// ---- the hand-written grouped queries

std::string q(const std::string& s) { return "'" + s + "'"; }

// One account's line of a statement: the side's rows grouped by account.
// The grouped query compares kinds byte-wise (`collate RTRIM`) as the
// procedure does; the plain one (`plain`) under their column's collation.
std::string statementQuery(bool receivables, const std::string& b, const std::string& e, bool plain = false)
{
    const std::string side = receivables ? "'应收收'" : "'应付付'";
    const std::string booked = receivables ? "'应收款登记'" : "'应付款登记'";
    const std::string settled = receivables ? "'收款登记'" : "'付款登记'";
    const std::string invoice = receivables ? "'应收款发票登记'" : "'应付款发票登记'";
    const std::string before = "R.CRTime < " + q(b), in = "R.CRTime >= " + q(b) + " and R.CRTime < " + q(e);
    const std::string upTo = "R.CRTime < " + q(e);
    const std::string bytes = plain ? "" : " collate RTRIM";
    auto kind = [&](const std::string& list) { return "R.CRType" + bytes + " in (" + list + ")"; };
    std::string sums;
    std::string columns;
    for (const char* c : receivables ? std::vector<const char*>{"Money", "BBMoney"} : std::vector<const char*>{"BBMoney"}) {
        const std::string col = c, sf = col == "Money" ? "YB" : "";
        sums += "sum(case when " + before + " and " + kind(booked + "," + settled) + " then R." + col
                + " * R.QtyFlag end) as SQ" + sf + ", sum(case when " + in + " and " + kind(booked) + " then R." + col
                + " end) as YF" + sf + ", sum(case when " + in + " and " + kind(settled) + " then R." + col
                + " end) as FK" + sf + ", ";
        columns += "coalesce(S.SQ" + sf + ", 0) as SQMoney" + sf + ", coalesce(S.YF" + sf + ", 0) as YFMoney" + sf
                   + ", coalesce(S.FK" + sf + ", 0) as FKMoney" + sf + ", coalesce(S.SQ" + sf + ", 0) + coalesce(S.YF"
                   + sf + ", 0) - coalesce(S.FK" + sf + ", 0) as BQMoney" + sf + ", ";
    }
    if (!receivables) {
        sums += "sum(case when " + in + " and " + kind(settled) + " and R.PayMent" + bytes + " = '现金' then R.BBMoney "
                "end) as XJ, ";
        columns += "coalesce(S.XJ, 0) as FKMoneyXJ, ";
    }
    sums += "sum(case when " + in + " and " + kind(booked + "," + invoice) + " then R.KPMoney end) as KP, "
            "sum(case when " + upTo + " and " + kind(booked) + " then R.BBMoney end) as YFE, "
            "sum(case when " + upTo + " and " + kind(booked + "," + invoice) + " then R.KPMoney end) as KPE";
    return "select K.CRID, K.FactoryName, (select R.ComTaiTou from YF_Money_CR R where R.CRID = K.CRID and R.CRFlag = "
           + side + " and " + (plain ? "R.ComTaiTou" : "coalesce(R.ComTaiTou, '')")
           + " <> '' order by R.CRTime desc, R.YFID desc limit 1) as ComTaiTou, " + columns
           + "coalesce(S.KP, 0) as BQKP, coalesce(S.YFE, 0) - coalesce(S.KPE, 0) as WKP "
           "from YF_Money_KC K left join (select R.CRID, " + sums + " from YF_Money_CR R where R.CRFlag" + bytes + " = "
           + side + " group by R.CRID) S on S.CRID = K.CRID where K.ZdyStr1 = " + side + " or S.CRID is not null "
           "order by K.FactoryName, K.CRID";
}

// Receivables per order: the orders with a receivable in the range read
// with their rows along the order key's index and grouped; the first
// receivable row by key. (A key compared as a range keeps the server from
// hashing every register row's key under the text collation.)
std::string ordersQuery(const std::string& b, const std::string& e, bool agency, bool server = false)
{
    std::string ys = "R.CRType collate RTRIM = '应收款登记'", sk = "R.CRType collate RTRIM = '收款登记'",
                kp = "R.CRType collate RTRIM in ('应收款登记', '应收款发票登记')";
    const std::string account = "exists (select 1 from YF_Money_KC K where K.CRID = R.CRID)";
    // The server: each order's rows in their own sub-query, kinds compared
    // once a row; the first receivable row along the index by its time.
    std::string rows = "inner join YF_Money_CR R on R.MainId >= A.MainId and R.MainId <= A.MainId and " + account;
    std::string firstRow = "left join YF_Money_CR F on F.YFID = (select R.YFID from YF_Money_CR R where R.MainId = "
                           "S.MainId and R.CRType = '应收款登记' and " + account + " order by R.CRTime, R.YFID limit 1) ";
    if (server) {
        rows = "cross join lateral (select R.CRTime, R.Qty, R.Money, R.BBMoney, R.KPMoney, R.YFName, R.YFDefFlag1, " + ys
               + " as ys, " + sk + " as sk, " + kp + " as kp from YF_Money_CR R where R.MainId >= A.MainId and "
               "R.MainId <= A.MainId and " + account + " offset 0) R";
        firstRow = "left join lateral (select R.QtyUnit, R.Price, R.BZType, R.HuiLv from YF_Money_CR R where R.MainId = "
                   "S.MainId and R.CRType = '应收款登记' and R.CRTime = S.CRTime and " + account
                   + " order by R.YFID limit 1) F on true ";
        ys = "R.ys", sk = "R.sk", kp = "R.kp";
    }
    const std::string first = "min(case when " + ys + " then R.CRTime end)";
    return "select S.MainId, S.CRTime, S.OrderNo, S.MPRTCodeName, S.Qty, F.QtyUnit, F.Price, F.BZType, F.HuiLv, "
           "S.YSYB as YSYBMoney, S.YSBB as YSBBMoney, S.SKYB as SKYBMoney, S.SKBB as SKBBMoney, S.SKTS as SKTSBBMoney, "
           "S.KP as KPMoney, (select H.Payment from JYOrderCon_Main H where H.ConNo = S.ConNo order by H.MainId limit 1) "
           "as FKFS, S.Filler, S.OrdDefNote3, S.OrdDefNote4, S.YSYBMoneyFZ, S.YSYBFlag, S.YSBB - S.SKBB as YSBBYMoney, "
           "cast(case when S.YSYBFlag = 1 then coalesce(S.YSYBMoneyFZ, 0) else S.YSYB - S.SKYB end as double precision) "
           "as YSYBYMoney, S.YSBB as PJMoney, S.YSBB - S.KP as YSKPMoneyY "
           "from (select A.MainId, A.OrderNo, A.MPRTCodeName, A.ConNo, A.Filler, A.OrdDefNote3, A.OrdDefNote4, "
           "A.YSYBMoneyFZ, A.YSYBFlag, " + first + " as CRTime, "
           "coalesce(sum(case when " + ys + " then R.Qty end), 0) as Qty, "
           "coalesce(sum(case when " + ys + " then R.Money end), 0) as YSYB, "
           "coalesce(sum(case when " + ys + " then R.BBMoney end), 0) as YSBB, "
           "coalesce(sum(case when " + sk + " then R.Money end), 0) as SKYB, "
           "coalesce(sum(case when " + sk + " then R.BBMoney end), 0) as SKBB, "
           "coalesce(sum(case when " + sk + " and R.YFName like '%退税%' then R.BBMoney end), 0) as SKTS, "
           "coalesce(sum(case when " + kp + " then R.KPMoney end), 0) as KP "
           "from JYOrder_Main A " + rows + " where exists (select 1 from YF_Money_CR Q where Q.MainId = A.MainId and "
           "Q.CRType = '应收款登记' and Q.CRTime >= " + q(b) + " and Q.CRTime < " + q(e) + ") group by A.MainId having "
           + first + " >= " + q(b) + " and " + first + " < " + q(e) + " and max(case when " + ys
           + " and R.YFDefFlag1 = 1 then 1 else 0 end) = " + (agency ? "1" : "0") + ") S "
           + firstRow + "order by S.CRTime, S.OrderNo, S.MainId";
}

// Receivables per order line: the lines first delivered in the range read
// with their deliveries and grouped; each of their orders' receipts and
// delivered amount once.
std::string linesQuery(const std::string& b, const std::string& e)
{
    auto delivered = [](const std::string& d) {
        return d + ".CRType collate RTRIM = '正常出库' and " + d + ".CPType collate RTRIM = '正品'";
    };
    auto rate = [](const std::string& l) {
        return "coalesce(" + l + ".PRTPrice, 0) * case when coalesce(" + l + ".Huilv, 0) = 0 then 1 else " + l + ".Huilv end";
    };
    const std::string share = "case when T.Amount <> 0 then cast(T.SK as double precision) * L.Qty * " + rate("B")
                              + " / T.Amount else 0 end";
    return "with L as (select B.SubId, B.MainId, min(D.CRTime) as CRTime, sum(D.Qty) as Qty from JYOrder_Sub B inner join "
           "CK_BanCP_CR D on D.SubId >= B.SubId and D.SubId <= B.SubId and " + delivered("D") + " where B.SubId in "
           "(select SubId from CK_BanCP_CR E where E.CRTime >= " + q(b) + " and E.CRTime < " + q(e) + " and "
           + delivered("E") + ") group by B.SubId having min(D.CRTime) >= " + q(b) + " and min(D.CRTime) < " + q(e) + "), "
           "T as materialized (select O.MainId, (select coalesce(sum(R.BBMoney), 0) from YF_Money_CR R where R.MainId = "
           "O.MainId and R.CRType = '收款登记' and exists (select 1 from YF_Money_KC K where K.CRID = R.CRID)) as SK, "
           "(select coalesce(sum(E.Qty * " + rate("M") + "), 0) from JYOrder_Sub M inner join CK_BanCP_CR E on E.SubId >= "
           "M.SubId and E.SubId <= M.SubId and " + delivered("E") + " where M.MainId = O.MainId) as Amount "
           "from (select distinct MainId from L) O) "
           "select A.MainId, B.SubId, L.CRTime, A.OrderNo, A.Filler, A.CustomerNoName, A.OrdDefStr1 as SCNO, "
           "A.MPRTCodeName as PRTCodeName, B.PRTColor, A.MPRTSpec as PRTSpec, L.Qty, B.PRTPrice as Price, L.Qty * "
           + rate("B") + " as YSBBMoney, " + share + " as SKBBMoney, L.Qty * " + rate("B") + " - " + share
           + " as YSBBYMoney, B.SOrdDefNote4 from L inner join JYOrder_Sub B on B.SubId = L.SubId inner join JYOrder_Main A "
           "on A.MainId = L.MainId inner join T on T.MainId = L.MainId order by L.CRTime, A.OrderNo, B.SubId";
}

// The same on the server: there the orders with a line delivered in the
// range are read once, in key order, then each order's lines with their
// deliveries along the key's index, and the order's delivered amount summed
// over them in the same pass (the server has no cheap way to group or join on
// text keys under its collation, but reads them along an index at little
// cost, least when one look-up follows the one before in the index); the
// accounts are hashed once.
std::string linesServerQuery(const std::string& b, const std::string& e)
{
    auto delivered = [](const std::string& d) {
        return d + ".CRType collate RTRIM = '正常出库' and " + d + ".CPType collate RTRIM = '正品'";
    };
    const std::string rate = "coalesce(M.PRTPrice, 0) * case when coalesce(M.Huilv, 0) = 0 then 1 else M.Huilv end";
    const std::string share =
        "case when N.OrderAmount <> 0 then cast(O.SK as double precision) * N.Amount / N.OrderAmount else 0 end";
    return "with O as materialized (select A.MainId, A.OrderNo, A.Filler, A.CustomerNoName, A.OrdDefStr1, "
           "A.MPRTCodeName, A.MPRTSpec, (select coalesce(sum(R.BBMoney), 0) from YF_Money_CR R where R.MainId = A.MainId "
           "and R.CRType = '收款登记' and coalesce(R.CRID in (select K.CRID from YF_Money_KC K), false)) as SK "
           "from JYOrder_Main A where A.MainId in (select B.MainId from JYOrder_Sub B where B.SubId in "
           "(select E.SubId from CK_BanCP_CR E where E.CRTime >= " + q(b) + " and E.CRTime < " + q(e) + " and "
           + delivered("E") + ")) order by A.MainId) "
           "select O.MainId, N.SubId, N.CRTime, O.OrderNo, O.Filler, O.CustomerNoName, O.OrdDefStr1 as SCNO, "
           "O.MPRTCodeName as PRTCodeName, N.PRTColor, O.MPRTSpec as PRTSpec, N.Qty, N.PRTPrice as Price, "
           "N.Amount as YSBBMoney, " + share + " as SKBBMoney, N.Amount - " + share + " as YSBBYMoney, N.SOrdDefNote4 "
           "from O cross join lateral (select M.SubId, M.PRTColor, M.PRTPrice, M.SOrdDefNote4, Y.CRTime, "
           "coalesce(Y.Qty, 0) as Qty, coalesce(Y.Qty, 0) * " + rate + " as Amount, sum(coalesce(Y.Qty, 0) * " + rate
           + ") over () as OrderAmount from JYOrder_Sub M cross join lateral (select min(D.CRTime) as CRTime, "
           "sum(D.Qty) as Qty from CK_BanCP_CR D where D.SubId = M.SubId and " + delivered("D") + ") Y "
           "where M.MainId = O.MainId) N where N.CRTime >= " + q(b) + " and N.CRTime < " + q(e) + " "
           "order by N.CRTime, O.OrderNo, N.SubId";
}

// Order cost: the range's orders joined with their register rows and
// grouped by the order; its lines, deliveries and grey cloth read after (on
// the server the lines once and the grey cloth once, each with its sum).
std::string costQuery(const std::string& b, const std::string& e, bool server = false)
{
    auto sum = [](const char* kind, const char* column) {
        return std::string("coalesce(sum(case when R.CRType collate RTRIM = '") + kind + "' then R." + column
               + " end), 0)";
    };
    const std::string grey = "from CK_SXPB_CR G where G.ORDMainIdRK = S.MainId and G.CKName = '坯布' and G.CRFlag = '入库' "
                             "and coalesce(G.CRType, '') <> '销售退回'";
    const std::string orderQty = server ? "coalesce(F.OrderQty, 0)"
                                        : "(select coalesce(sum(PRTOrderQty), 0) from JYOrder_Sub where MainId = S.MainId)";
    const std::string dpQty = server ? "coalesce(P.DPQty, 0)" : "(select coalesce(sum(G.Qty), 0) " + grey + ")";
    const std::string dpUnit = server ? "P.QtyUnit" : "(select G.QtyUnit " + grey + " order by G.SPID limit 1)";
    const std::string joins =
        server ? "left join lateral (select B.OrderUnit, B.PRTPrice, B.PriceUnit, sum(B.PRTOrderQty) over () as OrderQty "
                 "from JYOrder_Sub B where B.MainId = S.MainId order by B.SubId limit 1) F on 1=1 left join lateral "
                 "(select G.QtyUnit, sum(G.Qty) over () as DPQty " + grey + " order by G.SPID limit 1) P on 1=1 "
               : "left join JYOrder_Sub F on F.SubId >= (select SubId from JYOrder_Sub where MainId = S.MainId order by "
                 "SubId limit 1) and F.SubId <= (select SubId from JYOrder_Sub where MainId = S.MainId order by SubId "
                 "limit 1) ";
    return "select S.MainId, S.OrderNo, S.OrderNo as OrderNoM, S.OrdDefStr1, S.Filler, S.CustomerNoName, S.MPRTCodeName, "
           + orderQty + " as OrderQty, F.OrderUnit, "
           "F.PRTPrice, F.PriceUnit, (select coalesce(sum(Qty), 0) from CK_BanCP_CR where MainId = S.MainId and CRType = "
           "'正常出库' and CPType = '正品') as FHQty, S.YSKYB, S.YSK, S.SKYB, S.SK, S.YFK, S.FK, "
           + dpQty + " as DPQty, " + dpUnit + " as DPUnit, S.YSKYB - S.SKYB as YMoneyYB, S.YSK - S.SK as YMoneyBB, "
           "S.YSK - S.YFK as MLR, S.OrdDate, S.DlyDate, S.MPRTMF, S.MPRTKZ from (select A.MainId, A.OrderNo, A.OrdDefStr1, A.Filler, "
           "A.CustomerNoName, A.MPRTCodeName, A.OrdDate, A.DlyDate, A.MPRTMF, A.MPRTKZ, " + sum("应收款登记", "Money")
           + " as YSKYB, " + sum("应收款登记", "BBMoney") + " as YSK, " + sum("收款登记", "Money") + " as SKYB, "
           + sum("收款登记", "BBMoney") + " as SK, " + sum("应付款登记", "BBMoney") + " as YFK, " + sum("付款登记", "BBMoney")
           + " as FK from JYOrder_Main A left join YF_Money_CR R on R.MainId >= A.MainId and R.MainId <= A.MainId and "
           "exists (select 1 from YF_Money_KC K where K.CRID = R.CRID) where A.OrdDate >= " + q(b) + " and A.OrdDate < "
           + q(e) + " group by A.MainId) S " + joins + "order by S.OrdDate, S.OrderNo, S.MainId";
}

// Payable lines with their order's number, first grey cloth and contract
// (on the server the order with its grey cloth, and the contract, joined
// laterally, so that an order's and a contract's answers serve their next
// rows).
std::string payablesQuery(const std::string& b, const std::string& e, bool server = false)
{
    const std::string grey = "select G.SPName from CK_SXPB_CR G where G.ORDMainIdRK = A.MainId and G.CKName = '坯布' and "
                             "G.CRFlag = '入库' order by G.SPID limit 1";
    return "select A.YFID, A.YFTypeId, A.CRID, A.Filler, A.CRType, A.CRFlag, A.QtyFlag, A.FactoryNo, A.FactoryName, "
           "A.CRTime, A.YFType, A.YFCode, A.YFName, A.QtyUnit, A.BZType, A.HuiLv, A.Money, A.BBMoney, A.KPMoney, A.KPNO, "
           "A.Qty, A.Price, A.PS, A.PayMent, A.ComTaiTou, A.Note, A.MainId, A.subID, A.P_CodeName, A.P_Spec, A.P_Color, "
           "A.status, A.YFDefFlag1, A.Editer, A.Edittime, C.OrderNo, " + (server ? "C.SPName" : "(" + grey + ")")
           + " as PBName, H.CPZHName, H.CPCFBi "
           "from YF_Money_CR A inner join YF_Money_KC B on B.CRID = A.CRID "
           + (server ? "left join lateral (select C.OrderNo, C.ConNo, (" + grey + ") as SPName from (select 1) One "
                       "left join JYOrder_Main C on C.MainId = A.MainId offset 0) C on true left join lateral (select "
                       "H.CPZHName, H.CPCFBi from JYOrderCon_Main H where H.ConNo = C.ConNo order by H.MainId limit 1) H "
                       "on true "
                     : "left join JYOrder_Main C on C.MainId = A.MainId left join JYOrderCon_Main H on H.ConNo = C.ConNo "
                       "and not exists (select 1 from JYOrderCon_Main H2 where H2.ConNo = H.ConNo and H2.MainId < "
                       "H.MainId) ")
           + "where A.CRType = '应付款登记' and A.CRTime >= " + q(b) + " and A.CRTime < " + q(e) + " order by A.CRTime, A.YFID";
}

// Production orders of the range with their lines' quantity.
std::string ordersOfRangeQuery(const std::string& b, const std::string& e)
{
    return "select A.MainId, A.OrderNo, A.OrderNo as OrderNoM, A.ConNo, A.OrdDefStr1, A.OrdDefStr2, A.OrdPerson1, "
           "A.JGFactoryName, A.OrdDate, A.DlyDate, A.CustomerNo, A.CustomerNoName, A.MPRTCodeName, A.MPRTSpec, A.MPRTCF, "
           "A.MPRTMF, A.MPRTKZ, A.Note, A.MPRTColor as PRTColor, A.Filler, coalesce(sum(B.PRTOrderQty), 0) as OrderQty "
           "from JYOrder_Main A left join JYOrder_Sub B on B.MainId >= A.MainId and B.MainId <= A.MainId where A.OrdDate >= " + q(b)
           + " and A.OrdDate < " + q(e) + " group by A.MainId order by A.OrdDate, A.OrderNo, A.MainId";
}

// ---- the plain queries: the sums as one would ask for them, on both engines

// Receivables per order: the orders with a receivable in the range, their
// rows that have an account summed by kind; those whose first receivable is
// in the range, agency business or not; the first receivable row and the
// first contract by key.
std::string plainOrders(const std::string& b, const std::string& e, bool agency)
{
    const std::string ys = "R.CRType = '应收款登记'", sk = "R.CRType = '收款登记'";
    return "with S as (select R.MainId, min(case when " + ys + " then R.CRTime end) as CRTime, "
           "coalesce(sum(case when " + ys + " then R.Qty end), 0) as Qty, "
           "coalesce(sum(case when " + ys + " then R.Money end), 0) as YSYB, "
           "coalesce(sum(case when " + ys + " then R.BBMoney end), 0) as YSBB, "
           "coalesce(sum(case when " + sk + " then R.Money end), 0) as SKYB, "
           "coalesce(sum(case when " + sk + " then R.BBMoney end), 0) as SKBB, "
           "coalesce(sum(case when " + sk + " and R.YFName like '%退税%' then R.BBMoney end), 0) as SKTS, "
           "coalesce(sum(case when R.CRType in ('应收款登记', '应收款发票登记') then R.KPMoney end), 0) as KP, "
           "max(case when " + ys + " and R.YFDefFlag1 = 1 then 1 else 0 end) as Agency "
           "from YF_Money_CR R inner join YF_Money_KC K on K.CRID = R.CRID "
           "where R.CRType in ('应收款登记', '收款登记', '应收款发票登记') and R.MainId in (select Q.MainId from YF_Money_CR Q "
           "where Q.CRType = '应收款登记' and Q.CRTime >= " + q(b) + " and Q.CRTime < " + q(e) + ") group by R.MainId) "
           "select A.MainId, S.CRTime, A.OrderNo, A.MPRTCodeName, S.Qty, F.QtyUnit, F.Price, F.BZType, F.HuiLv, "
           "S.YSYB as YSYBMoney, S.YSBB as YSBBMoney, S.SKYB as SKYBMoney, S.SKBB as SKBBMoney, S.SKTS as SKTSBBMoney, "
           "S.KP as KPMoney, (select H.Payment from JYOrderCon_Main H where H.ConNo = A.ConNo order by H.MainId limit 1) "
           "as FKFS, A.Filler, A.OrdDefNote3, A.OrdDefNote4, A.YSYBMoneyFZ, A.YSYBFlag, S.YSBB - S.SKBB as YSBBYMoney, "
           "case when A.YSYBFlag = 1 then coalesce(A.YSYBMoneyFZ, 0) else S.YSYB - S.SKYB end as YSYBYMoney, "
           "S.YSBB as PJMoney, S.YSBB - S.KP as YSKPMoneyY "
           "from S inner join JYOrder_Main A on A.MainId = S.MainId "
           "left join YF_Money_CR F on F.YFID = (select R.YFID from YF_Money_CR R inner join YF_Money_KC K on K.CRID = "
           "R.CRID where R.MainId = S.MainId and R.CRType = '应收款登记' order by R.CRTime, R.YFID limit 1) "
           "where S.CRTime >= " + q(b) + " and S.CRTime < " + q(e) + " and S.Agency = " + (agency ? "1" : "0")
           + " order by S.CRTime, A.OrderNo, A.MainId";
}

// Receivables per order line: the lines of the orders with a line
// delivered in the range, with their first-grade deliveries, priced; each
// order's delivered amount and receipts; the lines first delivered in the
// range, each with its share of its order's receipts.
std::string plainLines(const std::string& b, const std::string& e)
{
    const std::string share = "case when T.Amount <> 0 then cast(T.SK as double precision) * L.Amount / T.Amount else 0 end";
    return "with L as (select B.MainId, B.SubId, min(D.CRTime) as CRTime, sum(D.Qty) as Qty, sum(D.Qty) * "
           "coalesce(B.PRTPrice, 0) * case when coalesce(B.Huilv, 0) = 0 then 1 else B.Huilv end as Amount "
           "from JYOrder_Sub B inner join CK_BanCP_CR D on D.SubId = B.SubId "
           "where D.CRType = '正常出库' and D.CPType = '正品' and B.MainId in (select M.MainId from CK_BanCP_CR E "
           "inner join JYOrder_Sub M on M.SubId = E.SubId where E.CRTime >= " + q(b) + " and E.CRTime < " + q(e)
           + " and E.CRType = '正常出库' and E.CPType = '正品') group by B.SubId), "
           "T as (select L.MainId, sum(L.Amount) as Amount, (select coalesce(sum(R.BBMoney), 0) from YF_Money_CR R "
           "inner join YF_Money_KC K on K.CRID = R.CRID where R.MainId = L.MainId and R.CRType = '收款登记') as SK "
           "from L group by L.MainId) "
           "select A.MainId, B.SubId, L.CRTime, A.OrderNo, A.Filler, A.CustomerNoName, A.OrdDefStr1 as SCNO, "
           "A.MPRTCodeName as PRTCodeName, B.PRTColor, A.MPRTSpec as PRTSpec, L.Qty, B.PRTPrice as Price, "
           "L.Amount as YSBBMoney, " + share + " as SKBBMoney, L.Amount - " + share + " as YSBBYMoney, B.SOrdDefNote4 "
           "from L inner join JYOrder_Sub B on B.SubId = L.SubId inner join JYOrder_Main A on A.MainId = L.MainId "
           "inner join T on T.MainId = L.MainId where L.CRTime >= " + q(b) + " and L.CRTime < " + q(e)
           + " order by L.CRTime, A.OrderNo, B.SubId";
}

// Order cost: the range's orders with their rows that have an account
// summed by kind; the lines' quantity and first line, the deliveries and
// the grey cloth by key.
std::string plainCost(const std::string& b, const std::string& e)
{
    auto sum = [](const char* kind, const char* column) {
        return std::string("coalesce(sum(case when R.CRType = '") + kind + "' then R." + column + " end), 0)";
    };
    const std::string grey = "from CK_SXPB_CR G where G.ORDMainIdRK = S.MainId and G.CKName = '坯布' and G.CRFlag = '入库' "
                             "and coalesce(G.CRType, '') <> '销售退回'";
    return "select S.MainId, S.OrderNo, S.OrderNo as OrderNoM, S.OrdDefStr1, S.Filler, S.CustomerNoName, S.MPRTCodeName, "
           "(select coalesce(sum(B.PRTOrderQty), 0) from JYOrder_Sub B where B.MainId = S.MainId) as OrderQty, "
           "F.OrderUnit, F.PRTPrice, F.PriceUnit, (select coalesce(sum(D.Qty), 0) from CK_BanCP_CR D where D.MainId = "
           "S.MainId and D.CRType = '正常出库' and D.CPType = '正品') as FHQty, S.YSKYB, S.YSK, S.SKYB, S.SK, S.YFK, S.FK, "
           "(select coalesce(sum(G.Qty), 0) " + grey + ") as DPQty, (select G.QtyUnit " + grey + " order by G.SPID limit 1) "
           "as DPUnit, S.YSKYB - S.SKYB as YMoneyYB, S.YSK - S.SK as YMoneyBB, S.YSK - S.YFK as MLR, S.OrdDate, "
           "S.DlyDate, S.MPRTMF, S.MPRTKZ "
           "from (select A.MainId, A.OrderNo, A.OrdDefStr1, A.Filler, A.CustomerNoName, A.MPRTCodeName, A.OrdDate, "
           "A.DlyDate, A.MPRTMF, A.MPRTKZ, " + sum("应收款登记", "Money") + " as YSKYB, " + sum("应收款登记", "BBMoney")
           + " as YSK, " + sum("收款登记", "Money") + " as SKYB, " + sum("收款登记", "BBMoney") + " as SK, "
           + sum("应付款登记", "BBMoney") + " as YFK, " + sum("付款登记", "BBMoney") + " as FK "
           "from JYOrder_Main A left join YF_Money_CR R on R.MainId = A.MainId and R.CRID in (select K.CRID from "
           "YF_Money_KC K) where A.OrdDate >= " + q(b) + " and A.OrdDate < " + q(e) + " group by A.MainId) S "
           "left join JYOrder_Sub F on F.SubId = (select B.SubId from JYOrder_Sub B where B.MainId = S.MainId order by "
           "B.SubId limit 1) order by S.OrdDate, S.OrderNo, S.MainId";
}

// Payable lines of the range that have an account, with their order's
// number, the order's first grey cloth and its first contract.
std::string plainPayables(const std::string& b, const std::string& e)
{
    return "select A.YFID, A.YFTypeId, A.CRID, A.Filler, A.CRType, A.CRFlag, A.QtyFlag, A.FactoryNo, A.FactoryName, "
           "A.CRTime, A.YFType, A.YFCode, A.YFName, A.QtyUnit, A.BZType, A.HuiLv, A.Money, A.BBMoney, A.KPMoney, A.KPNO, "
           "A.Qty, A.Price, A.PS, A.PayMent, A.ComTaiTou, A.Note, A.MainId, A.subID, A.P_CodeName, A.P_Spec, A.P_Color, "
           "A.status, A.YFDefFlag1, A.Editer, A.Edittime, C.OrderNo, (select G.SPName from CK_SXPB_CR G where "
           "G.ORDMainIdRK = A.MainId and G.CKName = '坯布' and G.CRFlag = '入库' order by G.SPID limit 1) as PBName, "
           "(select H.CPZHName from JYOrderCon_Main H where H.ConNo = C.ConNo order by H.MainId limit 1) as CPZHName, "
           "(select H.CPCFBi from JYOrderCon_Main H where H.ConNo = C.ConNo order by H.MainId limit 1) as CPCFBi "
           "from YF_Money_CR A inner join YF_Money_KC B on B.CRID = A.CRID left join JYOrder_Main C on C.MainId = A.MainId "
           "where A.CRType = '应付款登记' and A.CRTime >= " + q(b) + " and A.CRTime < " + q(e) + " order by A.CRTime, A.YFID";
}

// The production orders of the range, each with its lines' quantity.
std::string plainOrdersOfRange(const std::string& b, const std::string& e)
{
    return "select A.MainId, A.OrderNo, A.OrderNo as OrderNoM, A.ConNo, A.OrdDefStr1, A.OrdDefStr2, A.OrdPerson1, "
           "A.JGFactoryName, A.OrdDate, A.DlyDate, A.CustomerNo, A.CustomerNoName, A.MPRTCodeName, A.MPRTSpec, A.MPRTCF, "
           "A.MPRTMF, A.MPRTKZ, A.Note, A.MPRTColor as PRTColor, A.Filler, (select coalesce(sum(B.PRTOrderQty), 0) from "
           "JYOrder_Sub B where B.MainId = A.MainId) as OrderQty from JYOrder_Main A where A.OrdDate >= " + q(b)
           + " and A.OrdDate < " + q(e) + " order by A.OrdDate, A.OrderNo, A.MainId";
}

struct Measure {
    std::string procedure;    // the name in the lines
    std::string call;         // exec ...
    std::string query;        // the grouped query, in the embedded engine's SQL
    std::string serverQuery;  // the server's, when its fastest shape differs
    std::string plain;        // the plain query, in the embedded engine's SQL (both engines run it)
    const std::string& on(bool server) const { return server && !serverQuery.empty() ? serverQuery : query; }
};

std::vector<Measure> measures()
{
    const std::string e = day(1), b7 = day(-7), b30 = day(-30), b50 = day(-50);
    auto call = [](const std::string& proc, const std::vector<std::string>& args) {
        std::string s = " exec " + proc + " ";
        for (size_t i = 0; i < args.size(); ++i)
            s += (i ? "," : "") + args[i];
        return s;
    };
    std::vector<Measure> all = {
        {"P_YSSK_List", call("P_YSSK_List", {q(b7), q(e)}), statementQuery(true, b7, e), {},
         statementQuery(true, b7, e, true)},
        {"P_YFFK_List", call("P_YFFK_List", {q(b7), q(e)}), statementQuery(false, b7, e), {},
         statementQuery(false, b7, e, true)},
        {"P_OrderNo_YSK", call("P_OrderNo_YSK", {q(b50), q(e), "1", "''"}), ordersQuery(b50, e, false),
         ordersQuery(b50, e, false, true), plainOrders(b50, e, false)},
        {"P_OrderNo_YSK_View", call("P_OrderNo_YSK_View", {q(b50), q(e), "''"}), ordersQuery(b50, e, false),
         ordersQuery(b50, e, false, true), plainOrders(b50, e, false)},
        {"P_OrderNo_YSKDL", call("P_OrderNo_YSKDL", {q(b50), q(e)}), ordersQuery(b50, e, true),
         ordersQuery(b50, e, true, true), plainOrders(b50, e, true)},
        {"P_OrderNo_YSK per line", call("P_OrderNo_YSK", {q(b50), q(e)}), linesQuery(b50, e), linesServerQuery(b50, e),
         plainLines(b50, e)},
        {"P_View_Cost", call("P_View_Cost", {q(b30), q(e), "''"}), costQuery(b30, e), costQuery(b30, e, true),
         plainCost(b30, e)},
        {"P_View_YFK", call("P_View_YFK", {q(b50), q(e), "1", "''"}), payablesQuery(b50, e),
         payablesQuery(b50, e, true), plainPayables(b50, e)},
        {"P_View_Order", call("P_View_Order", {q(b7), q(e), "''"}), ordersOfRangeQuery(b7, e), {},
         plainOrdersOfRange(b7, e)},
    };
    return all;
}

// ---- checking that the query gives the procedure's rows

data::ResultSet rowsOf(data::Connection& c, const std::string& sql, bool native)
{
    struct Table : data::RowSink {
        data::ResultSet result;
        void columns(const std::vector<data::FieldDef>& f) override { result.fields = f; }
        void row(const std::vector<data::Value>& v) override { result.rows.push_back(v); }
    } table;
    if (native)
        c.executeNative(sql, {}, &table);
    else
        c.executeBatch(sql, {}, &table);
    return std::move(table.result);
}

bool same(const data::Value& a, const data::Value& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    const auto number = [](const data::Value& v) {
        return v.type() == data::FieldType::Number || v.type() == data::FieldType::Integer;
    };
    if (number(a) || number(b))
        return std::fabs(a.asFloat() - b.asFloat()) <= 0.00015 + 1e-12 * std::fabs(b.asFloat());
    if (a.type() == data::FieldType::DateTime || b.type() == data::FieldType::DateTime)
        return a.asDateTime().msecs() == b.asDateTime().msecs();
    return text::trimRight(a.asString()) == text::trimRight(b.asString());
}

// Empty when every column of the query holds the procedure's values, row by row.
std::string difference(data::Connection& c, const std::string& call, const std::string& sql)
{
    const data::ResultSet proc = rowsOf(c, call, false), query = rowsOf(c, sql, true);
    if (proc.rows.size() != query.rows.size())
        return std::to_string(proc.rows.size()) + " rows against " + std::to_string(query.rows.size());
    for (size_t j = 0; j < query.fields.size(); ++j) {
        size_t k = 0;
        while (k < proc.fields.size() && !text::equalsNoCase(proc.fields[k].name, query.fields[j].name))
            ++k;
        if (k == proc.fields.size())
            return "no column " + query.fields[j].name;
        for (size_t i = 0; i < proc.rows.size(); ++i)
            if (!same(proc.rows[i][k], query.rows[i][j]))
                return query.fields[j].name + " of row " + std::to_string(i + 1) + ": " + proc.rows[i][k].asString()
                       + " against " + query.rows[i][j].asString();
    }
    return proc.rows.empty() ? "no rows" : "";
}

// ---- the sides

// The procedure as a window runs it: exec through a query into its rows.
std::function<double()> procedure(data::Connection& c, const std::string& call, size_t rows, bool& wrong)
{
    return [&c, call, rows, &wrong] {
        return bench::timed([&] {
            data::Query query(&c);
            query.setSql(call);
            query.open();
            wrong |= size_t(query.recordCount()) != rows;
        });
    };
}

template <class Bare>
std::function<double()> bare(Bare& b, const std::string& sql, size_t rows, bool& wrong)
{
    return [&b, sql, rows, &wrong] { return bench::timed([&] { wrong |= b.run(sql) != int(rows); }); };
}

// The connections of one shape's measures.
struct Engines {
    data::Connection sqlite;
    std::unique_ptr<bench::BareSqlite> bareSqlite;
    std::unique_ptr<data::Connection> server;
    std::unique_ptr<bench::BarePostgres> barePostgres;

    explicit Engines(const Shape& shape) : bareSqlite(std::make_unique<bench::BareSqlite>(sqliteFile(shape)))
    {
        sqlite.open(bench::sqliteConnection(sqliteFile(shape)));
        if (!bench::postgresServer().empty()) {
            server = std::make_unique<data::Connection>();
            server->open(postgresCs(shape));
            barePostgres = std::make_unique<bench::BarePostgres>(postgresCs(shape));
        }
    }
};

// The procedure against the grouped query of its shape and the plain query,
// on each engine, and the server against the embedded engine.
bool measureProcedure(const Measure& m, const Shape& shape, Engines& en)
{
    const std::string name = m.procedure + ", " + describe(shape);
    const std::string plainServer = data::dialect::nativeToPostgres(m.plain).sql;
    for (const auto& [what, sql, server] :
         {std::tuple{"the grouped query", m.query, false}, std::tuple{"the plain query", m.plain, false},
          std::tuple{"the grouped query", m.on(true), true}, std::tuple{"the plain query", m.plain, true}}) {
        if (server && !en.server)
            continue;
        if (const std::string diff = difference(server ? *en.server : en.sqlite, m.call, sql); !diff.empty()) {
            std::printf("%s: %s differs from the procedure%s (%s), misses\n", name.c_str(), what,
                        server ? " on PostgreSQL" : "", diff.c_str());
            return false;
        }
    }
    const size_t rows = rowsOf(en.sqlite, m.call, false).rows.size();
    bool wrong = false;
    std::vector<std::function<double()>> sides = {procedure(en.sqlite, m.call, rows, wrong),
                                                bare(*en.bareSqlite, m.query, rows, wrong),
                                                bare(*en.bareSqlite, m.plain, rows, wrong)};
    if (en.server) {
        sides.push_back(procedure(*en.server, m.call, rows, wrong));
        sides.push_back(bare(*en.barePostgres, data::dialect::nativeToPostgres(m.on(true)).sql, rows, wrong));
        sides.push_back(bare(*en.barePostgres, plainServer, rows, wrong));
    }
    const auto t = bench::interleaved(kRounds, sides);
    if (wrong) {
        std::printf("%s: wrong row count while timing, misses\n", name.c_str());
        return false;
    }
    bool ok = bench::report(name + ", SQLite / one grouped query", bench::paired(t[0], t[1]), 1.2);
    ok &= bench::report(name + ", SQLite / plain query", bench::paired(t[0], t[2]), 1.2);
    if (!en.server) {
        std::printf("%s, PostgreSQL: no server named (MILL_BENCH_PG), misses\n", name.c_str());
        return false;
    }
    ok &= bench::report(name + ", PostgreSQL / one grouped query on the server", bench::paired(t[3], t[4]), 1.2);
    ok &= bench::report(name + ", PostgreSQL / plain query on the server", bench::paired(t[3], t[5]), 1.2);
    ok &= bench::report(name + ", PostgreSQL / SQLite", bench::paired(t[3], t[0]), 1.5);
    return ok;
}

// The procedure on the rows as no ANALYZE left them against the same rows
// analysed in full: its plan must not hinge on the planner's statistics. Both
// files are opened read-only, so that the program leaves them as they are.
bool measureUnanalysed(const Measure& m, data::Connection& never, data::Connection& analysed)
{
    const std::string name = m.procedure + ", " + describe(kUsual) + ", SQLite never analysed / analysed";
    const size_t rows = rowsOf(analysed, m.call, false).rows.size();
    bool wrong = false;
    const bench::Paired p =
        bench::interleave(kRounds, procedure(never, m.call, rows, wrong), procedure(analysed, m.call, rows, wrong));
    if (wrong) {
        std::printf("%s: the rows differ, misses\n", name.c_str());
        return false;
    }
    return bench::report(name, p, 1.2);
}

// The procedure's growth from one file to one with ten times the rows, both
// never analysed, against the growth of the plain query of its sums on the
// same rows analysed in full. Ten times the rows cost more than ten times the
// time in any engine (deeper indexes, look-ups that leave the processor's
// caches), so the plain query's growth is the engine's own; a plan that reads
// a table once per order grows tenfold beyond it.
bool measureGrowth(const Measure& m, const Shape& small, const Shape& large, data::Connection& onSmall,
                   data::Connection& onLarge, bench::BareSqlite& plainSmall, bench::BareSqlite& plainLarge)
{
    const std::string name = m.procedure + ", SQLite never analysed, " + withThousands(small.registerRows()) + " to "
                             + withThousands(large.registerRows())
                             + " register rows, growth / the plain query's growth analysed";
    const size_t smallRows = rowsOf(onSmall, m.call, false).rows.size();
    const size_t largeRows = rowsOf(onLarge, m.call, false).rows.size();
    bool wrong = false;
    const auto t = bench::interleaved(kRounds, {procedure(onLarge, m.call, largeRows, wrong),
                                                procedure(onSmall, m.call, smallRows, wrong),
                                                bare(plainLarge, m.plain, largeRows, wrong),
                                                bare(plainSmall, m.plain, smallRows, wrong)});
    if (wrong) {
        std::printf("%s: wrong row count while timing, misses\n", name.c_str());
        return false;
    }
    const double plainGrowth = bench::median(t[2]) / bench::median(t[3]);
    return bench::report(name, bench::median(t[0]), bench::median(t[1]) * plainGrowth, 1.2);
}

// Code 43 as a clerk opens it and presses 刷新: the last 50 days' receivables.
bool measureRegister(bool server)
{
    const std::string measure = "code 43 open + 刷新, PostgreSQL / SQLite";
    if (!server) {
        std::printf("%s: no server named (MILL_BENCH_PG), misses\n", measure.c_str());
        return false;
    }
    bench::Session session(DataLink_Dalvren, bench::sqliteConnection(sqliteFile()), bench::scratchDir(folderOf(kUsual)).string());
    UserName = "张三";
    const auto expected = rowsOf(DataLink_Dalvren->ADOLink,
                                 "select count(*) from YF_Money_CR A inner join YF_Money_KC B on B.CRID = A.CRID "
                                 "where A.CRType = '应收款登记' and A.CRTime >= " + q(day(-50)) + " and A.CRTime < "
                                 + q(day(1)),
                                 true)
                              .rows.at(0)
                              .at(0)
                              .asInteger();
    bool wrong = false;
    auto open = [&](const std::string& cs) {
        return [&, cs] {
            DataLink_Dalvren->ADOLink.open(cs);
            const auto t0 = std::chrono::steady_clock::now();
            auto form = std::make_unique<TfrmYSCRTolu>(session.app, nullptr);
            form->show();
            form->TBRafresh->click();
            wrong |= form->CDS_HZ.recordCount() != expected;
            form.reset();
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        };
    };
    // The connection is switched outside the timed part.
    const bench::Paired p = bench::interleave(kRounds, open(postgresCs()), open(bench::sqliteConnection(sqliteFile())));
    if (wrong) {
        std::printf("%s: the list missed rows, misses\n", measure.c_str());
        return false;
    }
    return bench::report(measure, p, 1.5);
}

}  // namespace

// Arguments: parts of measure names (e.g. "per line", "code 43", "few orders",
// "never analysed"); only the measures whose name holds one of them run. Without them all run. Options
// (`--...`, which bench/run passes to every program) are no names.
int main(int argc, char** argv)
{
    bench::Gui gui(argc, argv);
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            only.emplace_back(argv[i]);
    auto wanted = [&](const std::string& name) {
        return only.empty() || std::any_of(only.begin(), only.end(), [&](const std::string& o) {
                   return name.find(o) != std::string::npos;
               });
    };
    const bool server = !bench::postgresServer().empty();
    bool ok = true;
    int taken = 0;
    for (const Shape& shape : kShapes) {
        std::unique_ptr<Engines> engines;
        for (const Measure& m : measures())
            if (wanted(m.procedure + ", " + describe(shape))) {
                ++taken;
                if (!engines)
                    engines = std::make_unique<Engines>(shape);
                ok &= measureProcedure(m, shape, *engines);
            }
    }
    {
        // Never analysed, read-only: 10,000, 100,000 and 1,000,000 register rows.
        const Shape small{"", kUsual.orders / 10, kUsual.rowsPerOrder, false, false};
        const Shape large{"", kUsual.orders * 10, kUsual.rowsPerOrder, false, false};
        data::Connection never, analysed, onSmall, onLarge;
        std::unique_ptr<bench::BareSqlite> plainSmall, plainUsual, plainLarge;
        for (const Measure& m : measures())
            if (wanted(m.procedure + ", SQLite never analysed")) {
                ++taken;
                if (!never.connected()) {
                    never.open(readOnly(sqliteFiles(kUsual).neverAnalysed));
                    analysed.open(readOnly(sqliteFiles(kUsual).analysed));
                    onSmall.open(readOnly(sqliteFiles(small).neverAnalysed));
                    onLarge.open(readOnly(sqliteFiles(large).neverAnalysed));
                    plainSmall = std::make_unique<bench::BareSqlite>(sqliteFiles(small).analysed);
                    plainUsual = std::make_unique<bench::BareSqlite>(sqliteFiles(kUsual).analysed);
                    plainLarge = std::make_unique<bench::BareSqlite>(sqliteFiles(large).analysed);
                }
                ok &= measureUnanalysed(m, never, analysed);
                ok &= measureGrowth(m, small, kUsual, onSmall, never, *plainSmall, *plainUsual);
                ok &= measureGrowth(m, kUsual, large, never, onLarge, *plainUsual, *plainLarge);
            }
    }

    if (wanted("code 43")) {
        ++taken;
        ok &= measureRegister(server);
    }
    if (taken == 0) {
        std::printf("receivables: no measure is named by the arguments, misses\n");
        ok = false;
    }
    if (server)
        dropPostgresDatabases();
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (entry.path().filename().string().rfind("millbench-money", 0) == 0
            && entry.path().filename().string().find("-" + std::to_string(::getpid())) != std::string::npos)
            std::filesystem::remove_all(entry.path());
    return ok ? 0 : 1;
}
