// A database that milldb init makes holds no catalogs: the mill loads them
// from CSV files with the standard tools, as README shows (the sqlite3 shell
// with the shipped extension, psql's \copy). With them loaded, the pickers
// list the rows and a receipt saves through the editor.
#include "receipt_fixture.h"

#include "tests/support/cli.h"

#include <fstream>

namespace {

using cli::quote;

// A CSV file: the header names the table's first columns in its order.
struct Csv {
    const char* table;
    const char* text;
};

const Csv kCatalogs[] = {
    {"KH_Zdy_Attachment",
     "ATID,Type,ZdyCode,ZdyName,zdyNameTj,zdyNameZ,DEFstr1,DEFstr2,DEFstr3,DEFstr4,DEFstr5\n"
     "G1,GYS,G001,华纺织造,,,0575-1,,,,坯布厂\n"
     "G2,GYS,G002,\"华美印染, 二厂\",,,,,,,加工厂\n"
     "K1,KHName,K001,东方服饰,,东方,,,,,王五\n"
     "C1,CP,P001,全棉府绸,,,40x40,棉,,,坯布\n"},
    {"JYOrder_Main",
     "MainId,OrderNo,ConNo,status,OrdDate,DlyDate,CustomerNo,CustomerNoName,Filler,FillTime,OrdPerson1,"
     "OrdDefStr1,OrdDefStr2,JGFactoryName,MPRTCode,MPRTCodeName,MPRTSpec,MPRTCF,MPRTMF,MPRTKZ\n"
     "M1,XS-2024-01,HT-1,1,2024-05-01 00:00:00,2024-06-01 00:00:00,K001,东方服饰,李四,2024-05-01 09:00:00,,,,,"
     "CP-1,全棉府绸,40x40,棉,150,120\n"},
    {"JYOrder_Sub",
     "SubId,MainId,OrderNo,PRTColor,PRTHX,SOrddefstr1\n"
     "L1,M1,XS-2024-01,红,H1,R1\n"
     "L2,M1,XS-2024-01,蓝,H2,B2\n"},
    {"JYOrderCon_Main",
     "MainId,ConNo,CustomerNoName,KhconNo\n"
     "CM1,HT-1,东方服饰,PO-1\n"},
};

class LoadedCatalogs : public ReceiptTest {
protected:
    LoadedCatalogs() { withSchema = false; }

    void SetUp() override
    {
        PickerTest::SetUp();   // an empty database, none of the receipt fixture's rows
        UserName = "张三";
        for (const Csv& csv : kCatalogs)
            std::ofstream(dir / (std::string(csv.table) + ".csv")) << csv.text;
    }
    void TearDown() override
    {
        if (!server_.empty()) {
            link->ADOLink.close();
            db.close();
            data::Connection admin;
            admin.open(testdb::server());
            admin.executeNative("drop database if exists " + server_ + " with (force)");
        }
        PickerTest::TearDown();
    }

    // milldb init on the database; the connections then work on it.
    void init(const std::string& cs)
    {
        const cli::Result made = cli::run(std::string(MILLDB_PATH) + " init " + quote(cs));
        ASSERT_EQ(made.code, 0) << made.out;
        link->ADOLink.close();
        link->ADOLink.open(cs);
        db.close();
        db.open(cs);
    }

    std::string csv(const Csv& c) const { return (dir / (std::string(c.table) + ".csv")).string(); }

    // A new database on the test server (MILL_TEST_PG); its connection string.
    std::string serverDatabase()
    {
        server_ = "mill_csv_" + std::to_string(::getpid());
        data::Connection admin;
        admin.open(testdb::server());
        admin.executeNative("drop database if exists " + server_ + " with (force)");
        admin.executeNative("create database " + server_);
        return testdb::onDatabase(server_);
    }

    // The clerk's receipt: the order line, the 加工厂 and the 存放工厂 from the
    // loaded catalogs, typed type and quantities; saved.
    void receiptThroughTheEditor()
    {
        TfrmDJBCKInPut editor(app);
        work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
            clerk::press(e, "TBAdd");
            chooseOrderLines({1});
            ASSERT_TRUE(pressButton(e, 0, "OrderNo"));
            chooseFromCatalog("G001");
            ASSERT_TRUE(pressButton(e, 0, "FactoryName"));
            chooseFromCatalog("G002");
            ASSERT_TRUE(pressButton(e, 0, "ToFactoryName"));
            ASSERT_TRUE(typeCell(e, 0, "CRType", QStringLiteral("加工完成")));
            ASSERT_TRUE(typeCell(e, 0, "PiQty", QStringLiteral("3")));
            ASSERT_TRUE(typeCell(e, 0, "Qty", QStringLiteral("120.5")));
            ASSERT_TRUE(typeCell(e, 0, "QtyUnit", QStringLiteral("M")));
            clerk::press(e, "TBSave");
            EXPECT_EQ(lastBox(), "提示|保存成功!");
        });
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR where ORDSubIdRK='L2' and FactoryName='华纺织造'"
                        " and ToFactoryName='华美印染, 二厂' and SPName='全棉府绸' and ORDMainIdRK='M1'"
                        " and CustomerNoName='东方服饰' and Qty=120.5"),
                  1);
    }

    std::string server_;   // the database made on the test server, if any
};

TEST_F(LoadedCatalogs, TheSqliteShellImportsThemAndAReceiptSaves)
{
    if (onPostgres())
        GTEST_SKIP() << "the embedded engine's shell";
    init(connectionString);
    for (const Csv& c : kCatalogs) {
        const cli::Result r = cli::run("sqlite3 -bail -cmd " + quote(std::string(".load ") + MILLSQLITE_PATH) + " "
                                       + quote(file) + " " + quote(".import --csv --skip 1 " + csv(c) + " " + c.table));
        ASSERT_EQ(r.code, 0) << c.table << ": " << r.out;
    }
    EXPECT_EQ(count("select count(*) from KH_Zdy_Attachment where Type='GYS'"), 2);
    receiptThroughTheEditor();
}

TEST_F(LoadedCatalogs, PsqlCopiesThemIntoTheServerAndAReceiptSaves)
{
    if (testdb::server().empty())
        GTEST_SKIP() << "no PostgreSQL server: set MILL_TEST_PG (scripts/postgres.sh starts one)";
    const std::string cs = serverDatabase();
    init(cs);
    const data::ConnectionInfo info = data::ConnectionInfo::parse(cs);
    const std::string host = info.get("Host").empty() ? info.get("Server") : info.get("Host");
    std::string psql = "psql -X -v ON_ERROR_STOP=1 -h " + quote(host) + " -p " + quote(info.get("Port")) + " -U "
        + quote(info.get("User ID")) + " -d " + quote(server_);
    if (!info.get("Password").empty())
        psql = "PGPASSWORD=" + quote(info.get("Password")) + " " + psql;
    for (const Csv& c : kCatalogs) {
        const std::string text = c.text;
        const std::string columns = text.substr(0, text.find('\n'));
        const cli::Result r = cli::run(psql + " -c " + quote("\\copy " + std::string(c.table) + "(" + columns
                                                             + ") from '" + csv(c) + "' csv header"));
        ASSERT_EQ(r.code, 0) << c.table << ": " << r.out;
    }
    EXPECT_EQ(count("select count(*) from KH_Zdy_Attachment where Type='GYS'"), 2);
    receiptThroughTheEditor();
}

}  // namespace
