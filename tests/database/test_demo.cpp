// The demo database: loaded into a new file, then checked with SQL against
// the rules the warehouse and receivables modules keep.
#include "fixture.h"

#include "database/warehouse_kinds.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

using data::Value;

namespace {

// Loads the demo data into a database created for one test, then questions it with plain SQL and,
// for the receivables windows, with the procedures those windows run. DemoDatabase puts the load
// on top of MillDatabase's setup, so a test body starts with committed rows and shares no database
// with other tests. The checks take two forms: queries that select the rows breaking a rule and
// must come back empty, and counts held against a minimum, a range or an exact figure. They need
// each other, because a rule over rows that do not exist passes without proving anything. The last
// test in the namespace loads a second database and compares the two table by table.
std::vector<std::vector<Value>> rowsOf(data::Connection& c, const std::string& sql)
{
    return database::selectNative(c, sql).rows;
}

// The whole load runs in one transaction, and commit is reached only when loadDemoData returns. If
// it throws, the exception passes through here with nothing committed, and the test that loads
// twice relies on that: its row count must be unchanged afterwards.
void loadDemo(data::Connection& c)
{
    data::Transaction t(c);
    database::loadDemoData(c);
    t.commit();
}

// The rows of a table as tab-separated text, in key order.
std::vector<std::string> dump(data::Connection& c, const std::string& table)
{
    // Sorting by the first column lets two loads be compared line by line; without it the result
    // would depend on the order in which the engine happens to return rows. The tab written after
    // each value keeps columns apart: the values 1 and 23 would otherwise give the same text as 12
    // and 3.
    std::vector<std::string> lines;
    for (const auto& r : rowsOf(c, "select * from " + table + " order by 1")) {
        std::string line;
        for (const Value& v : r)
            line += v.asString() + "\t";
        lines.push_back(line);
    }
    return lines;
}

// Leaves withSchema at its default of true, so the tables exist before the demo rows go in.
// TearDown is inherited: it closes db, drops the database and removes the directory with
// everything below it, including what a test adds there.
class DemoDatabase : public MillDatabase {
protected:
    void SetUp() override
    {
        MillDatabase::SetUp();
        // A skip in the base SetUp returns from that function only, not from this one. Without
        // this check the load would run on a connection that was never opened.
        if (IsSkipped())
            return;
        loadDemo(db);
    }
    std::vector<std::vector<Value>> rows(const std::string& sql) { return rowsOf(db, sql); }
    // Reads the first column of the first row, so it serves any query with a single integer as its
    // answer, such as max(CRID), and not just count(*). A query without rows makes at(0) throw,
    // which fails the test instead of reading past the end.
    std::int64_t count(const std::string& sql) { return rows(sql).at(0).at(0).asInteger(); }

