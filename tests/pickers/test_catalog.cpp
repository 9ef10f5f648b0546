/*
 * Drives the three catalog pickers (suppliers, customers, products) through scripted modal dialogs
 * against rows stored in one shared table. Each test builds a picker, hands run() a callback that
 * acts as the clerk while the window is open, then checks the modal result and the row the
 * picker's data set is left on. That works because the picker object outlives its dialog, so
 * CDS_HZ can still be read after showModal returns. Filtering, choosing by double click or Enter,
 * layout storage and export are covered, and the expected codes and counts depend on the rows
 * stored before each test.
 */
#include "fixture.h"

#include "U_ZdyAttachCP.h"
#include "U_ZdyAttachGYS.h"
#include "U_ZdyAttachment.h"

#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using ui::ModalResult;

// Adds the catalog rows that the expectations count on: four suppliers, two customers and four
// products. Changing a row here shifts the expected lists and counts in the tests below, as well
// as the row numbers they focus.
class CatalogPickers : public PickerTest {
protected:
    void SetUp() override
    {
        // The base must run first: it sets up the fixture database and opens the data link, and
        // the inserts below need the database.
        PickerTest::SetUp();
        supplier("G1", "G001", "华纺 织造厂  ", "坯布厂");
        supplier("G2", "G002", "华美 印染", "加工厂");
        supplier("G3", "G003", "远东加工", "加工厂二");
        supplier("G4", "G004", "本厂", "自己");
        customer("K1", "K001", "东方服饰  ", "王五");
        customer("K2", "K002", "西部贸易", "王小二");
        // Products go in as P003, P001, P002, P004, so a list that comes back as P001, P003, P004
        // shows ordering by code and not by insertion.
        product("C3", "P003", "棉布C ", "成品", data::Value(), "S3 ", "棉", "150", "200");
        product("C1", "P001", "棉布A", "坯布", data::Value(""), "S1", "涤", "160", "180");
        product("C2", "P002", "涤纶B", "坯布", data::Value("停用"), "S2", "涤", "170", "190");
        product("C4", "P004", "麻布", "成品", data::Value(), "S4", "麻", "140", "210");
    }
    void supplier(const char* id, const char* code, const char* name, const char* kind)
    {
        insert("KH_Zdy_Attachment",
               {{"ATID", id}, {"Type", "GYS"}, {"ZdyCode", code}, {"ZdyName", name}, {"DEFstr5", kind}});
    }
    // DEFstr5 holds the salesman for a customer, while for suppliers and products the same column
    // holds the kind; the Type value tells the rows apart.
    void customer(const char* id, const char* code, const char* name, const char* salesman)
    {
        insert("KH_Zdy_Attachment",
               {{"ATID", id}, {"Type", "KHName"}, {"ZdyCode", code}, {"ZdyName", name}, {"DEFstr5", salesman}});
    }
    // khType is a data::Value and not text so that a row can be stored with null there, as P003
    // and P004 are; P002 carries 停用 and is the one left out of the list.
    void product(const char* id, const char* code, const char* name, const char* kind, const data::Value& khType,
                 const char* spec, const char* cf, const char* mf, const char* kz)
    {
        insert("KH_Zdy_Attachment", {{"ATID", id}, {"Type", "CP"}, {"ZdyCode", code}, {"ZdyName", name},
                                     {"DEFstr5", kind}, {"khType", khType}, {"DEFstr1", spec}, {"DEFstr2", cf},
                                     {"DEFstr7", mf}, {"DEFstr8", kz}});
    }
    // Returns the base type so that one test body can loop over the three kinds. Products leave
    // the switch by break and are built after it, which gives every path a return value.
    std::unique_ptr<TCatalogPicker> create(Catalog which)
    {
        switch (which) {
        case Catalog::Suppliers: return std::make_unique<TfrmZdyAttachGYS>(app);
        case Catalog::Customers: return std::make_unique<TfrmZdyAttachment>(app);
        case Catalog::Products: break;
        }
        return std::make_unique<TfrmZdyAttachCP>(app);
    }
};

