// 采购/加工合同录入 driven as a clerk: the checks of 保存 in their order, the
// four modes, lines from the production order, the packing-list locks and
// the save in one transaction; the supplier picker.
#include "contracts_fixture.h"

#include "contracts/ContractService.h"
#include "database/procedures.h"

#include "tests/support/clerk.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include "frame/U_ZDYHelp.h"
#include "frame/U_ZDYHelpSel.h"

namespace {

using data::Value;

// The whole path of a new contract: fill the form, append delivery notes, confirm, then compare
// the stored head and line with the form and the order.
TEST_F(Contracts, ANewContractIsSavedUnderNewNumbersWithTheLineTakenFromTheOrder)
{
    auto form = entry(0);
    // The signing date starts ticked and the delivery date does not, which is why DLYDate is
    // expected blank in the stored head while QDTime is not null.
    EXPECT_TRUE(form->QDTime->checked());
    EXPECT_FALSE(form->DLYDate->checked());
    fillNew(*form);
    // Called directly in place of leaving the number box; it brings the order's ClothOneQty of
    // 100.0 into the form as "100".
    form->ConNoExit();
    EXPECT_EQ(form->ClothOneQty->text(), QStringLiteral("100"));
    EXPECT_EQ(form->OneQtyUnit->currentText(), QStringLiteral("M"));
    form->Label7->doubleClicked();  // no list picked: nothing appended
    app.scriptDialog([](ui::Form& f) {
        auto& help = dynamic_cast<TfrmZDYHelpSel&>(f);
        // Picks the first and third of the three stored notes, so the result shows that only
        // ticked items are appended, one per line.
        for (const char* name : {"合同签订后15天内交货", "提前3天通知"}) {
            ASSERT_TRUE(help.ClientDataSet1.locate("ZdyName", Value(name)));
            help.ClientDataSet1.edit();
            help.ClientDataSet1.setValue("SSel", Value(true));
            help.ClientDataSet1.post();
        }
        help.ToolButton1->click();
    });
    form->Label7->doubleClicked();
    EXPECT_EQ(form->JiaoHuoNote->text(), u8("合同签订后15天内交货\n提前3天通知"));

    // The folder must exist before the picture is saved, since saving does not create it.
    QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
    EXPECT_TRUE(form->grab().save(QStringLiteral(MILL_ARTEFACTS "/contract_entry.png")));
    // Queued before the click, because the question comes up and is answered inside it.
    app.scriptAnswer(ui::ModalResult::Yes);
    form->TBSave->click();
    EXPECT_EQ(messages(), (QStringList{u8("确定要保存数据吗？数据保存后不能修改!"), u8("保存成功！")}));
    EXPECT_EQ(form->modalResult(), ui::ModalResult::Ok);

    // The form takes over the number drawn by the save, which makes the stored rows findable here.
    const std::string mainId = form->ContractMainId.toStdString();
    EXPECT_EQ(mainId.substr(0, 2), "CM");
    data::Query head(&db);
    head.setSql("select * from Contract_Main where MainId=:m");
    head.setParam("m", Value(mainId));
    head.open();
    ASSERT_EQ(head.recordCount(), 1);
    expectValues(head, {{"ConNo", kOrderNo}, {"ConType", "染色"}, {"FactoryNo", "ZK0002"}, {"FactoryNoName", "新丰"},
                        {"Filler", "张三"}, {"Editer", ""}, {"DLYDate", ""},
                        {"JiaoHuoNote", "合同签订后15天内交货\n提前3天通知"}});
    EXPECT_FALSE(head.value("QDTime").isNull());
    EXPECT_FALSE(head.value("FillTime").isNull());

    data::Query line(&db);
    line.setSql("select * from Contract_Sub where MainId=:m");
    line.setParam("m", Value(mainId));
    line.open();
    ASSERT_EQ(line.recordCount(), 1);
    EXPECT_EQ(line.value("SubId").asString().substr(0, 2), "CS");
    // The number is written back to the form's line as well, so form and table agree after the
    // save.
    EXPECT_EQ(line.value("SubId").asString(), form->Order_Sub.value("SubId").asString());
    // From the order; the width and weight as numbers; blank price and pieces 0.
    expectValues(line, {{"C_Code", "CP-118"}, {"C_CodeName", "全棉府绸"}, {"C_Spec", "40x40 133x72"},
                        {"JGGY", "染色+柔软整理"}, {"C_CF", "40x40 133x72"}, {"C_Note", "100%棉"},
                        {"C_Unit", "M"}, {"MF", ""}});
    EXPECT_DOUBLE_EQ(line.value("MFQty").asFloat(), 147);
    EXPECT_DOUBLE_EQ(line.value("KZQty").asFloat(), 118);
    EXPECT_DOUBLE_EQ(line.value("C_Qty").asFloat(), 1200);
    for (const char* zero : {"Price", "PS"}) {
        // Null is ruled out on its own, so that a null read as 0 cannot pass for a stored zero.
        EXPECT_FALSE(line.value(zero).isNull()) << zero;
        EXPECT_EQ(line.value(zero).asFloat(), 0) << zero;
    }
}

// Each check with everything before it satisfied: its message alone, and
// nothing is written.
TEST_F(Contracts, SaveChecksComeInTheirOrderAndStopTheSave)
{
    // The spoil gets the fixture too, since type() is a protected member and the lambdas act on a
    // form that was filled properly first.
    struct Case {
        const char* message;
        std::function<void(Contracts&, TfrmClothContractInPutSXMX&)> spoil;
    };
    const Case cases[] = {
        {"合同编号不能为空！", [](Contracts&, TfrmClothContractInPutSXMX& f) { f.ConNo->setText(QStringLiteral("  ")); }},
        {"合同类型不能为空！", [](Contracts&, TfrmClothContractInPutSXMX& f) { f.ConType->setCurrentIndex(-1); }},
        {"供应商不能为空！", [](Contracts&, TfrmClothContractInPutSXMX& f) { f.FactoryNoName->clear(); }},
        {"明细不能为空！", [](Contracts&, TfrmClothContractInPutSXMX& f) { f.Order_Sub.emptyDataSet(); }},
        {"数量不能为空!", [](Contracts&, TfrmClothContractInPutSXMX& f) { type(f, "C_Qty", QString()); }},
        {"数量单位不能为空!", [](Contracts&, TfrmClothContractInPutSXMX& f) { type(f, "C_Unit", QString()); }},
        {"规格型号不能为空!", [](Contracts&, TfrmClothContractInPutSXMX& f) { type(f, "C_Spec", QString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new form for each case, so that nothing spoilt earlier carries over.
        auto form = entry(0);
        fillNew(*form);
        // A second line, a copy of the first; the spoil touches the
        // current one only.
        form->ToolButton1->click();
        // In the three cell cases the first line stays valid, so the check must reach the second
        // line to find the fault.
        c.spoil(*this, *form);
        // Drops what filling the form has prompted, leaving only the messages of the save.
        app.clearPrompts();
        form->TBSave->click();
        EXPECT_EQ(messages(), QStringList{u8(c.message)});
        // Counts cannot be negative, so a sum of 0 means that both tables are empty.
        EXPECT_EQ(count("select count(*) from Contract_Main") + count("select count(*) from Contract_Sub"), 0);
    }

    // With nothing spoilt the save gets as far as its question, and the answer No must still write
    // nothing.
    auto form = entry(0);
    fillNew(*form);
    app.clearPrompts();
    app.scriptAnswer(ui::ModalResult::No);
    form->TBSave->click();
    EXPECT_EQ(messages(), QStringList{u8("确定要保存数据吗？数据保存后不能修改!")});
    EXPECT_EQ(count("select count(*) from Contract_Main"), 0);
}

// An existing contract is changed in place: the stored line is updated under its own number, the
// added one gets a new number, and the head records who edited it.
TEST_F(Contracts, AnExistingContractSavesWithoutAskingKeepsItsLineNumbersAndNumbersANewLine)
{
    contract("CM001", "HT-7", "2026-03-02 10:00:00", {{"CS01", "40x40", 500, 3.2}});
    auto form = entry(1, "CM001");
    EXPECT_EQ(form->ConNo->text(), QStringLiteral("HT-7"));
    // The box shows the supplier's short name, while ItemCode carries the key that is stored as
    // FactoryNo.
    EXPECT_EQ(form->FactoryNoName->ItemCode, QStringLiteral("ZK0002"));
    EXPECT_TRUE(form->QDTime->checked());
    // The price of an existing contract is locked, but its number stays open as long as no packing
    // list refers to it.
    EXPECT_TRUE(form->v1Price->isReadOnly());
    EXPECT_FALSE(form->ConNo->isReadOnly());
    type(*form, "C_Qty", QStringLiteral("650"));
    form->ToolButton1->click();  // a copy of the current line, without number
    EXPECT_TRUE(form->Order_Sub.value("SubId").isNull());
    EXPECT_EQ(form->Order_Sub.value("C_Spec").asString(), "40x40");

    form->TBSave->click();
    // No answer was scripted: the success message alone shows that the question belongs to new
    // contracts.
    EXPECT_EQ(messages(), QStringList{u8("保存成功！")});
    EXPECT_EQ(form->ContractMainId, QStringLiteral("CM001"));
    EXPECT_EQ(scalar("select C_Qty from Contract_Sub where SubId='CS01'").asFloat(), 650);
    // The seeded number CS01 does not match 'CS2%', so this counts only lines whose number was
    // drawn by the save.
    EXPECT_EQ(count("select count(*) from Contract_Sub where MainId='CM001' and SubId like 'CS2%'"), 1);
    // The original filler stays and the saving clerk goes into Editer; for a new contract the
    // clerk is the filler and Editer is blank.
    EXPECT_EQ(scalar("select Filler from Contract_Main").asString(), "吴婷");
    EXPECT_EQ(scalar("select Editer from Contract_Main").asString(), "张三");
    EXPECT_FALSE(scalar("select EditTime from Contract_Main").isNull());
}

// A copy takes over head and lines but drops the contract number, the line numbers and the prices,
// and is saved as a new contract.
TEST_F(Contracts, ACopyBecomesANewContractWithoutPricesAndLeavesTheOriginal)
{
    contract("CM001", "HT-7", "2026-03-02 10:00:00", {{"CS01", "40x40", 500, 3.2}, {"CS02", "32x32", 300, 2.9}});
    auto form = entry(1, "CM001", 1);
    // The form was opened with state 1 and has turned itself into a new entry, which also unlocks
    // the price column.
    EXPECT_EQ(form->EditState, 0);
    EXPECT_TRUE(form->ContractMainId.isEmpty());
    EXPECT_TRUE(form->ConNo->text().isEmpty());
    EXPECT_FALSE(form->v1Price->isReadOnly());
    ASSERT_EQ(form->Order_Sub.recordCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_TRUE(form->Order_Sub.valueAt(r, form->Order_Sub.fieldIndex("SubId")).isNull());
        EXPECT_TRUE(form->Order_Sub.valueAt(r, form->Order_Sub.fieldIndex("Price")).isNull());
    }
    // The copy starts without a number, and the save refuses a blank one.
    form->ConNo->setText(QStringLiteral("HT-8"));
    app.scriptAnswer(ui::ModalResult::Yes);
    form->TBSave->click();
    // On failure the messages shown so far are printed, which name the check that stopped the
    // save.
    ASSERT_EQ(form->modalResult(), ui::ModalResult::Ok) << messages().join(u'|').toStdString();
    const std::string copy = form->ContractMainId.toStdString();
    EXPECT_NE(copy, "CM001");
    // The prices were null in the form and are stored as 0, so both lines must match Price=0.
    EXPECT_EQ(count("select count(*) from Contract_Sub where MainId='" + copy + "' and Price=0 and SubId like 'CS%'"),
              2);
    EXPECT_EQ(scalar("select FactoryNoName from Contract_Main where MainId='" + copy + "'").asString(), "新丰");
    // The original keeps its prices, 3.2 and 2.9, and so both of its lines still count.
    EXPECT_EQ(count("select count(*) from Contract_Sub where MainId='CM001' and Price>0"), 2);
    EXPECT_EQ(scalar("select ConNo from Contract_Main where MainId='CM001'").asString(), "HT-7");
}

TEST_F(Contracts, APackingListLocksTheNumberAndItsLineWhileOtherLinesGoAtOnce)
{
    contract("CM001", "HT-7", "2026-03-02 10:00:00", {{"CS01", "40x40", 500, 3.2}, {"CS02", "32x32", 300, 2.9}});
    // One packing-list row that points to line CS01 is enough to lock the contract number and that
    // line; CS02 stays free.
    insert("JYOrder_Main_MD", {{"ConMainId", "CM001"}, {"COnSubId", "CS01"}});
    auto form = entry(1, "CM001");
    EXPECT_TRUE(form->ConNo->isReadOnly());

    ASSERT_TRUE(form->Order_Sub.locate("SubId", Value("CS01")));
    form->ToolButton2->click();
    // The refusal is the only message: a locked line is turned down before the delete question is
    // asked.
    EXPECT_EQ(messages(), QStringList{u8("已经录入码单不能删除数据!")});
    EXPECT_EQ(form->Order_Sub.recordCount(), 2);

    ASSERT_TRUE(form->Order_Sub.locate("SubId", Value("CS02")));
    // CS02 is already stored, so its delete is asked about and needs an answer.
    app.scriptAnswer(ui::ModalResult::Yes);
    form->ToolButton2->click();
    EXPECT_EQ(form->Order_Sub.recordCount(), 1);
    form->TBClose->click();  // not saved: the delete stays
    EXPECT_EQ(count("select count(*) from Contract_Sub where SubId='CS02'"), 0);

    // The closed form still exists, as the test's pointer owns it, and its lines can be worked on
    // further.
    form->ToolButton1->click();  // an unsaved line leaves without a question
    app.clearPrompts();
    form->ToolButton2->click();
    // The new line went without a question and the locked CS01 is the one that remains.
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(form->Order_Sub.recordCount(), 1);
}

// A save that fails after writing part of the contract leaves nothing, and
// the line numbers it drew are gone from the form, so the next save works.
TEST_F(Contracts, AFailedSaveRollsBackWholeAndTheNextSaveDrawsNewNumbers)
{
    // Refuses only the line with specification BAD. The good line comes before it, so the save
    // breaks off with part of the contract already written.
    db.executeNative("create trigger refuse_bad before insert on Contract_Sub when new.C_Spec='BAD'"
               " begin select raise(abort, 'refused'); end");
    auto form = entry(0);
    fillNew(*form);
    form->ToolButton1->click();
    type(*form, "C_Spec", QStringLiteral("BAD"));
    app.scriptAnswer(ui::ModalResult::Yes);
    form->TBSave->click();
    EXPECT_EQ(messages().last(), u8("保存失败！"));
    EXPECT_NE(form->modalResult(), ui::ModalResult::Ok);
    EXPECT_EQ(count("select count(*) from Contract_Main") + count("select count(*) from Contract_Sub"), 0);
    // The form must forget the contract number as well as the line numbers; a kept one would pass
    // off the failed contract as a stored one.
    EXPECT_TRUE(form->ContractMainId.isEmpty());
    for (int r = 0; r < form->Order_Sub.recordCount(); ++r)
        EXPECT_TRUE(form->Order_Sub.valueAt(r, form->Order_Sub.fieldIndex("SubId")).isNull()) << r;

    // Makes the refused line current again, because type() writes to the current line.
    ASSERT_TRUE(form->Order_Sub.locate("C_Spec", Value("BAD")));
    type(*form, "C_Spec", QStringLiteral("40x40"));
    // The contract is still a new one, so the second save asks again.
    app.scriptAnswer(ui::ModalResult::Yes);
    form->TBSave->click();
    EXPECT_EQ(messages().last(), u8("保存成功！"));
    EXPECT_EQ(count("select count(*) from Contract_Sub"), 2);
}

TEST_F(Contracts, NoNumberForALineRollsBackWithBothMessages)
{
    // Two triggers, because a counter in SY_MaxBH may be updated or inserted for the first time.
    // The prefix test lets the contract's own CM number through, so the failure comes at the line.
    db.executeNative("create trigger no_cs before update on SY_MaxBH when new.Prefix like 'CS%'"
               " begin select raise(abort, 'no number'); end");
    db.executeNative("create trigger no_cs_new before insert on SY_MaxBH when new.Prefix like 'CS%'"
               " begin select raise(abort, 'no number'); end");
    auto form = entry(0);
    fillNew(*form);
    app.scriptAnswer(ui::ModalResult::Yes);
    form->TBSave->click();
    // The question and the two messages; the assertion also guards the indexes counted from the
    // end below.
    ASSERT_GE(app.prompts().size(), 3u);
    const auto& p = app.prompts();
    // The number generator reports first and the save adds its own message after it.
    EXPECT_EQ(p[p.size() - 2].text, u8("无法生成流水号(CS)"));
    EXPECT_EQ(p[p.size() - 2].icon, ui::MsgIcon::Information);
    EXPECT_EQ(p.back().text, u8("生成合同明细表流水号异常！"));
    // The head must not stay behind without its line.
    EXPECT_EQ(count("select count(*) from Contract_Main"), 0);
}

// A line whose columns cannot be set into its row: both messages come once
// the save is rolled back, while no transaction holds the contract tables.
TEST_F(Contracts, ALineThatCannotBeSetShowsItsMessagesAfterTheRollback)
{
    auto form = entry(0);
    fillNew(*form);
    // Done after the form is filled, so that the form's line carries a column, C_Note, which the
    // table no longer has.
    db.executeNative("alter table Contract_Sub rename column C_Note to C_Remark");
    std::vector<std::string> whileShown;
    // Runs at the moment a prompt appears and notes whether Contract_Main is held by a
    // transaction; an empty text means that it is not.
    const auto hook = QObject::connect(&app, &ui::Application::prompted, &app, [&](const ui::Prompt& p) {
        if (p.kind == ui::Prompt::Kind::MessageBox)
            whileShown.push_back(heldElsewhere("Contract_Main"));
    });
    app.scriptAnswer(ui::ModalResult::Yes);
    form->TBSave->click();
    // The hook writes to a local list, so it is cut off before that list goes out of scope.
    QObject::disconnect(hook);
    ASSERT_GE(messages().size(), 2);
    // Only the last two count here, as the question came before them.
    EXPECT_EQ(messages().mid(messages().size() - 2), (QStringList{u8("设置Cds保存信息失败!"), u8("保存失败！")}));
    EXPECT_EQ(whileShown, (std::vector<std::string>{"", "", ""})) << "the question, then the two messages";
    EXPECT_EQ(count("select count(*) from Contract_Main") + count("select count(*) from Contract_Sub"), 0);
    EXPECT_NE(form->modalResult(), ui::ModalResult::Ok);
}

TEST_F(Contracts, ATypedNumberThatIsNoNumberIsRefusedAloud)
{
    auto form = entry(0);
    form->ToolButton1->click();
    // The cell write reports failure by its result, and the message repeats the typed text
    // followed by a full stop.
    EXPECT_FALSE(form->Tv1->setCellText(0, form->Tv1->columnByField(u8("Price")), u8("abc")));
    EXPECT_EQ(messages(), QStringList{u8("无效的数值: abc.")});
}

// 增行, 删行, 保存, 关闭 and the close box take the 数量 being typed first,
// as leaving the cell does; a text the grid refuses stops each of them and
// stays in its cell.
TEST_F(Contracts, EveryButtonTakesTheQuantityBeingTypedOrStopsAtATextItRefuses)
{
    auto form = entry(0);
    fillNew(*form);   // 数量 1200
    // Collects item view warnings from here on; the last line of the test expects none.
    const clerk::ItemViewWarnings warnings;
    auto quantities = [&] {
        QStringList out;
        for (int r = 0; r < form->Order_Sub.recordCount(); ++r)
            out << QString::fromStdString(form->Order_Sub.valueAt(r, form->Order_Sub.fieldIndex("C_Qty")).asString());
        return out;
    };
    // The empty name stands for the window's close box, which has no button to click by name.
    for (const char* button : {"ToolButton1", "ToolButton2", "TBSave", "TBClose", ""}) {
        SCOPED_TRACE(*button ? button : "close box");
        app.clearPrompts();
        // "1,5" is refused, while "1,600" further down is stored as 1600: a comma passes as a
        // thousands separator and not as a decimal point.
        QLineEdit* edit = clerk::typeIntoCell(*form->Tv1, 0, "C_Qty", QStringLiteral("1,5"));
        ASSERT_TRUE(edit);
        if (*button)
            clerk::click(*form, button);
        else
            form->close();
        EXPECT_EQ(messages(), QStringList{u8("无效的数值: 1,5.")});
        // The same editor must still be open, so the clerk can correct the text instead of typing
        // it again.
        EXPECT_EQ(clerk::openCellEditor(*form->Tv1), edit);
        EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
        // One line with the old 1200 shows that nothing was taken over, and that no line was added
        // or deleted.
        EXPECT_EQ(quantities(), QStringList{QStringLiteral("1200")});
        EXPECT_TRUE(form->isVisible());
        // Escape discards the refused text, so the next button starts from a closed editor.
        QTest::keyClick(edit, Qt::Key_Escape);
    }

    clerk::typeIntoCell(*form->Tv1, 0, "C_Qty", QStringLiteral("1500"));
    // The typed 1500 must reach the line before it is copied; otherwise the copy would still hold
    // 1200.
    clerk::click(*form, "ToolButton1");
    EXPECT_EQ(quantities(), (QStringList{QStringLiteral("1500"), QStringLiteral("1500")}));
    clerk::typeIntoCell(*form->Tv1, 1, "C_Qty", QStringLiteral("1,600"));
    app.clearPrompts();
    app.scriptAnswer(ui::ModalResult::Yes);
    clerk::click(*form, "TBSave");
    EXPECT_EQ(messages().back(), u8("保存成功！"));
    // One line of each quantity: the 1500 taken by the add button and the 1600 taken by the save
    // itself.
    EXPECT_EQ(count("select count(*) from Contract_Sub where C_Qty=1500"), 1);
    EXPECT_EQ(count("select count(*) from Contract_Sub where C_Qty=1600"), 1);
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
}

TEST_F(Contracts, TheProductNameComesFromTheListOfTheContractType)
{
    auto form = entry(0);
    form->ToolButton1->click();
    // Without a contract type there is no list to choose from, so the button gives a message and
    // opens no dialog.
    form->Tv1->pressButton(0, form->v1Column1);
    EXPECT_EQ(messages(), QStringList{u8("合同类型不能为空!")});

    form->ConType->setText(u8("织造"));
    app.scriptDialog([](ui::Form& f) {
        auto& help = dynamic_cast<TfrmZDYHelp&>(f);
        EXPECT_EQ(help.ClientDataSet1.recordCount(), 1);  // 织造 items only
        EXPECT_TRUE(help.V1Note->isVisible());
        EXPECT_EQ(help.V1Note->caption(), u8("编号"));
        help.ToolButton1->click();
    });
    form->Tv1->pressButton(0, form->v1Column1);
    // The choice fills two cells: the item's name goes to C_CodeName and its Note to C_Code.
    expectValues(form->Order_Sub, {{"C_CodeName", "涤棉坯布"}, {"C_Code", "PB-020"}});

    // A typed product code of an order fills the line when the contract
    // number is no order's.
    form->ConNo->setText(QStringLiteral("HT-9"));
    // The surrounding blanks are dropped, and the rest matches the order's code followed by its
    // process.
    type(*form, "C_Code", QStringLiteral(" CP-118染色 "));
    expectValues(form->Order_Sub, {{"C_Code", "CP-118染色"}, {"JGGY", "染色+柔软整理"}, {"C_Note", "100%棉"}});
}

// Each button edit opens its custom list; the chosen name lands in the box.
TEST_F(Contracts, TheHeaderPickersOpenTheirListsAndWriteTheChosenName)
{
    // SetUp fills only the heading and delivery lists; the other lists opened below need an item
    // to choose.
    item("JieSuanNote", "月结30天");
    item("PRTZhiLiang", "按国家标准执行");
    item("QtyNote", "数量允许±3%溢短");
    item("PayMentZW", "月结30天电汇");
    item("ConTypeOther", "加工合同");
    struct Case {
        // A pointer to member lets the table name the control before any form exists; it is
        // resolved against the form in the loop.
        ui::TBtnEditA* TfrmClothContractInPutSXMX::*control;
        const char* key;
        const char* title;
        const char* name;
        bool headingColumns;
    };
    const Case cases[] = {
        {&TfrmClothContractInPutSXMX::CompanyName, "GSTT", "公司抬头", "绍兴柯桥恒达纺织有限公司", true},
        {&TfrmClothContractInPutSXMX::JieSuanNote, "JieSuanNote", "结算说明", "月结30天", false},
        {&TfrmClothContractInPutSXMX::PRTZhiLiang, "PRTZhiLiang", "产品质量", "按国家标准执行", false},
        {&TfrmClothContractInPutSXMX::QtyNote, "QtyNote", "数量说明", "数量允许±3%溢短", false},
        {&TfrmClothContractInPutSXMX::PayMent, "PayMentZW", "付款方式", "月结30天电汇", false},
        {&TfrmClothContractInPutSXMX::ConTypeOther, "ConTypeOther", "采购加工合同类型", "加工合同", false},
    };
    auto form = entry(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Capturing the loop's case by reference works because the dialog runs inside the click
        // below, within the same pass.
        app.scriptDialog([&](ui::Form& f) {
            auto& help = dynamic_cast<TfrmZDYHelp&>(f);
            EXPECT_EQ(help.ListKey, u8(c.key));
            EXPECT_EQ(help.caption(), u8(c.title));
            // Only the company heading list shows the additional columns; for the others they must
            // be hidden.
            EXPECT_EQ(help.V1ZdyStr1->isVisible(), c.headingColumns);
            if (c.headingColumns) {
                EXPECT_EQ(help.V1ZdyStr1->caption(), u8("简称"));
                EXPECT_EQ(help.V1ZdyStr4->caption(), u8("地址"));
                EXPECT_TRUE(help.V1ZdyStr4->isVisible());
            }
            ASSERT_TRUE(help.ClientDataSet1.locate("ZdyName", Value(c.name)));
            help.ToolButton1->click();
        });
        ui::TBtnEditA* edit = (*form).*(c.control);
        edit->button()->button()->click();
        EXPECT_EQ(edit->text(), u8(c.name));
    }
}

TEST_F(Contracts, TheSupplierPickerListsActiveSuppliersAndNeverChoosesFromAnEmptyList)
{
    TfrmGYSSelList picker(app);
    picker.show();
    // Compared as a multiset, so the order of the rows does not matter but a supplier listed twice
    // would fail.
    EXPECT_EQ(column(picker.Order_Main, "KHCode"), (std::multiset<std::string>{"G001", "G002"}));
    auto* name = picker.Panel1->findChild<QLineEdit*>(QStringLiteral("KHNameJC"));
    // Setting the text is enough to narrow the list; no button is pressed.
    name->setText(u8("新丰"));
    EXPECT_EQ(column(picker.Order_Main, "KHCode"), std::multiset<std::string>{"G002"});
    name->setText(u8("没有这家"));
    EXPECT_EQ(picker.Order_Main.recordCount(), 0);
    // With no row left there is nothing to take, so the picker must stay open without a result.
    picker.ToolButton1->click();
    EXPECT_EQ(picker.modalResult(), ui::ModalResult::None);
}

// Enter on the supplier picker's rows takes the focused supplier as 选择 does.
TEST_F(Contracts, EnterOnTheSupplierRowsTakesTheFocusedOne)
{
    auto form = entry(0);
    app.scriptDialog([](ui::Form& f) {
        auto& picker = dynamic_cast<TfrmGYSSelList&>(f);
        // Moves the grid's focus row by row and reads the dataset after each step, which also
        // shows that the current record follows the focus.
        for (int row = 0; row < picker.Order_Main.recordCount(); ++row) {
            picker.Tv1->setFocusedRow(row);
            if (picker.Order_Main.value("KHCode").asString() == "G002")
                break;
        }
        // The key goes to the view that holds the rows, as it would with the clerk's focus there.
        QTest::keyClick(picker.Tv1->rowsView(), Qt::Key_Return);
    });
    form->FactoryNoName->button()->button()->click();
    EXPECT_EQ(form->FactoryNoName->text(), u8("新丰"));
    EXPECT_EQ(form->FactoryNoName->ItemCode, QStringLiteral("ZK0002"));
}

TEST_F(Contracts, ThePrintProcedureGivesTheContractNumberAndRefusesUnknownConditions)
{
    // Must run before the exec below, which calls the print procedure by its name.
    database::registerProcedures();
    contract("CM001", "HT-7", "2026-03-02 10:00:00", {{"CS01", "40x40", 500, 3.2}, {"CS02", "32x32", 300, 2.9}});
    data::Query q(&db);
    q.setSql("exec ClothContractSX_QryList :MainId,:WSql");
    q.setParam("MainId", Value("CM001"));
    q.setParam("WSql", Value(""));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    // The values come from several tables: the full name from supplier ZK0002, the short company
    // name from the heading list, and Money as 500 x 3.2 = 1600 for the first line.
    expectValues(q, {{"ConNoM", "HT-7"}, {"FactoryFullName", "诸暨新丰印染有限公司"}, {"CompanyShort", "恒达"},
                     {"Money", "1600"}});
    // The query is closed before each change of parameter and opened again to run with it.
    q.close();
    // The text is applied as a further condition, which leaves one of the two lines.
    q.setParam("WSql", Value("and C_Spec='32x32'"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    q.close();
    // A condition followed by a second statement must raise an error when opened, and the count
    // below shows that the contract is still stored.
    q.setParam("WSql", Value("and 1=1; delete from Contract_Main"));
    EXPECT_THROW(q.open(), data::Error);
    EXPECT_EQ(count("select count(*) from Contract_Main"), 1);
}

}  // namespace