    // Each query lists the rows that break a rule; none may come back.
    struct Rule {
        // The name states the rule as it should hold, and the query selects the opposite. Its
        // first column should identify the offending row, since that is the only column the
        // failure message prints.
        const char* name;
        const char* violations;
    };
    // Uses EXPECT, so one broken rule does not hide the ones after it in the list. The message
    // gives the full number of offending rows but only the first five keys. An empty result passes
    // even when the table has no rows of that sort, which is why the tests add minimum counts of
    // their own.
    void expectNoViolations(const std::vector<Rule>& rules)
    {
        for (const Rule& rule : rules) {
            const auto found = rows(rule.violations);
            std::string sample;
            for (size_t i = 0; i < found.size() && i < 5; ++i)
                sample += " " + found[i][0].asString();
            EXPECT_TRUE(found.empty()) << rule.name << ": " << found.size() << " rows, e.g." << sample;
        }
    }
};

// Both bounds are inclusive: 18 and 22 production orders pass, 17 and 23 fail. The ranges leave
// room for changes to the demo data while still catching a load that drops or multiplies a group
// of rows.
TEST_F(DemoDatabase, TablesHoldTheAmountsOfADemo)
{
    struct Range {
        const char* what;
        const char* sql;
        std::int64_t min, max;
    };
    // Several entries count parts of the same table: KH_Zdy_Attachment is split by Type, KH_ZDY by
    // 'Main' against the rest, and CK_SXPB_CR by CKName. The three warehouse entries are therefore
    // contained in the movement-line total and have to be changed together with it.
    const Range ranges[] = {
        {"suppliers", "select count(*) from KH_Zdy_Attachment where Type='GYS'", 8, 20},
        {"customers", "select count(*) from KH_Zdy_Attachment where Type='KHName'", 5, 20},
        {"products", "select count(*) from KH_Zdy_Attachment where Type='CP'", 8, 30},
        {"supplier master", "select count(*) from ZH_KH_Info", 5, 20},
        {"list headers", "select count(*) from KH_ZDY where Type='Main'", 20, 40},
        {"list items", "select count(*) from KH_ZDY where Type<>'Main'", 100, 400},
        {"production orders", "select count(*) from JYOrder_Main", 18, 22},
        {"order lines", "select count(*) from JYOrder_Sub", 36, 70},
        {"sales contracts", "select count(*) from JYOrderCon_Main", 15, 22},
        {"deliveries", "select count(*) from CK_BanCP_CR", 150, 900},
        {"movement lines", "select count(*) from CK_SXPB_CR", 200, 600},
        {"grey-cloth lines", "select count(*) from CK_SXPB_CR where CKName='坯布'", 60, 300},
        {"outsourced lines", "select count(*) from CK_SXPB_CR where CKName='外加工'", 30, 200},
        {"awaiting-inspection lines", "select count(*) from CK_SXPB_CR where CKName='待检布'", 30, 200},
        {"register rows", "select count(*) from YF_Money_CR", 20, 150},
        {"accounts", "select count(*) from YF_Money_KC", 5, 30},
        {"purchase contracts", "select count(*) from Contract_Main", 3, 10},
        {"inspection records", "select count(*) from WFB_MJJY", 3, 60},
    };
    for (const Range& r : ranges) {
        const std::int64_t n = count(r.sql);
        EXPECT_GE(n, r.min) << r.what;
        EXPECT_LE(n, r.max) << r.what;
    }
}

// A parcel is a receipt line plus the issues drawn from it, tied together by FZSPID. The receipt
// carries its own SPID there, so a sum over FZSPID includes the receipt itself. With CRQtyFlag as
// the sign, a receipt of 100 and issues of 30 and 20 give 100 - 30 - 20 = 50, which the receipt
// must hold in MXKCQty; PiQty and MXKCPiQty work the same way.
TEST_F(DemoDatabase, MovementLinesKeepTheParcelRules)
{
    // In SQL a comparison with null is neither true nor false, so the row would not be selected;
    // ifnull turns a null on one side only into a reported difference. The inner joins to the
    // parcel pass over issues whose parcel is missing, and the left join rule catches those. The
    // sums are rounded to 4 decimals, and 0.00005 is half of the last one, so floating-point noise
    // passes while a difference of 0.0001 is reported.
    expectNoViolations({
        {"a receipt is its own parcel",
         "select SPID from CK_SXPB_CR where CRFlag='入库' and (FZSPID<>SPID or CRQtyFlag<>1)"},
        {"an issue counts -1", "select SPID from CK_SXPB_CR where CRFlag='出库' and CRQtyFlag<>-1"},
        {"direction is 入库 or 出库", "select SPID from CK_SXPB_CR where CRFlag not in ('入库','出库')"},
        {"an issue draws on a receipt of its warehouse",
         "select A.SPID from CK_SXPB_CR A left join CK_SXPB_CR P on P.SPID=A.FZSPID and P.CRFlag='入库'"
         " and P.CKName=A.CKName where A.CRFlag='出库' and P.SPID is null"},
        {"an issue copies order, product and supplier from its parcel",
         "select A.SPID from CK_SXPB_CR A join CK_SXPB_CR P on P.SPID=A.FZSPID where A.CRFlag='出库'"
         " and (ifnull(A.ORDSubIdRK,'')<>ifnull(P.ORDSubIdRK,'') or ifnull(A.ORDMainIdRK,'')<>ifnull(P.ORDMainIdRK,'')"
         " or A.SPName<>P.SPName or A.QtyUnit<>P.QtyUnit or ifnull(A.FactoryName,'')<>ifnull(P.FactoryName,'')"
         " or ifnull(A.FromFactoryName,'')<>ifnull(P.ToFactoryName,''))"},
        {"an issue is not older than its parcel",
         "select A.SPID from CK_SXPB_CR A join CK_SXPB_CR P on P.SPID=A.FZSPID where A.CRTime<P.CRTime"},
        {"a parcel caches the sums of its lines",
         "select P.SPID from CK_SXPB_CR P where P.CRFlag='入库' and (P.MXKCQty is null or P.MXKCPiQty is null"
         " or abs(P.MXKCQty-(select round(sum(ifnull(X.Qty,0)*X.CRQtyFlag),4) from CK_SXPB_CR X"
         " where X.FZSPID=P.SPID))>0.00005"
         " or abs(P.MXKCPiQty-(select round(sum(ifnull(X.PiQty,0)*X.CRQtyFlag),4) from CK_SXPB_CR X"
         " where X.FZSPID=P.SPID))>0.00005)"},
        {"an issue keeps no balance",
         "select SPID from CK_SXPB_CR where CRFlag='出库' and (MXKCQty is not null or MXKCPiQty is not null)"},
        {"dates are days", "select SPID from CK_SXPB_CR where CRTime not like '____-__-__ 00:00:00'"},
        {"every line has date, type, quantities, unit and operator",
         "select SPID from CK_SXPB_CR where CRTime is null or CRType is null or PiQty is null or Qty is null"
         " or QtyUnit not in ('Kg','M','Y') or Filler is null"},
        {"grey-cloth lines have an ownership",
         "select SPID from CK_SXPB_CR where CKName='坯布' and SSType not in ('自己','客户')"},
        {"issues have a destination, processing issues an order to go to",
         "select SPID from CK_SXPB_CR where CRFlag='出库' and (ToFactoryName is null"
         " or ((CKName<>'坯布' or CRType='加工出库') and ifnull(CKOrderNo,'')=''))"},
        {"receipts of a production return name where the cloth came from",
         "select SPID from CK_SXPB_CR where CRType='生产退回' and ifnull(FromFactoryName,'')=''"},
        {"awaiting-inspection receipts belong to an order line",
         "select SPID from CK_SXPB_CR where CKName='待检布' and ORDSubIdRK is null"},
        {"order keys name an order line of that order",
         "select A.SPID from CK_SXPB_CR A left join JYOrder_Sub S on S.SubId=A.ORDSubIdRK and S.MainId=A.ORDMainIdRK"
         " where A.ORDSubIdRK is not null and S.SubId is null"
         " union all select A.SPID from CK_SXPB_CR A left join JYOrder_Sub S on S.SubId=A.ORDSubIdCK"
         " and S.MainId=A.ORDMainIdCK where A.ORDSubIdCK is not null and S.SubId is null"},
        {"order numbers match the order keys",
         "select A.SPID from CK_SXPB_CR A join JYOrder_Main M on M.MainId=A.ORDMainIdCK where A.CKOrderNo<>M.OrderNo"
         " union all select A.SPID from CK_SXPB_CR A join JYOrder_Main M on M.MainId=A.ORDMainIdRK"
         " where A.CRType<>'平移入库' and A.QCOrderNo<>M.OrderNo"},
        {"catalog products exist",
         "select A.SPID from CK_SXPB_CR A left join KH_Zdy_Attachment C on C.ATID=A.CPID and C.Type='CP'"
         " where A.CPID is not null and C.ATID is null"},
    });
}

// Every line carries a type of its warehouse and direction (a transfer
// receipt where the warehouse has them) and a number of that kind: its
// prefix, then the day and 3 digits. The prefixes tell the kinds of lines
// of a table apart.
TEST_F(DemoDatabase, TypesAndNumbersFollowTheWarehouse)
{
    using database::WarehouseKind;
    // Filled across all warehouses, so a prefix used by two warehouses is noticed just like one
    // used twice within a warehouse.
    std::map<std::string, std::string> prefixes;   // prefix -> the one kind of line it numbers
    for (const WarehouseKind* w : database::Warehouses()) {
        // The pointers refer to the number kinds inside the warehouse entry and are used only
        // within this pass of the loop. The transfer kind is optional and is added below only
        // where the warehouse has one.
        std::vector<std::pair<std::string, const database::NumberKind*>> kinds = {
            {std::string(w->name) + "入库", &w->receipt}, {std::string(w->name) + "出库", &w->issue}};
        if (w->transfer)
            kinds.push_back({std::string(w->name) + database::kTransferReceiptType, &*w->transfer});
        for (const auto& [kind, number] : kinds) {
            EXPECT_STREQ(number->table, "CK_SXPB_CR");
            // emplace leaves an existing entry alone and returns false in fresh. The first
            // transfer receipt kind claims its prefix and later ones are let through by their
            // name, but a plain receipt or issue that meets a taken prefix fails.
            const auto [at, fresh] = prefixes.emplace(number->prefix, kind);
            // Transfer receipts of every warehouse share theirs.
            EXPECT_TRUE(fresh || kind.ends_with(database::kTransferReceiptType)) << number->prefix << " " << kind;
        }
    }

    std::set<std::string> seen;
    for (const auto& r : rows("select SPID, CKName, CRFlag, CRType from CK_SXPB_CR")) {
        const std::string spid = r[0].asString(), flag = r[2].asString(), type = r[3].asString();
        const WarehouseKind* w = database::FindWarehouse(r[1].asString());
        // An ASSERT, because the lines below dereference w: an unknown warehouse name has to end
        // the test here.
        ASSERT_TRUE(w) << spid << " " << r[1].asString();
        const bool receipt = flag == database::kReceiptFlag;
        // Anything that is not a receipt is treated as an issue from here on, so a third value of
        // the flag must stop the test before it is checked against the issue types.
        ASSERT_TRUE(receipt || flag == database::kIssueFlag) << spid;
        const std::vector<const char*>& types = receipt ? w->receiptTypes : w->issueTypes;
        // True only where the warehouse has a transfer kind, which is what allows *w->transfer to
        // be dereferenced when the prefix is chosen below. A transfer receipt in a warehouse
        // without that kind falls back to the ordinary receipt types and the receipt prefix.
        const bool transfer = receipt && w->transfer && type == database::kTransferReceiptType;
        EXPECT_TRUE(transfer || std::find(types.begin(), types.end(), type) != types.end())
            << spid << " " << w->name << flag << " " << type;
        const std::string prefix = (transfer ? *w->transfer : receipt ? w->receipt : w->issue).prefix;
        // substr throws when its start lies beyond the end of the string. The min turns a SPID
        // shorter than the prefix into empty digits, so it is reported by the two checks below.
        // The required length of 9 is 6 digits for the day and 3 for the running number.
        const std::string digits = spid.substr(std::min(spid.size(), prefix.size()));
        EXPECT_EQ(spid.compare(0, prefix.size(), prefix), 0) << spid;
        EXPECT_TRUE(digits.size() == 9
                    && std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c); }))
            << spid;
        // The key joins warehouse, flag and type without separators, in the same order as the
        // entries of notShown: 待检布, 入库 and 期初入库 become 待检布入库期初入库. The three places that build or
        // list such keys must stay in step.
        seen.insert(std::string(w->name) + flag + type);
    }
    // The demo shows every receipt and issue type of every warehouse but these.
    const std::set<std::string> notShown = {"待检布入库期初入库", "待检布出库加工出库", "坯布入库加工入库"};
    // The flag is compared as a pointer here, not as text, which works because it is taken from
    // the same two constants. A new type added to a warehouse fails this check until the demo
    // shows it or it is listed in notShown; a listed type that does appear still passes.
    for (const WarehouseKind* w : database::Warehouses())
        for (const char* flag : {database::kReceiptFlag, database::kIssueFlag})
            for (const char* type : flag == database::kReceiptFlag ? w->receiptTypes : w->issueTypes) {
                const std::string kind = std::string(w->name) + flag + type;
                EXPECT_TRUE(notShown.count(kind) || seen.count(kind)) << kind;
            }
}

