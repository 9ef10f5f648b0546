// The contract windows in-process on a fixture database: suppliers, the
// custom lists the entry form opens, a production order whose number a
// contract may carry, and helpers that fill the entry form as a clerk does.
#pragma once

#include "stock/module_fixture.h"
#include "tests/support/prompts.h"

#include "contracts/U_ClothContractInPutSXMX.h"
#include "contracts/U_ClothContractListHZCX.h"
#include "contracts/U_GYSSelList.h"
#include "ui/Utf8.h"

#include <QFile>
#include <QToolButton>

using ui::u8;

// The number of the order stored in SetUp. fillNew types it as the contract number, which is how a
// new line finds the order to copy from.
inline constexpr char kOrderNo[] = "ZD2603-018";

class Contracts : public ModuleDatabase {
protected:
    void SetUp() override
    {
        // The base goes first, since the inserts below need its database.
        ModuleDatabase::SetUp();
        for (const char* p : {"织造", "染色", "回检"})
            item("JGGX", p);
        // MainType ties a product to a process: with type 织造 the product list must offer 涤棉坯布
        // alone.
        item("ClothHT", "全棉府绸", {{"Note", "CP-118"}, {"MainType", "染色"}});
        item("ClothHT", "涤棉坯布", {{"Note", "PB-020"}, {"MainType", "织造"}});
        item("GSTT", "绍兴柯桥恒达纺织有限公司",
             {{"ZdyStr1", "恒达"}, {"ZdyStr2", "0575-8411001"}, {"ZdyStr3", "0575-8411002"},
              {"ZdyStr4", "浙江省绍兴市柯桥区"}});
        item("JiaoHuoNote", "合同签订后15天内交货");
        item("JiaoHuoNote", "分批交货");
        item("JiaoHuoNote", "提前3天通知");
        // Two suppliers can be picked. ZK0003 is not valid and ZK0004 is of type KH, so the picker
        // must leave both out.
        supplier("ZK0001", "GYS", "Y", "G001", "绍兴华纺织造有限公司", "华纺");
        supplier("ZK0002", "GYS", "Y", "G002", "诸暨新丰印染有限公司", "新丰");
        supplier("ZK0003", "GYS", "N", "G099", "诸暨东升织布厂", "东升");
        supplier("ZK0004", "KH", "Y", "K001", "宁波海纳服饰有限公司", "海纳");
        // A contract line is expected to turn "147cm" and "118g" into the numbers 147 and 118. The
        // code and the process joined, "CP-118染色", are what a test types as a product code.
        insert("JYOrder_Main", {{"MainId", "OM001"}, {"OrderNo", kOrderNo}, {"MPRTCode", "CP-118"},
                                {"MPRTCodeName", "全棉府绸"}, {"MPRTSpec", "40x40 133x72"}, {"MPRTGY", "染色"},
                                {"MPRTGYHZ", "染色+柔软整理"}, {"MPRTMF", "147cm"}, {"MPRTKZ", "118g"},
                                {"MPRTCF", "100%棉"}, {"ClothOneQty", 100.0}, {"MPRTOneQty", 95.0},
                                {"OneQtyUnit", "M"}, {"FillTime", "2026-03-01 09:00:00"}});
        // Tests start without this report file, whatever an earlier run left there.
        QFile::remove(app.appPath(u8("Report/纱线订购合同.rmf")));
    }

    // An item of a custom list.
    void item(const char* type, const char* name, const Columns& extra = {})
    {
        // The counter keeps the item numbers distinct: SetUp uses SY1 to SY9, so the first item a
        // test adds itself is SY10.
        insert("KH_ZDY",
               withColumns({{"ZDYNo", "SY" + std::to_string(++items_)}, {"Type", type}, {"ZDYName", name}}, extra));
    }

    void supplier(const char* id, const char* type, const char* valid, const char* code, const char* name,
                  const char* shortName)
    {
        insert("ZH_KH_Info", {{"ZKId", id}, {"Type", type}, {"Valid", valid}, {"KHCode", code}, {"KHName", name},
                              {"KHNameJC", shortName}, {"KHType", "加工厂"}, {"ZKTelNo", "0575-1234567"},
                              {"ZKAddress", "浙江省绍兴市"}});
    }

