// The stock lists in-process: the module's data module on a fixture database
// and the windows driven by their controls.
#include "module_fixture.h"

#include "U_DJBCKKCHZList.h"
#include "U_DJBCKKCList.h"
#include "U_PBCKKCList.h"
#include "U_WJGCKKCHZList.h"
#include "U_WJGCKKCList.h"

#include "database/schema.h"
#include "database/warehouse_kinds.h"
#include "tests/support/captions.h"
#include "tests/support/grid_pixels.h"
#include "tests/support/pixels.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <tuple>

namespace fs = std::filesystem;

namespace {

class StockLists : public ModuleDatabase {
protected:
    // A new list window of the code, shown as a window of its own.
    TStockList* open(int code)
    {
        TStockList* form = nullptr;
        QWidget* owner = mainForm.get();
        switch (code) {
        case 3: form = new TfrmPBCKKCList(app, owner); break;
        case 7: form = new TfrmWJGCKKCList(app, owner); break;
        case 10: form = new TfrmDJBCKKCList(app, owner); break;
        case 11: form = new TfrmDJBCKKCHZList(app, owner); break;
        case 71: form = new TfrmWJGCKKCHZList(app, owner); break;
        default: ADD_FAILURE() << "no list of code " << code; return nullptr;
        }
        form->show();
        return form;
    }
    TStockList* refreshed(int code)
    {
        TStockList* form = open(code);
        form->TBRafresh->click();
        return form;
    }
    std::multiset<std::string> listed(int code)
    {
        TStockList* form = refreshed(code);
        auto rows = column(form->CDS_Main, "SPID");
        form->close();
        return rows;
    }
    template <class W>
    W* control(TStockList* form, const char* name)
    {
        W* w = form->Panel1->findChild<W*>(QString::fromUtf8(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    void setFilterText(TStockList* form, const char* name, const QString& value)
    {
        QWidget* w = form->Panel1->findChild<QWidget*>(QString::fromUtf8(name));
        ASSERT_TRUE(w) << name;
        if (auto* combo = qobject_cast<ui::ComboBox*>(w))
            combo->setText(value);
        else
            qobject_cast<ui::Edit*>(w)->setText(value);
    }
    double footer(TStockList* form, const char* field)
    {
        return form->Tv1->footerValue(form->Tv1->columnByField(QString::fromUtf8(field))).asFloat();
    }
};

const std::set<int> kParcelCodes = {3, 7, 71, 10};

}  // namespace

// What counts as stock in each warehouse.
TEST_F(StockLists, EachParcelListKeepsItsWarehousesStockRule)
{
    struct Case {
        const char* spid;
        data::Value warehouse;
        double balance;
        std::set<int> listedIn;
        Columns extra = {};
    };
    const Case cases[] = {
        {"P-BELOW", "坯布", -20, {3}},
        {"P-ZERO", "坯布", 0, {}},
        {"P-OPEN", "坯布", 35.5, {3}},
        {"P-ISSUE", "坯布", 12, {}, {{"CRFlag", "出库"}, {"CRQtyFlag", -1}}},
        {"P-BLANK", "坯布 ", 3, {3}},  // trailing blanks compare as on the server
        {"W-BELOW", "外加工", -5, {}},
        {"W-ZERO", "外加工", 0, {}},
        {"W-OPEN", "外加工", 12, {7, 71}},
        {"D-BELOW", "待检布", -0.0001, {}},
        {"D-ZERO", "待检布", 0, {}},
        {"D-TINY", "待检布", 0.0001, {10}},
        {"N-NONE", data::Value(), 8, {}},
        {"N-NULL", "待检布", 0, {}, {{"MXKCQty", data::Value()}}},
    };
    for (const Case& c : cases)
        receipt(c.spid, "", c.balance, 1, [&] {
            Columns cols = c.extra;
            cols.emplace_back("CKName", c.warehouse);
            return cols;
        }());

    for (int code : kParcelCodes) {
        std::multiset<std::string> expected;
        for (const Case& c : cases)
            if (c.listedIn.count(code))
                expected.insert(c.spid);
        EXPECT_EQ(listed(code), expected) << "code " << code;
    }
}

// Order number, order-line colour and the English name of a custom list
// item that is repeated: the first by number, the list never fails.
TEST_F(StockLists, ParcelsShowTheirOrderLineAndEnglishName)
{
    insert("JYOrder_Main", {{"MainId", "M1"}, {"OrderNo", "JY-001"}});
    insert("JYOrder_Sub", {{"SubId", "S1"}, {"MainId", "M1"}, {"OrderNo", "JY-001"}, {"SOrddefstr1", "C12"},
                           {"PRTColor", "藏青"}, {"PRTHX", "H-7"}});
    insert("KH_ZDY", {{"ZDYNo", "SY002"}, {"ZDYName", "涤棉"}, {"Type", "PBName"}, {"Note", "Second"}});
    insert("KH_ZDY", {{"ZDYNo", "SY001"}, {"ZDYName", "涤棉"}, {"Type", "PBName"}, {"Note", "Polyester Cotton"}});
    insert("KH_ZDY", {{"ZDYNo", "SY000"}, {"ZDYName", "涤棉"}, {"Type", "KuWei"}, {"Note", "other list"}});
    const Columns ordered = {{"SPName", "涤棉"}, {"ORDMainIdRK", "M1"}, {"ORDSubIdRK", "S1"}};
    receipt("P1", "坯布", 10, 1, ordered);
    receipt("W1", "外加工", 10, 1, ordered);
    receipt("D1", "待检布", 10, 1, ordered);
    receipt("D2", "待检布", 10, 1, {{"SPName", "涤棉"}});  // no order

    struct Expect {
        int code;
        const char* spid;
        std::map<std::string, std::string> values;  // "-": the list has no such field
    };
    const Expect expects[] = {
        {3, "P1", {{"OrderNo", "JY-001"}, {"SPEName", "Polyester Cotton"}, {"PRTColor", "-"}}},
        {7, "W1", {{"OrderNo", "JY-001"}, {"SPEName", "Polyester Cotton"}, {"SOrddefstr1", "C12"},
                   {"PRTColor", "藏青"}, {"PRTHX", "H-7"}}},
        {10, "D1", {{"OrderNo", "JY-001"}, {"SPEName", "-"}, {"SOrddefstr1", "C12"}, {"PRTHX", "H-7"}}},
        {10, "D2", {{"OrderNo", ""}, {"PRTColor", ""}}},
    };
    for (const Expect& e : expects) {
        TStockList* form = refreshed(e.code);
        data::DataSet& cds = form->CDS_Main;
        ASSERT_TRUE(cds.locate("SPID", e.spid)) << e.spid;
        SCOPED_TRACE(e.code);
        expectValues(cds, e.values);
        form->close();
    }
}

// Each list shows what its row says: the columns of its row in order, with
// their captions and visibility, sums under the stock, the filter controls
// of its row, and a pick list of the types its warehouse's row offers, every
// one a type its warehouse's receipt lines carry (or the receipt its
// transfers write); the columns whose caption is the warehouse's carry its
// own.
TEST_F(StockLists, EachListShowsWhatItsRowSays)
{
    for (int code : {3, 7, 71, 10, 11}) {
        SCOPED_TRACE(code);
        TStockList* form = open(code);
        const stock::ListKind& def = form->definition();
        const std::vector<stock::ColumnDef> columns = stock::columns(def);
        ASSERT_EQ(form->Tv1->columnCount(), int(columns.size()));
        for (size_t i = 0; i < columns.size(); ++i) {
            grid::Column* shown = form->Tv1->column(int(i));
            EXPECT_EQ(shown->fieldName(), QString::fromUtf8(columns[i].field));
            EXPECT_EQ(shown->caption(), QString::fromUtf8(columns[i].caption));
            EXPECT_EQ(shown->isVisible(), columns[i].visible) << columns[i].field;
        }
        EXPECT_EQ(form->Tv1->columnByField(QStringLiteral("MXKCQty"))->footerKind(), grid::SummaryKind::Sum);
        EXPECT_EQ(form->Tv1->columnByField(QStringLiteral("MXKCPiQty"))->footerKind(), grid::SummaryKind::Sum);

        QStringList filterNames;
        for (const stock::FilterControl& f : stock::filters(def))
            filterNames << QString::fromUtf8(f.name);
        EXPECT_EQ(filterControls(form->Panel1), filterNames);

        if (!def.summary) {
            expectWarehouseCaptions(*form->Tv1, def.store,
                                    {{"FactoryName", &FieldCaptions::supplier}, {"SPCF", &FieldCaptions::composition}});
            const StoreInfo& store = Info(def.store);
            auto* types = control<ui::ComboBox>(form, "CRType");
            ASSERT_TRUE(types);
            EXPECT_EQ(types->comboStyle(), ui::ComboBox::Style::DropDownList);
            ASSERT_GT(types->count(), 1);
            EXPECT_EQ(types->itemText(0), QString());
            QStringList items, offered;
            for (int i = 1; i < types->count(); ++i) {
                items << types->itemText(i);
                const std::string type = types->itemText(i).toStdString();
                const std::vector<const char*>& carried = store.receiptTypes.values;
                const bool isCarried = std::find(carried.begin(), carried.end(), type) != carried.end();
                EXPECT_TRUE(isCarried || (store.transfer && type == database::kTransferReceiptType)) << type;
            }
            for (const char* type : store.receiptTypes.offered(TypeList::Stock))
                offered << QString::fromUtf8(type);
            EXPECT_EQ(items, offered);
        }
        form->close();
    }

    // Decisions worth pinning: the stock lists say 花号花型 where the
    // movement lists say 花型花号, the outsourced lists hide 来自工厂, and the
    // summary names the product in both languages.
    std::map<int, TStockList*> forms;
    for (int code : {7, 10, 11})
        forms[code] = open(code);
    expectColumns(forms, {{10, "PRTHX", "花号花型"}, {7, "FromFactoryName", "来自工厂", false},
                          {11, "SPName", "中文品名"}, {11, "CYEName", "英文品名"}, {11, "SPID", nullptr}});
}

// Stock summed per order, customer, product, factory and unit.
TEST_F(StockLists, SummaryGroupsAndSumsTheAwaitingInspectionStock)
{
    insert("JYOrder_Main", {{"MainId", "M1"}, {"OrderNo", "JY-001"}});
    insert("CP_YDang", {{"CYNo", "CP-01"}, {"CYEName", "Polyester Cotton"}});
    const Columns base = {{"ORDMainIdRK", "M1"}, {"CustomerNoName", "甲公司"}, {"SPCode", "CP-01"},
                          {"SPName", "涤棉"}, {"FactoryName", "一厂"}, {"QtyUnit", "M"}};
    auto with = [&](const Columns& changes) { return withColumns(base, changes); };
    receipt("D1", "待检布", 10.1, 2, with({{"ORDSubIdRK", "S1"}}));
    receipt("D2", "待检布", 20.2, 3, with({{"ORDSubIdRK", "S2"}}));  // another line of the same order
    receipt("D3", "待检布", 5, 1, with({{"FactoryName", "二厂"}}));
    receipt("D4", "待检布", 7, 1, with({{"QtyUnit", "Kg"}}));
    receipt("D5", "待检布", 4, 1, {{"SPCode", "CP-99"}, {"SPName", "涤棉"}, {"FactoryName", "一厂"}});
    receipt("D6", "待检布", 0, 0, base);        // used up
    receipt("W1", "外加工", 50, 5, base);        // another warehouse
    receipt("D7", "待检布", -3, -1, base);       // below 0: no stock

    TStockList* form = refreshed(11);
    data::DataSet& cds = form->CDS_Main;
    using Key = std::tuple<std::string, std::string, std::string, std::string>;  // order, code, factory, unit
    std::map<Key, std::tuple<double, double, std::string>> rows;            // pieces, quantity, English name
    for (cds.first(); !cds.eof(); cds.next())
        rows[{cds.value("OrderNo").asString(), cds.value("SPCode").asString(), cds.value("FactoryName").asString(),
              cds.value("QtyUnit").asString()}] = {cds.value("MXKCPiQty").asFloat(), cds.value("MXKCQty").asFloat(),
                                                   cds.value("CYEName").asString()};
    const std::map<Key, std::tuple<double, double, std::string>> expected = {
        {{"JY-001", "CP-01", "一厂", "M"}, {5, 30.3, "Polyester Cotton"}},
        {{"JY-001", "CP-01", "二厂", "M"}, {1, 5, "Polyester Cotton"}},
        {{"JY-001", "CP-01", "一厂", "Kg"}, {1, 7, "Polyester Cotton"}},
        {{"", "CP-99", "一厂", "M"}, {1, 4, ""}},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(cds.recordCount(), 4);
    EXPECT_DOUBLE_EQ(footer(form, "MXKCQty"), 46.3);
    EXPECT_DOUBLE_EQ(footer(form, "MXKCPiQty"), 8);
}

// The summary's edges: an order or a catalog row that is missing leaves its
// column blank and keeps the group; codes and order ids that differ only in
// letter case or trailing blanks are one group; blank amounts add nothing,
// and a group of blank pieces shows none.
TEST_F(StockLists, SummaryKeepsGroupsWithoutOrderOrCatalogRowAndSkipsBlankAmounts)
{
    insert("JYOrder_Main", {{"MainId", "M1"}, {"OrderNo", "JY-001"}});
    insert("CP_YDang", {{"CYNo", "CP-01"}, {"CYEName", "Polyester Cotton"}});
    insert("CP_YDang", {{"CYNo", "CP-02"}, {"CYEName", data::Value()}});
    const Columns base = {{"ORDMainIdRK", "M1"}, {"SPCode", "CP-01"}, {"SPName", "涤棉"}, {"FactoryName", "一厂"}};
    auto with = [&](const Columns& changes) { return withColumns(base, changes); };
    receipt("D1", "待检布", 10, 2, base);
    receipt("D2", "待检布", 5, 0, with({{"SPCode", "cp-01 "}, {"MXKCPiQty", data::Value()}}));
    receipt("D3", "待检布", 7, 1, with({{"ORDMainIdRK", "m1"}}));
    receipt("D4", "待检布", 4, 1, with({{"ORDMainIdRK", "M404"}, {"SPCode", "CP-02"}}));
    receipt("D5", "待检布", 3, 0,
            with({{"ORDMainIdRK", data::Value()}, {"SPCode", "CP-77"}, {"FactoryName", "二厂"},
                  {"MXKCPiQty", data::Value()}}));

    TStockList* form = refreshed(11);
    data::DataSet& cds = form->CDS_Main;
    using Key = std::tuple<std::string, std::string, std::string>;      // order, code, factory
    using Row = std::tuple<std::string, double, std::string>;           // pieces, quantity, English name
    std::map<Key, Row> rows;
    for (cds.first(); !cds.eof(); cds.next()) {
        std::string code = cds.trimmedText("SPCode");
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
        const data::Value pieces = cds.value("MXKCPiQty");
        rows[{cds.value("OrderNo").asString(), code, cds.value("FactoryName").asString()}] = {
            pieces.isNull() ? "null" : pieces.asString(), cds.value("MXKCQty").asFloat(),
            cds.value("CYEName").asString()};
    }
    const std::map<Key, Row> expected = {
        {{"JY-001", "CP-01", "一厂"}, {"3", 22, "Polyester Cotton"}},
        {{"", "CP-02", "一厂"}, {"1", 4, ""}},
        {{"", "CP-77", "二厂"}, {"null", 3, ""}},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(cds.recordCount(), 3);
}

// 过滤 narrows the rows of the last query in memory; before the first 刷新
// it does nothing.
TEST_F(StockLists, FilterWorksOnTheLastQueryWithoutSql)
{
    receipt("PA1", "坯布", 10, 1, {{"SPName", "白坯"}});
    receipt("PB2", "坯布", 20, 2, {{"SPName", "色布"}});
    receipt("PC3", "坯布", 30, 3, {{"SPName", "白坯布"}});
    TStockList* form = open(3);

    // No connection: any statement would fail with a message.
    DataLink_Corvessa->ADOLink.close();
    setFilterText(form, "SPName", QStringLiteral("白"));
    form->TBFind->click();
    EXPECT_TRUE(app.prompts().empty());
    EXPECT_FALSE(form->ADOQueryMain.isActive());
    EXPECT_TRUE(form->CDS_Main.isEmpty());

    DataLink_Corvessa->ADOLink.open(connectionString);
    form->TBRafresh->click();  // the text typed before has not filtered anything
    EXPECT_EQ(column(form->CDS_Main, "SPID"), (std::multiset<std::string>{"PA1", "PB2", "PC3"}));
    form->TBFind->click();
    EXPECT_EQ(column(form->CDS_Main, "SPID"), (std::multiset<std::string>{"PA1", "PC3"}));
    receipt("PD4", "坯布", 40, 4, {{"SPName", "白坯"}});

    DataLink_Corvessa->ADOLink.close();
    setFilterText(form, "SPName", QString());
    EXPECT_EQ(column(form->CDS_Main, "SPID"), (std::multiset<std::string>{"PA1", "PB2", "PC3"}));
    EXPECT_DOUBLE_EQ(footer(form, "MXKCQty"), 60);
    setFilterText(form, "SPName", QStringLiteral("布"));
    EXPECT_EQ(column(form->CDS_Main, "SPID"), (std::multiset<std::string>{"PB2", "PC3"}));
    EXPECT_DOUBLE_EQ(footer(form, "MXKCQty"), 50);
    EXPECT_TRUE(app.prompts().empty());

    // 刷新 reads the new parcel and keeps the panel's filter.
    DataLink_Corvessa->ADOLink.open(connectionString);
    setFilterText(form, "SPName", QStringLiteral("白"));
    form->TBRafresh->click();
    EXPECT_EQ(column(form->CDS_Main, "SPID"), (std::multiset<std::string>{"PA1", "PC3", "PD4"}));
}

// Every filter control filters as its text changes, except 编号 of the
// grey-cloth list and 客户 of the awaiting-inspection lists.
TEST_F(StockLists, FilterControlsActAtOnceExceptTheNamedOnes)
{
    const char* warehouses[] = {"坯布", "外加工", "待检布"};
    const char* typesA[] = {"采购入库", "加工完成", "加工完成"};
    const char* typesB[] = {"加工入库", "生产退回", "回修完成"};
    for (int w = 0; w < 3; ++w) {
        const std::string n = std::to_string(w);
        receipt("PA" + n, warehouses[w], 10, 1,
                {{"SPName", "白坯"}, {"SPCode", "C-1"}, {"CRType", typesA[w]}, {"SSType", "自己"},
                 {"CustomerNoName", "甲公司"}, {"KuWei", "A-01"}, {"FactoryName", "一厂"}});
        receipt("PB" + n, warehouses[w], 20, 2,
                {{"SPName", "色布"}, {"SPCode", "C-2"}, {"CRType", typesB[w]}, {"SSType", "客户"},
                 {"CustomerNoName", "乙公司"}, {"KuWei", "B-02"}, {"FactoryName", "二厂"}});
    }
    struct Case {
        int code;
        const char* control;
        const char* value;  // matches the B parcel only
        bool immediate;
    };
    const Case cases[] = {
        {3, "SPID", "B", true},          {3, "SPName", "色", true},     {3, "SPCode", "C-2", false},
        {3, "CRType", "加工入库", true}, {3, "SSType", "客户", true},   {3, "FactoryName", "二厂", true},
        {7, "SPID", "B", true},          {71, "CRType", "生产退回", true}, {10, "KuWei", "B", true},
        {10, "CustomerNoName", "乙", false}, {11, "FactoryName", "二", true}, {11, "CustomerNoName", "乙", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.control);
        TStockList* form = refreshed(c.code);
        ASSERT_EQ(form->CDS_Main.recordCount(), 2);
        setFilterText(form, c.control, QString::fromUtf8(c.value));
        EXPECT_EQ(form->CDS_Main.recordCount(), c.immediate ? 1 : 2);
        form->TBFind->click();
        ASSERT_EQ(form->CDS_Main.recordCount(), 1);
        EXPECT_DOUBLE_EQ(form->CDS_Main.value("MXKCQty").asFloat(), 20);
        setFilterText(form, c.control, QString());
        form->TBFind->click();
        EXPECT_EQ(form->CDS_Main.recordCount(), 2);
        form->close();
    }
}

// A list shows the stock as of its last 刷新.
TEST_F(StockLists, UsedUpParcelLeavesEveryListAtTheNextRefresh)
{
    const std::map<int, const char*> warehouseOf = {{3, "坯布"}, {7, "外加工"}, {10, "待检布"}, {11, "待检布"}};
    for (const auto& [code, warehouse] : warehouseOf) {
        SCOPED_TRACE(code);
        const std::string parcel = "R" + std::to_string(code);
        receipt(parcel, warehouse, 100, 4, {{"SPCode", parcel}});
        TStockList* form = refreshed(code);
        EXPECT_EQ(column(form->CDS_Main, "SPCode").count(parcel), 1u);
        issue(parcel + "-1", parcel, 60, 2);
        issue(parcel + "-2", parcel, 40, 2);
        EXPECT_EQ(column(form->CDS_Main, "SPCode").count(parcel), 1u);  // not yet
        form->TBRafresh->click();
        EXPECT_EQ(column(form->CDS_Main, "SPCode").count(parcel), 0u);

        // One more issue takes the parcel below 0: still stock of grey cloth only.
        issue(parcel + "-3", parcel, 5, 0);
        form->TBRafresh->click();
        EXPECT_EQ(column(form->CDS_Main, "SPCode").count(parcel), code == 3 ? 1u : 0u);
        form->close();
    }
}

TEST_F(StockLists, ExportWritesTheGridUnderTheListsTitle)
{
    receipt("P1", "坯布", 10, 1);
    receipt("W1", "外加工", 10, 1);
    receipt("D1", "待检布", 10, 1);
    const std::map<int, const char*> titles = {
        {3, "坯布库存列表"}, {7, "外加工库存列表"}, {71, "外加工库存列表"}, {10, "待检布库存"}, {11, "待检布库存"}};
    for (const auto& [code, title] : titles) {
        SCOPED_TRACE(code);
        TStockList* form = open(code);
        app.clearPrompts();
        form->ToolButton2->click();  // nothing to export yet
        EXPECT_TRUE(app.prompts().empty());

        form->TBRafresh->click();
        const QString file = QString::fromStdString((dir / ("stock" + std::to_string(code) + ".xlsx")).string());
        app.scriptSaveFile(file);
        form->ToolButton2->click();
        ASSERT_EQ(app.prompts().size(), 2u);
        EXPECT_EQ(app.prompts()[0].kind, ui::Prompt::Kind::SaveFile);
        EXPECT_EQ(app.prompts()[0].text, QString::fromUtf8(title));
        EXPECT_EQ(app.prompts()[1].text, QStringLiteral("成功导出!"));
        EXPECT_GT(QFileInfo(file).size(), 0);
        form->close();
    }
}

// 关闭 stores the layout; 7 and 71 share a file, 11 keeps its own.
TEST_F(StockLists, CloseButtonStoresTheLayoutThatTheNextWindowRestores)
{
    struct Case {
        int closed;
        int reopened;
        const char* file;
    };
    const Case cases[] = {
        {3, 3, "坯布仓库/坯布库存列表.dbg"},
        {71, 7, "外加工仓库/外加工库存列表.dbg"},
        {10, 10, "待检布仓库/待检布库存列表.dbg"},
        {11, 11, "待检布仓库/待检汇总库存列表.dbg"},
    };
    const QDir layouts(QString::fromStdString((appDir / "Layout").string()));
    int width = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closed);
        const QString file = layouts.filePath(QString::fromUtf8(c.file));
        TStockList* form = open(c.closed);
        form->Tv1->columnByField(QStringLiteral("SPName"))->setWidth(++width);
        form->close();  // the close box stores nothing
        flushDeletes();
        EXPECT_FALSE(QFileInfo::exists(file));

        form = open(c.closed);
        form->Tv1->columnByField(QStringLiteral("SPName"))->setWidth(width);
        form->TBClose->click();
        flushDeletes();
        EXPECT_TRUE(QFileInfo::exists(file));

        form = open(c.reopened);
        EXPECT_EQ(form->Tv1->columnByField(QStringLiteral("SPName"))->width(), width);
        form->close();
    }
    EXPECT_EQ(layouts.entryList({"*"}, QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
    EXPECT_EQ(QDir(layouts.filePath("待检布仓库")).entryList({"*.dbg"}).size(), 2);
}

// A failing statement reaches the error display; the rows stay.
TEST_F(StockLists, DatabaseErrorKeepsTheRowsShown)
{
    receipt("P1", "坯布", 10, 1);
    TStockList* form = refreshed(3);
    ASSERT_EQ(form->CDS_Main.recordCount(), 1);
    db.executeNative("alter table CK_SXPB_CR rename to CK_SXPB_CR_Old");
    form->TBRafresh->click();
    ASSERT_EQ(app.prompts().size(), 1u);
    EXPECT_EQ(app.prompts()[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(app.prompts()[0].text, QStringLiteral("刷新失败!"));
    EXPECT_TRUE(app.prompts()[0].detail.contains(QStringLiteral("CK_SXPB_CR")));
    EXPECT_EQ(column(form->CDS_Main, "SPID"), std::multiset<std::string>{"P1"});
}

// The grey-cloth list and the summary drawn on the demo data (the pictures
// are kept).
TEST_F(StockLists, ScreenshotsOnDemoData)
{
    database::loadDemoData(db);
    QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
    for (auto [code, name] : {std::pair{3, "stock_grey_cloth.png"}, std::pair{11, "stock_inspection_summary.png"}}) {
        SCOPED_TRACE(code);
        TStockList* form = open(code);
        form->setCaption(QString::fromUtf8(code == 3 ? "坯布库存列表" : "待检汇总库存列表"));
        form->resize(code == 3 ? 1960 : 1100, 560);
        form->TBRafresh->click();
        ASSERT_GT(form->CDS_Main.recordCount(), 3);
        QCoreApplication::processEvents();
        // The grid draws its first captions, text in the cells of the first
        // row that hold one and none in those that are blank, and the sums
        // under the stock.
        const QImage grid = form->Tv1->grab().toImage();
        for (int c = 0; c < 2; ++c)
            EXPECT_GT(pixels::countInk(grid, pixels::headerCell(*form->Tv1, form->Tv1->column(c))), 20) << c;
        form->CDS_Main.first();
        for (const grid::Column* column : form->Tv1->columns()) {
            if (!column->isVisible())
                continue;
            const std::string field = column->fieldName().toStdString();
            const QRect cell = pixels::rowBand(*form->Tv1, 0).intersected(pixels::columnBand(*form->Tv1, column));
            const bool blank = form->CDS_Main.trimmedText(field).empty();
            EXPECT_EQ(pixels::countInk(grid, cell) > 10, !blank) << field;
        }
        for (const char* sum : {"MXKCQty", "MXKCPiQty"})
            EXPECT_GT(pixels::countInk(grid, pixels::footerCell(*form->Tv1, form->Tv1->columnByField(sum))), 20)
                << sum;
        EXPECT_TRUE(form->grab().save(QStringLiteral(MILL_ARTEFACTS "/") + QString::fromUtf8(name)));
        form->close();
    }
}