// The demo's parcels keep each warehouse's stock rule: only where a
// balance below 0 is stock does one fall below 0.
TEST_F(DemoDatabase, ParcelsKeepTheirWarehousesStockRule)
{
    for (const database::WarehouseKind* w : database::Warehouses()) {
        if (w->belowZeroIsStock)
            continue;
        // Looks at receipts only, since they alone hold a balance; the parcel rules above require
        // it to be present on a receipt and null on an issue.
        EXPECT_EQ(count(std::string("select count(*) from CK_SXPB_CR where CRFlag='入库' and CKName='") + w->name
                        + "' and MXKCQty<0"),
                  0)
            << w->name;
    }
}

TEST_F(DemoDatabase, ParcelsShowEveryStockState)
{
    // These minimums make sure the states exist at all; the consistency rules would also accept
    // data in which every parcel is untouched.
    EXPECT_GE(count("select count(*) from CK_SXPB_CR where CRFlag='入库' and MXKCQty=0"), 10) << "used up";
    // Together with the stock rule test this can hold only while 坯布 has belowZeroIsStock set.
    // Clearing that flag makes the other test fail on these very parcels.
    EXPECT_GE(count("select count(*) from CK_SXPB_CR where CRFlag='入库' and CKName='坯布' and MXKCQty<0"), 2)
        << "grey cloth issued beyond a corrected receipt";
    // For 坯布 a balance on either side of zero counts as stock, so its query asks for <>0, while
    // the other two warehouses ask for >0.
    for (const char* sql : {"select count(*) from CK_SXPB_CR where CRFlag='入库' and CKName='坯布' and MXKCQty<>0",
                            "select count(*) from CK_SXPB_CR where CRFlag='入库' and CKName='外加工' and MXKCQty>0",
                            "select count(*) from CK_SXPB_CR where CRFlag='入库' and CKName='待检布' and MXKCQty>0"})
        EXPECT_GE(count(sql), 3) << sql;
    // A receipt has its own SPID in FZSPID, so the subquery would find the receipt itself. The
    // condition CRQtyFlag=-1 narrows it to real issues, and the balance above zero excludes
    // parcels that are used up.
    EXPECT_GE(count("select count(*) from CK_SXPB_CR P where P.CRFlag='入库' and P.MXKCQty>0"
                    " and exists (select 1 from CK_SXPB_CR X where X.FZSPID=P.SPID and X.CRQtyFlag=-1)"),
              3)
        << "partly issued";
    // The receipt of a transfer is a parcel in its own right, so a later issue names that receipt
    // in FZSPID and not the parcel the cloth first came from.
    EXPECT_GE(count("select count(*) from CK_SXPB_CR R where R.CRType='平移入库'"
                    " and exists (select 1 from CK_SXPB_CR X where X.FZSPID=R.SPID and X.CRQtyFlag=-1)"),
              1)
        << "a transferred lot issued onwards";
}

