// The issue editors on a fixture database with catalogs, production orders
// and one parcel of 100 in each warehouse, and the clerk's work in them:
// open an editor, add lines from stock, fill cells, save and delete.
#pragma once

#include "tests/pickers/fixture.h"

#include "IssueEditor.h"
#include "U_DJBCKOutPut.h"
#include "U_SXCKOutPut.h"
#include "U_WJGCKOutPut.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <memory>

using issue::Member;
using Strings = std::vector<std::string>;

inline constexpr Member kMembers[] = {Member::GreyCloth, Member::Outsourced, Member::Awaiting};

class IssueTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        UserName = "李四";
        catalog("G1", "GYS", "G001", "一厂");
        catalog("G2", "GYS", "G002", "二厂");
        catalog("K1", "KHName", "K001", "东方服饰");
        order("M1", "DD-001", "东方服饰");
        order("M2", "DD-002", "西部贸易");
        orderLine("S1", "M1", "大红", "花A", "R01");
        orderLine("S2", "M2", "藏青", "花B", "N02");
        orderLine("S3", "M2", "白", "花C", "W03");
        for (Member m : kMembers)
            parcel(parcelOf(m), memberName(m), 100, 10);
    }
    void order(const char* id, const char* no, const char* customer)
    {
        insert("JYOrder_Main", {{"MainId", id}, {"OrderNo", no}, {"status", "1"}, {"CustomerNoName", customer}});
    }
    void orderLine(const char* id, const char* mainId, const char* colour, const char* pattern, const char* colourNo)
    {
        insert("JYOrder_Sub", {{"SubId", id}, {"MainId", mainId}, {"PRTColor", colour}, {"PRTHX", pattern},
                               {"SOrddefstr1", colourNo}});
    }

    static std::string parcelOf(Member m)
    {
        switch (m) {
        case Member::GreyCloth: return "PR-1";
        case Member::Outsourced: return "WR-1";
        case Member::Awaiting: break;
        }
        return "DR-1";
    }

    // A receipt parcel of order line S1 of M1, stored at 一厂, its balance
    // recomputed.
    void parcel(const std::string& id, const char* warehouse, double qty, double pieces)
    {
        insert("CK_SXPB_CR",
               {{"SPID", id}, {"FZSPID", id}, {"CKName", warehouse}, {"CRFlag", "入库"}, {"CRQtyFlag", 1},
                {"CRType", "加工完成"}, {"CRTime", text::DateTime::fromParts(2024, 3, 2)}, {"Qty", qty},
                {"PiQty", pieces}, {"QtyUnit", "Kg"}, {"ORDMainIdRK", "M1"}, {"ORDSubIdRK", "S1"},
                {"FactoryNo", "F9"}, {"FactoryName", "织造厂"}, {"ToFactoryNo", "G001"}, {"ToFactoryName", "一厂"},
                {"SPName", "全棉府绸"}, {"SPSpec", "40x40"}, {"SPCode", "CP-1"}, {"SSType", "自己"},
                {"CustomerNoName", "东方服饰"}, {"RCGangNo", "G100"}, {"GX", "织造"}, {"ToGX", "印花"}});
        data::Query q(&db);
        movement::RecomputeParcel(q, id);
    }

    std::unique_ptr<TIssueEditor> create(Member m)
    {
        switch (m) {
        case Member::GreyCloth: return std::make_unique<TfrmSXCKOutPut>(app);
        case Member::Outsourced: return std::make_unique<TfrmWJGCKOutPut>(app);
        case Member::Awaiting: break;
        }
        return std::make_unique<TfrmDJBCKOutPut>(app);
    }

    // 新增 in the editor; the stock picker ticks these parcels and confirms.
    void addFromStock(TIssueEditor& e, const Strings& parcels)
    {
        answerWith<TStockPicker>([parcels](TStockPicker& p) {
            EXPECT_TRUE(p.ToolButton1->isVisibleTo(&p)) << "the caller shows 确定";
            clerk::press(p, "TBRafresh");
            const Strings rows = column(p.CDS_Main, "SPID");
            for (const std::string& id : parcels) {
                const auto at = std::find(rows.begin(), rows.end(), id);
                ASSERT_NE(at, rows.end()) << id;
                clerk::tick(*p.Tv1, int(at - rows.begin()));
            }
            clerk::press(p, "ToolButton1");
        });
        clerk::press(e, "TBAdd");
    }

    // A line as the grid shows it, one field.
    static std::string cell(TIssueEditor& e, int row, const char* name)
    {
        e.CDS_Sub.moveTo(row);
        return field(e.CDS_Sub, name);
    }
    // What a picker or the clerk puts into a line.
    static void set(TIssueEditor& e, int row, const char* name, const data::Value& v)
    {
        e.CDS_Sub.moveTo(row);
        e.CDS_Sub.edit();
        e.CDS_Sub.setValue(name, v);
        e.CDS_Sub.post();
    }
    // Typing into a cell of the grid.
    static void type(TIssueEditor& e, int row, const char* name, const QString& text)
    {
        ASSERT_TRUE(e.Tv1->setCellText(row, e.Tv1->columnByField(QString::fromUtf8(name)), text)) << name;
    }
    // A destination and a type that pass every editor's checks.
    static void makeSavable(TIssueEditor& e, int row, const char* type)
    {
        set(e, row, "CRType", data::Value(type));
        if (cell(e, row, "ToFactoryName").empty()) {
            set(e, row, "ToFactoryNo", data::Value("G002"));
            set(e, row, "ToFactoryName", data::Value("二厂"));
        }
    }
    static Strings numbers(TIssueEditor& e) { return column(e.CDS_Sub, "SPID"); }

    // A transfer of the line to order line S2 of M2, stored at 二厂.
    static void transferToS2(TIssueEditor& e, int row)
    {
        set(e, row, "CRType", data::Value("平移出库"));
        set(e, row, "ToFactoryNo", data::Value("G002"));
        set(e, row, "ToFactoryName", data::Value("二厂"));
        set(e, row, "ORDMainIdCK", data::Value("M2"));
        set(e, row, "ORDSubIdCK", data::Value("S2"));
    }
    // The "平移入库" receipt of a transfer issue.
    std::string receiptOf(const std::string& issue)
    {
        return textOf("select SPID from CK_SXPB_CR where PYID='" + issue + "' and CRType='平移入库'");
    }
    // Issues every parcel row of `parcel` onward in a grey-cloth editor; the
    // number of the issue.
    std::string issueOnward(const std::string& parcel, const char* qty)
    {
        std::string number;
        auto editor = create(Member::GreyCloth);
        work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
            addFromStock(e, {parcel});
            makeSavable(e, 0, "损耗出库");
            type(e, 0, "Qty", QString::fromUtf8(qty));
            clerk::press(e, "TBSave");
            number = cell(e, 0, "SPID");
        });
        return number;
    }

    // Message boxes shown so far, their texts only.
    Strings messages() const { return prompts::texts(app, ui::Prompt::Kind::MessageBox); }
    // Modal windows shown so far, by objectName.
    Strings dialogs() const { return prompts::texts(app, ui::Prompt::Kind::Dialog); }

    double number(const std::string& sql) { return scalar(sql).asFloat(); }
    std::int64_t count(const std::string& sql) { return scalar(sql).asInteger(); }
    std::string textOf(const std::string& sql) { return text::trim(scalar(sql).asString()); }
    double balance(const std::string& spid) { return number("select MXKCQty from CK_SXPB_CR where SPID='" + spid + "'"); }
    std::int64_t issueLines() { return count("select count(*) from CK_SXPB_CR where CRFlag='出库'"); }

    void saveArtefact(QWidget& w, const char* name)
    {
        QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
        EXPECT_TRUE(w.grab().save(QStringLiteral(MILL_ARTEFACTS "/") + QString::fromUtf8(name)));
    }
};
