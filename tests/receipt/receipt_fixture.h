// The receipt editors on a fixture database with catalogs, custom lists and
// production orders, and the clerk's work in them: open an editor, add
// lines, fill cells, press column buttons and answer the pickers.
#pragma once

#include "tests/pickers/fixture.h"

#include "U_DJBCKInPut.h"
#include "U_SXCKInPut.h"
#include "U_WJGCKInPut.h"
#include "frame/U_ZDYHelp.h"
#include "U_ProductOrderListSel.h"

#include <functional>
#include <map>
#include <memory>

using receipt::Member;

// Builds on PickerTest, which supplies the database, the application and the recorded boxes. The
// helpers fall into three groups: those that queue an answer for the next modal window, those that
// work cells of an open editor's grid, and those that write or read stock rows directly in the
// database. An answer must be queued before the press that opens its window, since that press does
// not return until the window closes.
class ReceiptTest : public PickerTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the inserts below need its open database.
        PickerTest::SetUp();
        UserName = "张三";
        // Id, type, code and name: chooseFromCatalog() looks for the code, here G001, not the id
        // G1.
        catalog("G1", "GYS", "G001", "华纺织造");
        catalog("G2", "GYS", "G002", "华美印染");
        catalog("K1", "KHName", "K001", "东方服饰");
        insert("KH_Zdy_Attachment", {{"ATID", "C1"}, {"Type", "CP"}, {"ZdyCode", "P001"}, {"ZdyName", "棉布A"},
                                     {"DEFstr1", "S1"}, {"DEFstr2", "涤"}, {"DEFstr7", "160"}, {"DEFstr8", "180"}});
        insert("KH_ZDY", {{"ZDYNo", "KW1"}, {"ZDYName", "A区-01"}, {"Type", "KuWei"}});
        insert("KH_ZDY", {{"ZDYNo", "PB1"}, {"ZDYName", "全棉府绸"}, {"Type", "PBName"}, {"Note", "Cotton"}});
        insert("JYOrder_Main", {{"MainId", "M1"}, {"OrderNo", "XS-2024-01"}, {"status", "1"},
                                {"CustomerNoName", "东方服饰"}, {"MPRTCode", "CP-1"}, {"MPRTCodeName", "全棉府绸"},
                                {"MPRTSpec", "40x40"}, {"MPRTCF", "棉"}, {"MPRTMF", "150"}, {"MPRTKZ", "120"}});
        // Both lines belong to order M1, so one search in the order-line picker can offer them
        // together.
        orderLine("L1", "红", "H1", "R1");
        orderLine("L2", "蓝", "H2", "B2");
    }

    void orderLine(const char* id, const char* colour, const char* pattern, const char* colourNo)
    {
        insert("JYOrder_Sub", {{"SubId", id}, {"MainId", "M1"}, {"PRTColor", colour}, {"PRTHX", pattern},
                               {"SOrddefstr1", colourNo}, {"Huilv", 1}});
    }

    std::unique_ptr<TReceiptEditor> create(Member m)
    {
        switch (m) {
        case Member::GreyCloth: return std::make_unique<TfrmSXCKInPut>(app);
        case Member::Outsourced: return std::make_unique<TfrmWJGCKInPut>(app);
        // Leaves the switch for the return below, which therefore also ends the function for the
        // compiler.
        case Member::Awaiting: break;
        }
        return std::make_unique<TfrmDJBCKInPut>(app);
    }

    // Double-clicks the row of the code in the next catalog picker.
    void chooseFromCatalog(const char* code)
    {
        answerWith<TCatalogPicker>([code](TCatalogPicker& p) {
            const auto codes = column(p.CDS_HZ, "ZdyCode");
            // A code that is not listed gives the row count as its index, which the next line
            // turns into a failure before anything is clicked.
            const int row = int(std::find(codes.begin(), codes.end(), code) - codes.begin());
            ASSERT_LT(row, int(codes.size())) << code;
            clerk::doubleClickCell(*p.Tv2, row, "ZdyName");
        });
    }
    // Picks the item of that name in the next custom list window.
    void chooseFromList(const char* name)
    {
        answerWith<TfrmZDYHelp>([name](TfrmZDYHelp& w) {
            // Moves the window's dataset to the named item, since the button takes the current
            // record.
            ASSERT_TRUE(w.ClientDataSet1.locate("ZDYName", data::Value(name)));
            clerk::press(w, "ToolButton1");
        });
    }
    // Ticks the order lines in the next order-line picker and chooses.
    void chooseOrderLines(std::vector<int> rows)
    {
        // The rows are captured by value because the answer runs later, when this function has
        // already returned.
        answerWith<TfrmProductOrderListSel>([rows](TfrmProductOrderListSel& p) {
            // Only part of the stored number XS-2024-01 is typed, and Enter runs the search; the
            // row numbers count within its result.
            clerk::type(p, "OrderNoM", "XS-2024");
            clerk::enter(p, "OrderNoM");
            for (int r : rows)
                clerk::tick(*p.Tv1, r);
            // Needs at least one row: front() on an empty vector is undefined.
            p.Tv1->setFocusedRow(rows.front());
            clerk::press(p, "ToolButton3");
        });
    }

    // A missing column is recorded as a failure but does not stop the test; the null pointer still
    // goes back to the caller.
    static grid::Column* col(TEntryEditor& e, const char* field)
    {
        grid::Column* c = e.Tv1->columnByField(QString::fromUtf8(field));
        EXPECT_TRUE(c) << field;
        return c;
    }
    // The result tells whether the grid took the text, so callers should assert on it.
    static bool typeCell(TEntryEditor& e, int row, const char* field, const QString& text)
    {
        return e.Tv1->setCellText(row, col(e, field), text);
    }
    static bool pressButton(TEntryEditor& e, int row, const char* field)
    {
        return e.Tv1->pressButton(row, col(e, field));
    }
    // Values a clerk would have typed and picked into the focused line.
    static void setLine(TEntryEditor& e, const std::map<std::string, data::Value>& values)
    {
        // Writes to the dataset directly, past the grid's cell editing and pickers. The record
        // must be in edit state before values are set, and post() ends that state.
        e.CDS_Sub.edit();
        for (const auto& [name, value] : values)
            e.CDS_Sub.setValue(name, value);
        e.CDS_Sub.post();
    }
    // A line that passes every check of the member.
    static std::map<std::string, data::Value> completeLine(Member m)
    {
        // ToFactoryNo holds a catalog id (G2) while FactoryNo holds a catalog code (G001); both
        // name factories inserted by SetUp().
        std::map<std::string, data::Value> v = {
            {"CRType", m == Member::GreyCloth ? "采购入库" : "加工完成"},
            {"SPName", "全棉府绸"},
            {"ToFactoryNo", "G2"},
            {"ToFactoryName", "华美印染"},
            {"FactoryNo", "G001"},
            {"FactoryName", "华纺织造"},
            {"PiQty", 3.0},
            {"Qty", 120.0},
            {"QtyUnit", "M"},
        };
        if (m == Member::GreyCloth)
            v["SSType"] = "自己";
        // This member's line also needs its order: M1 and L1 are the order and the line that
        // SetUp() stores.
        if (m == Member::Awaiting) {
            v["OrderNo"] = "XS-2024-01";
            v["ORDMainIdRK"] = "M1";
            v["ORDSubIdRK"] = "L1";
        }
        return v;
    }

    // A stored receipt parcel of the warehouse, and an issue line on it.
    void storeParcel(const char* spid, Member m, double qty, const char* type = "采购入库")
    {
        // SPID and FZSPID are the same, so a parcel refers to itself. The stock columns MXKCQty
        // and MXKCPiQty start equal to the received quantity and pieces.
        insert("CK_SXPB_CR", {{"SPID", spid}, {"FZSPID", spid}, {"CKName", memberName(m)}, {"CRFlag", "入库"},
                              {"CRQtyFlag", 1}, {"CRType", type}, {"SSType", "自己"},
                              {"CRTime", text::DateTime::fromParts(2024, 5, 6)}, {"SPName", "全棉府绸"},
                              {"ORDMainIdRK", "M1"}, {"ORDSubIdRK", "L1"},
                              {"FactoryNo", "G001"}, {"FactoryName", "华纺织造"}, {"FromFactoryName", "华纺织造"},
                              {"ToFactoryName", "华美印染"}, {"PiQty", 5}, {"Qty", qty}, {"QtyUnit", "M"},
                              {"MXKCQty", qty}, {"MXKCPiQty", 5}});
    }
    void storeIssue(const char* spid, const char* parcel, Member m, double qty)
    {
        // FZSPID names the parcel the goods leave, and CRQtyFlag is -1 where the receipt has 1.
        insert("CK_SXPB_CR", {{"SPID", spid}, {"FZSPID", parcel}, {"CKName", memberName(m)}, {"CRFlag", "出库"},
                              {"CRQtyFlag", -1}, {"CRType", "加工出库"}, {"PiQty", 1}, {"Qty", qty}});
        // Keeps the parcel's stock in step with the issue: a parcel stored with 120 and an issue
        // of 20 leaves MXKCQty at 100. MXKCPiQty is not changed.
        db.execute("update CK_SXPB_CR set MXKCQty=MXKCQty-:q where SPID=:p", {{"q", qty}, {"p", parcel}});
    }

    // Returns the first column of the first row, so the statement must yield a row, as a select
    // count(*) does even when nothing matches.
    std::int64_t count(const std::string& sql, const data::Params& params = {})
    {
        data::Query q(&db);
        q.setSql(sql);
        for (const auto& p : params)
            q.setParam(p.name, p.value);
        q.open();
        return q.field(0).asInteger();
    }
    data::Value stored(const std::string& spid, const char* column)
    {
        data::Query q(&db);
        // A column name cannot be a bound parameter, so it is joined into the text; the id is
        // bound.
        q.setSql("select " + std::string(column) + " from CK_SXPB_CR where SPID=:SPID");
        q.setParam("SPID", data::Value(spid));
        q.open();
        // An unknown SPID gives a default-constructed Value instead of a failure.
        return q.isEmpty() ? data::Value() : q.field(0).value();
    }
    std::string lastBox() const
    {
        // Boxes read as caption|text, for example 提示|保存成功!, and an empty string means that none
        // was shown.
        const auto all = boxes();
        return all.empty() ? std::string() : all.back();
    }
};