TEST_F(DemoDatabase, TransferPairsPointAtEachOther)
{
    // Both lines of a transfer carry the issue's SPID in PYID: issue A has PYID A, and receipt B
    // has PYID A but FZSPID B, because it starts a new parcel. Counting the matching receipts and
    // asking for exactly 1 catches a missing one as well as a double. The order line moves from
    // ORDSubIdCK on the issue to ORDSubIdRK on the receipt and is compared without ifnull, so an
    // issue that names no order line finds no match and is reported.
    expectNoViolations({
        {"a transfer issue names itself",
         "select SPID from CK_SXPB_CR where CRType='平移出库' and ifnull(PYID,'')<>SPID"},
        {"a transfer issue has exactly one receipt of its own warehouse, quantities, date and destination",
         "select I.SPID from CK_SXPB_CR I where I.CRType='平移出库' and (select count(*) from CK_SXPB_CR R"
         " where R.PYID=I.SPID and R.CRType='平移入库' and R.CKName=I.CKName and R.Qty=I.Qty and R.PiQty=I.PiQty"
         " and R.CRTime=I.CRTime and R.ORDSubIdRK=I.ORDSubIdCK"
         " and ifnull(R.ToFactoryName,'')=ifnull(I.ToFactoryName,''))<>1"},
        {"a transfer receipt names its issue and is a parcel with a YR number",
         "select R.SPID from CK_SXPB_CR R left join CK_SXPB_CR I on I.SPID=R.PYID and I.CRType='平移出库'"
         " where R.CRType='平移入库' and (I.SPID is null or R.SPID not like 'YR%' or R.FZSPID<>R.SPID"
         " or R.ORDMainIdCK is not null or R.CPID is not null)"},
        {"only transfers carry PYID", "select SPID from CK_SXPB_CR where PYID is not null and CRType not like '平移%'"},
    });
    // Keeps the pair rules from passing on a load that has no transfers.
    EXPECT_GE(count("select count(*) from CK_SXPB_CR where CRType='平移出库' and CKName='坯布'"), 3);
    EXPECT_GE(count("select count(*) from CK_SXPB_CR where CRType='平移出库' and CKName='外加工'"), 1);
}

TEST_F(DemoDatabase, AutomaticReceivableLinesMatchTheirMovements)
{
    // The first three rules go from a movement line to its register rows and demand exactly one;
    // the last goes back, so a register row left without its line is found too. Sales and sale
    // returns carry no money yet, with the quantity positive for a sale and negative for a return.
    // A customer return is priced at once from the order line: 10 returned at price 5 and rate 7
    // give Qty -10, Money -50 and BBMoney -350. The counterparty is ToFactoryName on a sale,
    // FactoryName on a sale return and the order's customer on a customer return.
    expectNoViolations({
        {"a grey-cloth sale has its one register row on the customer's account",
         "select L.SPID from CK_SXPB_CR L where L.CRType='销售出库' and (select count(*) from YF_Money_CR R"
         " join YF_Money_KC K on K.CRID=R.CRID where R.MainId=L.SPID and R.YFTypeId=L.SPID and R.YFName='坯布销售'"
         " and R.CRType='应收款登记' and R.CRFlag='应收收' and R.QtyFlag=1 and R.YFType='自动生成' and R.YFID like 'CS%'"
         " and R.Qty=L.Qty and R.PS=L.PiQty and R.Money=0 and R.BBMoney=0 and R.Price=0 and R.HuiLv=1"
         " and R.BZType='RMB' and R.FactoryName=L.ToFactoryName and R.ComTaiTou=L.ToFactoryName"
         " and K.FactoryName=L.ToFactoryName and R.CRTime=L.CRTime and R.status='0' and R.subID='')<>1"},
        {"a sale return has its one negative row on the customer's account",
         "select L.SPID from CK_SXPB_CR L where L.CRType='销售退回' and (select count(*) from YF_Money_CR R"
         " join YF_Money_KC K on K.CRID=R.CRID where R.MainId=L.SPID and R.YFName='坯布销售退回'"
         " and R.Qty=-L.Qty and R.PS=-L.PiQty and R.Money=0 and K.FactoryName=L.FactoryName"
         " and R.FactoryName=L.FactoryName)<>1"},
        {"a customer return has its one row priced from the order line, without account",
         "select L.SPID from CK_SXPB_CR L join JYOrder_Sub S on S.SubId=L.ORDSubIdRK join JYOrder_Main M"
         " on M.MainId=S.MainId where L.CRType='客户退货' and (select count(*) from YF_Money_CR R"
         " where R.MainId=L.SPID and R.YFTypeId=L.SPID and R.YFName='客户退货' and R.CRID=0 and R.Qty=-L.Qty"
         " and R.PS=-L.PiQty and R.Price=S.PRTPrice and R.HuiLv=S.Huilv and R.BZType=S.PriceUnit"
         " and R.FactoryName=M.CustomerNoName and R.OrderNO=M.OrderNo and R.P_Color=L.SPColor"
         " and abs(R.Money-R.Price*R.Qty)<0.00005 and abs(R.BBMoney-R.Price*R.Qty*R.HuiLv)<0.00005)<>1"},
        {"every warehouse row belongs to a movement line of its kind",
         "select R.YFID from YF_Money_CR R where R.YFName in ('坯布销售','坯布销售退回','客户退货') and not exists"
         " (select 1 from CK_SXPB_CR L where L.SPID=R.MainId and L.CRType=case R.YFName when '坯布销售' then '销售出库'"
         " when '坯布销售退回' then '销售退回' else '客户退货' end)"},
    });
    // One minimum for each of the three kinds of automatic row, so that none of the rules above is
    // met by absence.
    EXPECT_GE(count("select count(*) from YF_Money_CR where YFName='坯布销售'"), 3);
    EXPECT_GE(count("select count(*) from YF_Money_CR where YFName='坯布销售退回'"), 1);
    EXPECT_GE(count("select count(*) from YF_Money_CR where YFName='客户退货'"), 1);
}