TEST_F(CatalogPickers, EachKindListsItsRowsAndHandsOverTheDoubleClickedOneTrimmed)
{
    struct Case {
        Catalog which;
        const char* caption;
        std::vector<std::string> codes;
        const char* pick;   // the code of the row the clerk double-clicks
        // The field whose column receives the double click; it differs per case, so the choice is
        // not tied to one column.
        const char* cell;
        std::vector<std::pair<const char*, const char*>> handedOver;
    };
    const Case cases[] = {
        {Catalog::Suppliers, "供应商资料管理", {"G001", "G002", "G003", "G004"}, "G001", "ZdyCode",
         {{"ZdyCode", "G001"}, {"ZdyName", "华纺 织造厂"}}},
        {Catalog::Customers, "客户资料管理", {"K001", "K002"}, "K001", "ZdyName",
         {{"ZdyCode", "K001"}, {"ZdyName", "东方服饰"}}},
        // khType "停用" is never listed; ordered by code.
        {Catalog::Products, "产品资料管理", {"P001", "P003", "P004"}, "P003", "DEFstr1",
         {{"ZdyCode", "P003"}, {"ZdyName", "棉布C"}, {"DEFstr1", "S3"}, {"DEFstr2", "棉"}, {"DEFstr7", "150"},
          {"DEFstr8", "200"}, {"ATID", "C3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto picker = create(c.which);
        std::vector<std::string> listed;
        const ModalResult result = run(*picker, [&](TCatalogPicker& p) {
            listed = column(p.CDS_HZ, "ZdyCode");
            // The position must be taken before the sort below, because the double click needs the
            // row as the grid shows it. For products, P003 is at index 1 of P001, P003, P004.
            const int row = int(std::find(listed.begin(), listed.end(), c.pick) - listed.begin());
            if (c.which != Catalog::Products)  // in database order
                std::sort(listed.begin(), listed.end());
            // The double click closes the dialog with Ok and leaves the data set on the clicked
            // row, which is what the checks after run() read.
            clerk::doubleClickCell(*p.Tv2, row, c.cell);
        });
        EXPECT_EQ(picker->caption().toStdString(), c.caption);
        EXPECT_EQ(listed, c.codes);
        ASSERT_EQ(result, ModalResult::Ok);
        for (const auto& [name, value] : c.handedOver)
            EXPECT_EQ(field(picker->CDS_HZ, name), value) << name;
    }
}

TEST_F(CatalogPickers, FiltersNarrowTheLoadedRowsWithoutQueryingAgain)
{
    TfrmZdyAttachGYS suppliers(app);
    run(suppliers, [&](TCatalogPicker& p) {
        EXPECT_EQ(column(p.CDS_HZ, "ZdyCode").size(), 4u);
        // The type list compares for equality: "加工厂二" is not "加工厂".
        clerk::choose(p, "DEFstr5", "加工厂");
        EXPECT_EQ(column(p.CDS_HZ, "ZdyCode"), (std::vector<std::string>{"G002"}));
        clerk::choose(p, "DEFstr5", "");
        EXPECT_EQ(column(p.CDS_HZ, "ZdyCode").size(), 4u);
        // Every word of a name field must be contained.
        clerk::type(p, "ZdyName", "华 纺");
        // Both 华纺 织造厂 and 华美 印染 contain 华, but only the first also contains 纺, so G001 alone
        // remains.
        EXPECT_EQ(column(p.CDS_HZ, "ZdyCode"), (std::vector<std::string>{"G001"}));
        clerk::type(p, "ZdyName", "");
        EXPECT_EQ(column(p.CDS_HZ, "ZdyCode").size(), 4u);

        // A supplier stored after the load shows only after 刷新.
        supplier("G5", "G005", "新厂", "坯布厂");
        // The table now holds five suppliers, yet this button still leaves four listed: it works
        // on the rows already loaded.
        clerk::press(p, "ToolButton2");
        EXPECT_EQ(column(p.CDS_HZ, "ZdyCode").size(), 4u);
        clerk::press(p, "TBRafresh");
        EXPECT_EQ(column(p.CDS_HZ, "ZdyCode").size(), 5u);
    });

    TfrmZdyAttachment customers(app);
    run(customers, [&](TCatalogPicker& p) {
        // The customers' 业务员 is a substring edit.
        clerk::type(p, "DEFstr5", "王小");
        // 王小 occurs only in 王小二 (K002), while 王 below also matches 王五, so both customers come
        // back.
        EXPECT_EQ(column(p.CDS_HZ, "ZdyCode"), (std::vector<std::string>{"K002"}));
        clerk::type(p, "DEFstr5", "王");
        EXPECT_EQ(column(p.CDS_HZ, "ZdyCode").size(), 2u);
    });
}

TEST_F(CatalogPickers, AnEmptyListNeverReturnsOk)
{
    // Only the customers are removed; the second half of the test still needs the suppliers.
    db.execute("delete from KH_Zdy_Attachment where Type='KHName'");
    TfrmZdyAttachment customers(app);
    EXPECT_EQ(run(customers, [&](TCatalogPicker& p) {
                  EXPECT_TRUE(p.CDS_HZ.isEmpty());
                  clerk::doubleClickBelowRows(*p.Tv2);
                  EXPECT_TRUE(p.isVisible());
                  // The double click left the window open, so the clerk has to close it, and that
                  // gives Cancel.
                  clerk::press(p, "TBClose");
              }),
              ModalResult::Cancel);

    // A filter that leaves no row: a double click anywhere does nothing.
    TfrmZdyAttachGYS suppliers(app);
    EXPECT_EQ(run(suppliers, [&](TCatalogPicker& p) {
                  clerk::type(p, "ZdyCode", "X9");
                  ASSERT_TRUE(p.CDS_HZ.isEmpty());
                  clerk::doubleClickBelowRows(*p.Tv2);
                  EXPECT_TRUE(p.isVisible());
              }),
              ModalResult::Cancel);
    // Covers both pickers above: neither the empty list nor the filtered one may raise a message.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CatalogPickers, SuppliersChooseByADoubleClickAnywhereTheOthersOnACell)
{
    TfrmZdyAttachGYS suppliers(app);
    EXPECT_EQ(run(suppliers, [](TCatalogPicker& p) { clerk::doubleClickBelowRows(*p.Tv2); }), ModalResult::Ok);
    // No row was clicked, so the choice falls on the current row, here still the first supplier.
    EXPECT_EQ(field(suppliers.CDS_HZ, "ZdyCode"), "G001");

    // Grouped rows (as a restored layout may group them) are shown in another widget.
    TfrmZdyAttachGYS grouped(app);
    EXPECT_EQ(run(grouped, [](TCatalogPicker& p) {
                  p.Tv2->groupBy(p.Tv2->column(0));
                  // A failed assertion leaves only this callback; the dialog then closes without a
                  // choice and the Ok expected outside fails too.
                  ASSERT_TRUE(p.Tv2->isGrouped());
                  clerk::doubleClickBelowRows(*p.Tv2);
              }),
              ModalResult::Ok);

    // The product picker ignores the same double click: it stays open, and the closing after the
    // callback gives Cancel.
    TfrmZdyAttachCP products(app);
    EXPECT_EQ(run(products, [](TCatalogPicker& p) {
                  clerk::doubleClickBelowRows(*p.Tv2);
                  EXPECT_TRUE(p.isVisible());
              }),
              ModalResult::Cancel);
}

// Enter on the rows chooses the focused row as a double click does, in every
// kind and also with the rows grouped; Enter in a filter edit only filters.
TEST_F(CatalogPickers, EnterOnTheRowsChoosesTheFocusedRow)
{
    for (Catalog which : {Catalog::Suppliers, Catalog::Customers, Catalog::Products}) {
        for (bool grouped : {false, true}) {
            auto picker = create(which);
            std::string focused;
            const ModalResult result = run(*picker, [&](TCatalogPicker& p) {
                SCOPED_TRACE(p.caption().toStdString());
                // Sent first, while the window must survive it; an Enter that chose here would end
                // the dialog before a row is focused.
                QTest::keyClick(p.ZdyName, Qt::Key_Return);
                EXPECT_TRUE(p.isVisible());
                if (grouped)
                    p.Tv2->groupBy(p.Tv2->columnByField(QStringLiteral("DEFstr5")));
                // Row 1 and not 0, so that the choice is told apart from the initial focus; the
                // customers have just two rows, so a higher number would not fit each kind.
                p.Tv2->setFocusedRow(1);
                // Read from the data set while the dialog is open, as the reference for the row
                // found after it has closed.
                focused = field(p.CDS_HZ, "ZdyCode");
                QTest::keyClick(p.Tv2->rowsView(), Qt::Key_Return);
            });
            EXPECT_EQ(result, ModalResult::Ok) << picker->caption().toStdString() << grouped;
            EXPECT_EQ(field(picker->CDS_HZ, "ZdyCode"), focused);
            // Without this, two blank codes would compare equal and the check above would pass
            // with no row chosen.
            EXPECT_FALSE(focused.empty());
        }
    }
}

// The grid selects whole rows: no cell of any column opens an editor, so
// nothing can be typed into a picker.
TEST_F(CatalogPickers, GridsSelectWholeRowsAndOpenNoEditor)
{
    for (Catalog which : {Catalog::Suppliers, Catalog::Customers, Catalog::Products}) {
        auto picker = create(which);
        run(*picker, [&](TCatalogPicker& p) {
            SCOPED_TRACE(p.caption().toStdString());
            EXPECT_FALSE(p.Tv2->cellSelect());
            p.Tv2->setFocusedRow(0);
            // The loop goes over several columns because an editor could be allowed on one column
            // and refused on another.
            for (const char* field : {"ZdyCode", "ZdyName", "Note"}) {
                p.Tv2->setFocusedColumn(p.Tv2->columnByField(field));
                EXPECT_FALSE(p.Tv2->showEditor()) << field;
            }
        });
    }
}

TEST_F(CatalogPickers, CloseStoresTheLayoutAndShowRestoresIt)
{
    {
        // The inner block destroys the picker before the file check, so anything stored on
        // destruction would be noticed too.
        TfrmZdyAttachCP products(app);
        run(products, [](TCatalogPicker& p) { p.Tv2->columnByField("Note")->setVisible(false); });
    }
    EXPECT_FALSE(layoutExists("客户自定义", "产品资料"));  // the close box stores nothing

    {
        TfrmZdyAttachCP products(app);
        run(products, [](TCatalogPicker& p) {
            p.Tv2->columnByField("Note")->setVisible(false);
            clerk::press(p, "TBClose");
        });
    }
    EXPECT_TRUE(layoutExists("客户自定义", "产品资料"));

    // A new picker finds Note hidden, so the state came from the stored file. The supplier picker
    // still shows its own Note column: the product layout does not reach it.
    TfrmZdyAttachCP products(app);
    run(products, [](TCatalogPicker& p) { EXPECT_FALSE(p.Tv2->columnByField("Note")->isVisible()); });
    TfrmZdyAttachGYS suppliers(app);
    run(suppliers, [](TCatalogPicker& p) { EXPECT_TRUE(p.Tv2->columnByField("Note")->isVisible()); });
}

TEST_F(CatalogPickers, OnlyTheProductPickerExportsAndOnlyWithRows)
{
    // The button pointer is null in these two kinds, so code shared by the pickers must test it
    // before use.
    EXPECT_FALSE(TfrmZdyAttachGYS(app).ToolButton1);
    EXPECT_FALSE(TfrmZdyAttachment(app).ToolButton1);

    const QString file = appDir + "/products.xlsx";
    // The file name has to be queued before the dialog runs, since the export asks for it during
    // the button press.
    app.scriptSaveFile(file);
    TfrmZdyAttachCP products(app);
    run(products, [](TCatalogPicker& p) { clerk::press(p, "ToolButton1"); });
    // The prompt list also records the picker's own dialog, so the save request is searched for by
    // kind and not taken by position.
    const auto save = std::find_if(app.prompts().begin(), app.prompts().end(),
                                   [](const ui::Prompt& p) { return p.kind == ui::Prompt::Kind::SaveFile; });
    ASSERT_NE(save, app.prompts().end());
    EXPECT_EQ(save->text, QStringLiteral("产品资料管理"));
    EXPECT_EQ(boxes(), (std::vector<std::string>{"提示信息|成功导出!"}));
    EXPECT_GT(QFileInfo(file).size(), 0);

    // Drops the prompts of the first export; otherwise its save dialog and message would fail the
    // loop below.
    app.clearPrompts();
    db.execute("delete from KH_Zdy_Attachment where Type='CP'");
    TfrmZdyAttachCP empty(app);
    run(empty, [](TCatalogPicker& p) { clerk::press(p, "ToolButton1"); });
    for (const ui::Prompt& p : app.prompts())
        EXPECT_EQ(p.kind, ui::Prompt::Kind::Dialog);  // no save dialog, no message
}

}  // namespace