    // A stored contract with its lines (SubId, C_Spec, C_Qty, Price), filled
    // at the time given.
    void contract(const std::string& mainId, const std::string& conNo, const std::string& fillTime,
                  const std::vector<std::tuple<std::string, std::string, double, double>>& lines,
                  const std::string& conType = "染色")
    {
        // The supplier is fixed to ZK0002, and the stored filler differs from the clerk the tests
        // save as, so a test can tell who created a contract from who changed it.
        insert("Contract_Main", {{"MainId", mainId}, {"ConNo", conNo}, {"ConType", conType},
                                 {"ConTypeOther", "加工合同"}, {"QDTime", "2026-03-02"}, {"DLYDate", "2026-03-22"},
                                 {"FactoryNo", "ZK0002"}, {"FactoryNoName", "新丰"},
                                 {"CompanyName", "绍兴柯桥恒达纺织有限公司"}, {"JieSuanNote", "月结30天"},
                                 {"PRTZhiLiang", "按国家标准执行"}, {"QtyNote", "数量允许±3%溢短"},
                                 {"PayMent", "月结30天电汇"}, {"JiaoHuoNote", "合同签订后15天内交货"},
                                 {"NoKangLiNote", "因不可抗力造成延误，双方互不承担责任。"},
                                 {"WeiYueNote", "逾期交货每天按货款0.1%支付违约金。\r质量不符合要求的，需方有权退货。"},
                                 {"Note", "本合同一式两份。"}, {"Filler", "吴婷"}, {"FillTime", fillTime}});
        for (const auto& [subId, spec, qty, price] : lines)
            insert("Contract_Sub", {{"SubId", subId}, {"MainId", mainId}, {"C_Code", "CP-118"},
                                    {"C_CodeName", "全棉府绸"}, {"C_Spec", spec}, {"C_Qty", qty}, {"Price", price},
                                    {"PS", 3.0}, {"C_Unit", "M"}, {"MFQty", 147.0}, {"KZQty", 118.0},
                                    {"C_CF", "100%棉"}});
    }

    // EditState 0 is a new contract and 1 an existing one; 1 together with copy 1 loads the
    // contract as the source of a new one. The fields are set before show(), and the tests read
    // the loaded form right after it.
    std::unique_ptr<TfrmClothContractInPutSXMX> entry(int editState, const char* mainId = "", int copy = 0)
    {
        auto form = std::make_unique<TfrmClothContractInPutSXMX>(app);
        form->EditState = editState;
        form->ContractMainId = u8(mainId);
        form->CopyContract = copy;
        form->show();
        return form;
    }

    // The clerk picks the supplier of the code in the supplier picker.
    void pickSupplier(TfrmClothContractInPutSXMX& form, const char* code)
    {
        // The script is queued before the click below, because the picker opens and is answered
        // inside that click. A failed ASSERT leaves only the lambda, not the test.
        app.scriptDialog([code](ui::Form& f) {
            auto& picker = dynamic_cast<TfrmGYSSelList&>(f);
            ASSERT_TRUE(picker.Order_Main.locate("KHCode", data::Value(code))) << code;
            picker.ToolButton1->click();
        });
        form.FactoryNoName->button()->button()->click();
    }

    // Types the text into a cell of the current line.
    static void type(TfrmClothContractInPutSXMX& form, const char* field, const QString& text)
    {
        // Writes through the grid rather than the dataset, so the text passes the grid's own
        // check; a refused text fails the assertion.
        const int row = form.Order_Sub.recNo();
        ASSERT_TRUE(form.Tv1->setCellText(row, form.Tv1->columnByField(u8(field)), text)) << field;
    }

    // A new contract filled as a clerk does: number, process, supplier and
    // one line from the production order with its quantity and unit.
    void fillNew(TfrmClothContractInPutSXMX& form, const char* conNo = kOrderNo)
    {
        // The contract number must be in place before ToolButton1 adds the line, as the order is
        // looked up by it. The new line is then the current one, which is where type() writes.
        form.ConNo->setText(u8(conNo));
        form.ConType->setText(u8("染色"));
        pickSupplier(form, "G002");
        form.ToolButton1->click();
        type(form, "C_Qty", QStringLiteral("1200"));
        type(form, "C_Unit", QStringLiteral("M"));
    }

    // For queries that give a single number.
    std::int64_t count(const std::string& sql) { return scalar(sql).asInteger(); }

    // Starts at 0 in each test, since the test framework builds a new fixture object for each.
    int items_ = 0;

    QStringList messages() const { return prompts::messages(app); }
};