// QtyFlag is the sign of a row within its account: a receivable of 100 with 1 and a payment of 40
// with -1 leave KCMoney at 60. The invoiced sum KCKPMoney is taken without the sign. Customer
// returns have CRID 0 and so enter no account's balance.
TEST_F(DemoDatabase, AccountsHoldTheSumsOfTheirRows)
{
    // The sum over no rows is null, and ifnull makes it 0 so that an account without rows is still
    // compared. Invoice rows leave Money and BBMoney null; sum skips them, and the rule on amounts
    // does not select them. They are checked by KPMoney instead: rate 7, price 5 and quantity 10
    // need 350. A synchronised receivable covers only the deliveries of order lines at its own
    // price, its PS is the number of those delivery rows, and its date is the order's earliest
    // delivery of any type.
    expectNoViolations({
        {"balances are the sums of the rows",
         "select K.CRID from YF_Money_KC K where"
         " abs(K.KCMoney-ifnull((select sum(R.Money*R.QtyFlag) from YF_Money_CR R where R.CRID=K.CRID),0))>0.0005"
         " or abs(K.KCBBMoney-ifnull((select sum(R.BBMoney*R.QtyFlag) from YF_Money_CR R"
         " where R.CRID=K.CRID),0))>0.0005"
         " or abs(K.KCKPMoney-ifnull((select sum(R.KPMoney) from YF_Money_CR R where R.CRID=K.CRID),0))>0.0005"},
        {"a row names an existing account by its counterparty",
         "select R.YFID from YF_Money_CR R left join YF_Money_KC K on K.CRID=R.CRID where R.CRID<>0"
         " and (K.CRID is null or K.FactoryName<>R.FactoryName)"},
        {"only customer returns go without account",
         "select YFID from YF_Money_CR where ifnull(CRID,0)=0 and YFName<>'客户退货'"},
        {"an account has rows", "select CRID from YF_Money_KC K where not exists"
                                " (select 1 from YF_Money_CR R where R.CRID=K.CRID)"},
        {"the kind fixes side, sign and prefix",
         "select YFID from YF_Money_CR where not ("
         "(CRType='应收款登记' and CRFlag='应收收' and QtyFlag=1 and (YFID like 'YS%' or YFID like 'CS%'))"
         " or (CRType='收款登记' and CRFlag='应收收' and QtyFlag=-1 and YFID like 'FK%')"
         " or (CRType='应付款登记' and CRFlag='应付付' and QtyFlag=1 and YFID like 'YF%')"
         " or (CRType='付款登记' and CRFlag='应付付' and QtyFlag=-1 and YFID like 'FK%')"
         " or (CRType in ('应付款发票登记','应收款发票登记') and QtyFlag=1 and YFID like 'YF%'"
         " and CRFlag=case CRType when '应付款发票登记' then '应付付' else '应收收' end))"},
        {"invoices keep the invoiced amount only, at rate x price x quantity",
         "select YFID from YF_Money_CR where CRType like '%发票登记' and (Money is not null or BBMoney is not null"
         " or abs(KPMoney-HuiLv*Price*Qty)>0.00005)"},
        {"an order is invoiced at most its receivables",
         "select R.MainId from YF_Money_CR R where R.CRType in ('应收款登记','应收款发票登记') and ifnull(R.MainId,'')<>''"
         " group by R.MainId having sum(ifnull(R.KPMoney,0)) > 0 and sum(ifnull(R.KPMoney,0))"
         " > sum(case when R.CRType='应收款登记' then ifnull(R.BBMoney,0) else 0 end)+0.00005"},
        {"amounts follow price, quantity and rate",
         "select YFID from YF_Money_CR where Price<>0 and (abs(Money-Price*Qty)>0.00005"
         " or abs(BBMoney-Price*Qty*HuiLv)>0.00005)"},
        {"a synchronised receivable counts its order's good deliveries at its price",
         "select R.YFID from YF_Money_CR R where R.YFName='销售金额' and (R.YFType<>'自动生成' or R.YFTypeId<>R.MainId"
         " or abs(R.Qty-(select ifnull(sum(A.Qty),0) from CK_BanCP_CR A join JYOrder_Sub B on B.SubId=A.SubId"
         " where A.MainId=R.YFTypeId and A.CRType='正常出库' and A.CPType='正品' and B.PRTPrice=R.Price))>0.00005"
         " or R.PS<>(select count(*) from CK_BanCP_CR A join JYOrder_Sub B on B.SubId=A.SubId"
         " where A.MainId=R.YFTypeId and A.CRType='正常出库' and A.CPType='正品' and B.PRTPrice=R.Price)"
         " or R.CRTime<>(select min(A.CRTime) from CK_BanCP_CR A where A.MainId=R.MainId))"},
        {"hand rows name their list items",
         "select R.YFID from YF_Money_CR R where ifnull(R.YFType,'')='' and (not exists (select 1 from KH_ZDY Z"
         " where Z.ZDYNo=R.FactoryNo and Z.ZDYName=R.FactoryName and Z.Type in ('CustomerNoName','YFFactory'))"
         " or not exists (select 1 from KH_ZDY Z where Z.ZDYNo=R.YFCode and Z.ZDYName=R.YFName and Z.Type='YFName'))"},
    });
    // YF_Money_CRID holds the last account number given out. If it lagged behind the highest CRID,
    // the next account would get a number already in use.
    EXPECT_EQ(count("select CRID from YF_Money_CRID"), count("select max(CRID) from YF_Money_KC"));
    // As many accounts as the highest number means that distinct positive numbers run from 1
    // without a gap: with 7 accounts the highest must be 7.
    EXPECT_EQ(count("select count(*) from YF_Money_KC"), count("select max(CRID) from YF_Money_KC"));
    for (const char* kind : {"应收款登记", "收款登记", "应付款登记", "付款登记"})
        EXPECT_GE(count(std::string("select count(*) from YF_Money_CR where CRType='") + kind + "'"), 2) << kind;
    EXPECT_GT(count("select count(*) from YF_Money_KC where KCBBMoney<>0"), 3);
}

// Numbers the procedure hands out next never collide with demo rows.
TEST_F(DemoDatabase, NumberCountersAreAheadOfEveryNumber)
{
    struct Numbered {
        const char* table;
        const char* keys;
    };
    // The list headers of KH_ZDY are left out because their ZDYNo is the name of a list, such as
    // PBName, and not a number drawn from a counter.
    const Numbered numbered[] = {{"CK_SXPB_CR", "select SPID from CK_SXPB_CR"},
                                 {"YF_Money_CR", "select YFID from YF_Money_CR"},
                                 {"KH_ZDY", "select ZDYNo from KH_ZDY where Type<>'Main'"},
                                 {"Contract_Main", "select MainId from Contract_Main"},
                                 {"Contract_Sub", "select SubId from Contract_Sub"}};
    // Keyed by prefix and table together, since the same prefix may be counted separately for
    // different tables. The prefix stored here is the whole part before the running number,
    // including the day where a number has one.
    std::map<std::pair<std::string, std::string>, std::int64_t> last;
    for (const auto& r : rows("select Prefix, TableName, LastNo from SY_MaxBH"))
        last[{r[0].asString(), r[1].asString()}] = r[2].asInteger();
    for (const Numbered& n : numbered)
        for (const auto& r : rows(n.keys)) {
            const std::string key = r[0].asString();
            bool covered = false;
            for (const auto& [stem, no] : last) {
                const std::string& prefix = stem.first;
                // A key no longer than the prefix is passed over as well. That keeps rest from
                // being empty, which all_of would accept as digits and stoll would then throw on.
                if (stem.second != n.table || key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix))
                    continue;
                const std::string rest = key.substr(prefix.size());
                // The limit of 4 digits keeps a short prefix from claiming a longer number. For a
                // key AB240115003, a counter for AB would leave 240115003 and is ignored, while
                // one for AB240115 leaves 003 and covers the key when its last number is 3 or
                // more. It also keeps the value well within the range of stoll.
                if (rest.size() <= 4 && std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(c); }))
                    covered = covered || std::stoll(rest) <= no;
            }
            // Fails as well when no counter of the table fits the key at all, not only when the
            // counter is behind.
            EXPECT_TRUE(covered) << n.table << " " << key;
        }

    // The procedure is taken from the registry and called directly, so this part tests the
    // counters against the code that really draws the numbers.
    const data::Procedure* next = data::Registry::instance().procedure("Get_SY_MaxBH");
    ASSERT_NE(next, nullptr);
    data::Transaction t(db);
    // Holds copies of the receipt and issue kinds. Kinds with an empty prefix are left out, and so
    // are the transfer kinds. The fixed count of 5 below makes a change to the warehouse table
    // visible here instead of quietly testing fewer kinds.
    std::vector<database::NumberKind> lines;
    for (const database::WarehouseKind* w : database::Warehouses())
        for (const database::NumberKind& n : {w->receipt, w->issue})
            if (*n.prefix)
                lines.push_back(n);
    ASSERT_EQ(lines.size(), 5u);
    for (const database::NumberKind& n : lines) {
        data::ResultSink rs;
        (*next)(db, {Value(n.prefix), Value(n.table), Value(n.digits), Value(1)}, rs);
        const std::string no = rs.result.rows.at(0).at(0).asString();
        // Cutting the running digits off the end gives the prefix as the counter table stores it,
        // without this test having to build the day part itself.
        const std::string stem = no.substr(0, no.size() - std::size_t(n.digits));
        // The counter was set, so the number comes without skipping used ones.
        const std::int64_t counter = last[{stem, n.table}];
        EXPECT_EQ(std::stoll(no.substr(stem.size())), counter + 1) << no;
    }
}

TEST_F(DemoDatabase, OrdersContractsAndDeliveriesJoin)
{
    // The left joins put the full condition into ON, so a key that exists but belongs to another
    // order or contract is reported like one that does not exist. For a delivery this means that
    // SubId and MainId have to match the same order line. An order line may go without a sales
    // contract line, but one named in SOrddefstr10 must belong to the order's contract and agree
    // in currency unit and rate.
    expectNoViolations({
        {"an order line has its order",
         "select S.SubId from JYOrder_Sub S left join JYOrder_Main M on M.MainId=S.MainId"
         " where M.MainId is null or S.OrderNo<>M.OrderNo"},
        {"an order line names a line of its order's sales contract",
         "select S.SubId from JYOrder_Sub S join JYOrder_Main M on M.MainId=S.MainId where S.SOrddefstr10 is not null"
         " and not exists (select 1 from JYOrderCon_Sub X join JYOrderCon_Main C on C.MainId=X.MainId"
         " where X.SubId=S.SOrddefstr10 and C.ConNo=M.ConNo and X.PriceUnit=S.PriceUnit and X.Huilv=S.Huilv)"},
        {"a delivery names a line of its order",
         "select D.BCPID from CK_BanCP_CR D left join JYOrder_Sub S on S.SubId=D.SubId and S.MainId=D.MainId"
         " where S.SubId is null or D.Qty<=0"},
        {"contract lines and packing lists have their contract",
         "select S.SubId from Contract_Sub S left join Contract_Main M on M.MainId=S.MainId where M.MainId is null"
         " union all select D.COnSubId from JYOrder_Main_MD D left join Contract_Sub S on S.SubId=D.COnSubId"
         " and S.MainId=D.ConMainId where S.SubId is null"},
        {"contracts name a supplier of the master",
         "select M.MainId from Contract_Main M left join ZH_KH_Info Z on Z.ZKId=M.FactoryNo"
         " where Z.ZKId is null or Z.KHNameJC<>M.FactoryNoName"},
    });
    // The order-line picker lists open orders and the cloth awaiting inspection for them.
    EXPECT_GE(count("select count(*) from JYOrder_Sub A join JYOrder_Main B on B.MainId=A.MainId"
                    " where ifnull(B.status,'0')>'0'"),
              30);
    // A sum over no rows is null, so this counts the order lines for which at least one 待检布 line
    // with a PiQty matches on order, line, colour and SPHX.
    EXPECT_GE(count("select count(*) from JYOrder_Sub A where (select sum(PiQty) from CK_SXPB_CR x"
                    " where CKName='待检布' and x.ORDMainIdRK=A.MainId and x.ORDSubIdRK=A.SubId"
                    " and x.SPColor=A.PRTColor and x.SPHX=A.PRTHX) is not null"),
              10);
    // A null status counts as '0', the same reading the picker query uses to leave these two
    // orders out.
    EXPECT_EQ(count("select count(*) from JYOrder_Main where ifnull(status,'0')='0'"), 2);
    // These are the deliveries a synchronised receivable must not count. Without them, a sum that
    // forgot to filter on CRType or CPType would still come out right.
    EXPECT_GE(count("select count(*) from CK_BanCP_CR where CRType<>'正常出库' or CPType<>'正品'"), 5);
}

TEST_F(DemoDatabase, CustomListsAndCatalogsFeedTheWindows)
{
    // A list consists of one header, with the key in ZDYNo and Type 'Main', and of items that
    // carry the key in Type. Only items with valid 'Y' count, so a list whose items are all
    // switched off fails.
    for (const char* key : {"PBName", "WJGName", "KuWei", "PBCode", "PBspec", "PBKF", "PBMF", "PBKZ", "OrdDefStr2",
                            "JGGX", "ClothHT", "ConTypeOther", "GSTT", "JieSuanNote", "PRTZhiLiang", "QtyNote",
                            "PayMentZW", "JiaoHuoNote", "NoKangLiNote", "WeiYueNote", "ConMainNote", "YFName",
                            "BZType", "OrderUnit", "PayMent", "CustomerNoName", "YFFactory"}) {
        const std::string k = key;
        EXPECT_EQ(count("select count(*) from KH_ZDY where ZDYNo='" + k + "' and Type='Main'"), 1) << key;
        EXPECT_GE(count("select count(*) from KH_ZDY where Type='" + k + "' and valid='Y'"), 1) << key;
    }
    // The meaning of the name columns depends on the movement type: ToFactoryName is a customer on
    // 销售出库, FactoryName is a customer on 销售退回, and elsewhere both must be suppliers of type GYS. A
    // new type that involves customers has to be excluded from the supplier rule and added to the
    // customer rule. Grouping by ifnull(MainType,'') treats a null and an empty sub-list as the
    // same one.
    expectNoViolations({
        {"item names are unique within a list and sub-list",
         "select Type||'/'||ZDYName from KH_ZDY where Type<>'Main' group by Type, ifnull(MainType,''), ZDYName"
         " having count(*)>1"},
        {"grey-cloth names come from the list, with an English name",
         "select distinct A.SPName from CK_SXPB_CR A where A.CKName in ('坯布','外加工') and not exists"
         " (select 1 from KH_ZDY Z where Z.Type='PBName' and Z.ZDYName=A.SPName and ifnull(Z.Note,'')<>'')"},
        {"storage places come from the list",
         "select distinct KuWei from CK_SXPB_CR A where KuWei is not null and not exists"
         " (select 1 from KH_ZDY Z where Z.Type='KuWei' and Z.ZDYName=A.KuWei)"},
        {"suppliers and factories come from the catalog",
         "select A.SPID from CK_SXPB_CR A where (A.CRType<>'销售退回' and A.FactoryName is not null"
         " and not exists (select 1 from KH_Zdy_Attachment C where C.Type='GYS' and C.ZdyName=A.FactoryName"
         " and C.ZdyCode=A.FactoryNo)) or (A.ToFactoryName is not null and A.CRType<>'销售出库' and not exists"
         " (select 1 from KH_Zdy_Attachment C where C.Type='GYS' and C.ZdyName=A.ToFactoryName))"},
        {"customers of sales come from the catalog",
         "select A.SPID from CK_SXPB_CR A where (A.CRType='销售出库' and not exists (select 1 from KH_Zdy_Attachment C"
         " where C.Type='KHName' and C.ZdyName=A.ToFactoryName and C.ZdyCode=A.ToFactoryNo)) or (A.CRType='销售退回'"
         " and not exists (select 1 from KH_Zdy_Attachment C where C.Type='KHName' and C.ZdyName=A.FactoryName))"},
        {"orders name catalog customers and products",
         "select M.MainId from JYOrder_Main M where not exists (select 1 from KH_Zdy_Attachment C where C.Type='KHName'"
         " and C.ZdyName=M.CustomerNoName and C.ZdyCode=M.CustomerNo) or not exists (select 1 from KH_Zdy_Attachment C"
         " where C.Type='CP' and C.ZdyCode=M.MPRTCode and C.ZdyName=M.MPRTCodeName)"},
        {"finished products have an English name in the product files",
         "select distinct SPCode from CK_SXPB_CR A where CKName='待检布' and not exists"
         " (select 1 from CP_YDang P where P.CYNo=A.SPCode)"},
    });
    EXPECT_EQ(count("select count(*) from KH_Zdy_Attachment where Type='CP' and ifnull(khType,'')<>''"), 1);
}

// The receivables module's windows find rows of every kind in their opening
// ranges, through the procedures they run.
TEST_F(DemoDatabase, ReceivablesWindowsShowRows)
{
    // Asks for at least 3 rows of all six kinds, invoices included, which is stricter than the
    // minimum of 2 in the account test.
    for (const char* kind : {"应收款登记", "收款登记", "应付款登记", "付款登记", "应付款发票登记", "应收款发票登记"})
        EXPECT_GE(count(std::string("select count(*) from YF_Money_CR where CRType='") + kind + "'"), 3) << kind;
    EXPECT_GE(count("select count(*) from YF_Money_CR where CRType='应收款登记' and ifnull(YFType,'')=''"), 2);
    EXPECT_GE(count("select count(*) from YF_Money_CR where CRType='应付款发票登记' and ifnull(KPNO,'')<>''"), 2);
    EXPECT_GE(count("select count(distinct MainId) from YF_Money_CR where YFDefFlag1=1"), 2);
    EXPECT_GE(count("select count(*) from YF_Money_CR where PayMent='现金' and CRType='付款登记'"), 2);
    EXPECT_GE(count("select count(*) from KH_ZDY where Type='YFName' and MainType='收款'"), 2);
    EXPECT_GE(count("select count(*) from KH_ZDY where Type='YFName' and MainType='付款'"), 2);
    EXPECT_GE(count("select count(*) from KH_ZDY where Type='PayMent' and MainType='财务'"), 2);
    EXPECT_GE(count("select count(*) from JYOrderCon_Main where ifnull(Payment,'')<>''"), 5);

    const text::DateTime today = text::DateTime::today();
    auto since = [&](int days) { return Value(today.addDays(-days).toDateString()); };
    // Using the following day as the end of a range leaves today's rows inside it, even for a
    // procedure that treats the end as excluded.
    const Value tomorrow(today.addDays(1).toDateString());
    // Rows of `exec <statement>` and how many of them have a non-zero or non-empty column.
    auto run = [&](const std::string& statement, const data::Params& params) {
        data::Query q(&db);
        q.setSql("exec " + statement);
        for (const auto& [name, v] : params)
            q.setParam(name, v);
        q.open();
        return q.recordCount();
    };
    // Counts rows with something to show in the given column. A row count alone would say little,
    // because a procedure can return a row for an order or account whose amounts are all zero.
    auto withValue = [&](const std::string& statement, const data::Params& params, const char* column) {
        data::Query q(&db);
        q.setSql("exec " + statement);
        for (const auto& [name, v] : params)
            q.setParam(name, v);
        q.open();
        int n = 0;
        // The condition is a bool added to n as 0 or 1. Null, the text 0 and empty text do not
        // count.
        for (q.first(); !q.eof(); q.next())
            n += !q[column].isNull() && q[column].asString() != "0" && !q[column].asString().empty();
        return n;
    };
    // The three ranges start 7, 30 and 50 days back. Demo rows moved further into the past can
    // empty one of these results while the plain counts above still pass.
    const data::Params week = {{"b", since(7)}, {"e", tomorrow}};
    const data::Params month = {{"b", since(30)}, {"e", tomorrow}};
    const data::Params fifty = {{"b", since(50)}, {"e", tomorrow}};
    EXPECT_GE(run("P_View_Order :b,:e,''", week), 2);
    for (const char* column : {"FHQty", "YSK", "SK", "YFK", "FK", "DPQty", "MLR"})
        EXPECT_GE(withValue("P_View_Cost :b,:e,''", month, column), 1) << column;
    for (const char* column : {"YFMoney", "FKMoney", "FKMoneyXJ", "BQMoney"})
        EXPECT_GE(withValue("P_YFFK_List :b,:e", week, column), 1) << column;
    for (const char* column : {"YFMoney", "FKMoney", "BQMoney", "BQMoneyYB"})
        EXPECT_GE(withValue("P_YSSK_List :b,:e", week, column), 1) << column;
    EXPECT_GE(withValue("P_YFFK_List :b,:e", {{"b", since(60)}, {"e", tomorrow}}, "BQKP"), 2);
    EXPECT_GE(withValue("P_YSSK_List :b,:e", {{"b", since(60)}, {"e", tomorrow}}, "BQKP"), 2);
    EXPECT_GE(withValue("P_View_YFK :b,:e,1,''", fifty, "OrderNo"), 3);
    EXPECT_GE(withValue("P_View_YFK :b,:e,1,''", fifty, "PBName"), 1);
    EXPECT_GE(withValue("P_OrderNo_YSK :b,:e,1,''", fifty, "SKBBMoney"), 2);
    EXPECT_GE(withValue("P_OrderNo_YSK :b,:e,1,''", fifty, "KPMoney"), 2);
    EXPECT_GE(withValue("P_OrderNo_YSK :b,:e,1,''", fifty, "FKFS"), 2);
    // The same procedure as in the lines above, called with the two dates only, so its form
    // without the last two arguments is covered too.
    EXPECT_GE(withValue("P_OrderNo_YSK :b,:e", fifty, "SKBBMoney"), 2);
    EXPECT_GE(run("P_OrderNo_YSKDL :b,:e", fifty), 2);
    EXPECT_GE(run("P_OrderNo_YSK_View :b,:e,''", fifty), 3);
    // Takes the operator of the newest order, so the filter below names someone who is sure to
    // have at least one. at(0) throws if there are no orders.
    const std::string salesman = rows("select Filler from JYOrder_Main order by OrdDate desc").at(0).at(0).asString();
    // The third argument is a piece of SQL condition that starts with its own " and". The dates
    // from 2000 to 2050 take in all demo orders, so only the operator filter limits the result.
    EXPECT_GE(run("P_OrderNo_YSK_View :b,:e,:w",
                  {{"b", Value("2000-01-01")}, {"e", Value("2050-10-10")},
                   {"w", Value(" and A.Filler='" + salesman + "'")}}),
              1);
}

// The lists open on recent days: each shows rows without changing its dates.
TEST_F(DemoDatabase, RecentDaysShowRows)
{
    // The dates are compared as text. A stored 2024-05-03 00:00:00 is longer than 2024-05-03 and
    // otherwise equal, so it sorts after it and >= includes the day itself.
    const std::string today = text::DateTime::today().toDateString();
    const std::string since30 = text::DateTime::today().addDays(-30).toDateString();
    for (const char* warehouse : {"坯布", "外加工", "待检布"}) {
        EXPECT_GE(count("select count(*) from CK_SXPB_CR where CRFlag='入库' and CKName='" + std::string(warehouse)
                        + "' and CRTime>='" + today + "'"),
                  1)
            << warehouse << " receipts today";
        EXPECT_GE(count("select count(*) from CK_SXPB_CR where CRFlag='出库' and CKName='" + std::string(warehouse)
                        + "' and CRTime>='" + since30 + "'"),
                  5)
            << warehouse << " issues of the last 30 days";
    }
    EXPECT_GE(count("select count(*) from JYOrder_Main where OrdDate>='"
                    + text::DateTime::today().addDays(-7).toDateString() + "'"),
              2);
    EXPECT_GE(count("select count(*) from Contract_Main where FillTime>='" + since30 + "'"), 3);
    // With the check after it, this holds all movement lines between 60 days ago and today. Dates
    // fixed in the demo data would leave that span as time passes, so they have to be set relative
    // to the day of the load.
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where CRTime>'" + today + " 23:59:59'"), 0);
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where CRTime<'"
                    + text::DateTime::today().addDays(-60).toDateString() + "'"),
              0);
}

TEST_F(DemoDatabase, IsTheSameOnEveryLoadAndNeedsAnEmptyDatabase)
{
    // Lies below the test's own directory, so TearDown removes its files. The database itself
    // still has to be dropped by hand further down, because TearDown drops only the one in
    // connectionString.
    std::filesystem::create_directories(dir / "again");
    const std::string cs = testdb::create(dir / "again", true);
    data::Connection again;
    again.open(cs);
    loadDemo(again);
    for (const std::string& table : db.tableNames()) {
        const std::vector<std::string> a = dump(db, table), b = dump(again, table);
        // An ASSERT, because the mismatch call below is given no end for b and reads as many
        // elements from it as a has.
        ASSERT_EQ(a.size(), b.size()) << table;
        const auto differs = std::mismatch(a.begin(), a.end(), b.begin());
        // The text after the condition is evaluated only on failure. That matters here: when the
        // dumps are equal both iterators stand at the end and must not be dereferenced.
        EXPECT_TRUE(differs.first == a.end()) << table << ":\n" << *differs.first << "\n" << *differs.second;
    }
    again.close();
    testdb::drop(cs);

    // Counted before the second load, so the check after the throw shows that the refused load
    // left no movement lines behind.
    const std::int64_t lines = count("select count(*) from CK_SXPB_CR");
    EXPECT_THROW(loadDemo(db), data::Error);
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), lines);
}

}  // namespace

// The operator of the run command (张三, scripts/run.sh) finds orders of his
// own in the receivable query (code 103) as it opens: the last 50 days.
TEST_F(DemoDatabase, TheRunCommandsOperatorHasOrdersOfHisOwn)
{
    const text::DateTime today = text::DateTime::today();
    data::Query q(&db);
    q.setSql("exec P_OrderNo_YSK_View :b,:e,:w");
    // Sets the range the window opens with, so the check fails when the operator's orders exist
    // but are too old to be seen there.
    q.setParam("b", Value(today.addDays(-50).toDateString()));
    q.setParam("e", Value(today.addDays(1).toDateString()));
    q.setParam("w", Value(" and A.Filler='张三'"));
    q.open();
    EXPECT_GE(q.recordCount(), 2);
    // Counts the operator's orders without regard to date. If this passes and the check above
    // fails, the orders are there but the range or the procedure leaves them out.
    EXPECT_GE(count("select count(*) from JYOrder_Main where Filler='张三'"), 3);
}
