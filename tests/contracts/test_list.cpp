// 采购合同: loads by creation date and by number, the filter panel, the
// buttons a caller offers, the delete of a line in one transaction and the
// contract's print read back from the rendered preview.
#include "contracts_fixture.h"

#include "report/cells.h"
#include "report/peers.h"

#include "report/preview.h"
#include "report/report.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <map>
#include <set>

namespace {

using data::Value;

class ContractList : public Contracts {
protected:
    void SetUp() override
    {
        Contracts::SetUp();
        const std::string today = text::DateTime::today().toDateString();
        const std::string old = text::DateTime::today().addDays(-31).toDateString();
        contract("CM001", "HT-2603-07", today + " 08:30:00",
                 {{"CS01", "40x40", 500, 3.2}, {"CS02", "32x32", 300, 2.5}});
        contract("CM002", "HT-2603-08", today + " 09:00:00", {{"CS03", "21x21", 800, 1.5}}, "织造");
        contract("CM003", "HT-2602-01", old + " 09:00:00", {{"CS04", "40x40", 100, 3.0}});
        insert("JYOrder_Main_MD", {{"ConMainId", "CM002"}, {"COnSubId", "CS03"}});
    }

    TfrmClothContractListHZCX* openList()
    {
        auto* form = new TfrmClothContractListHZCX(app, mainForm.get());
        form->show();
        return form;
    }
    TfrmClothContractListHZCX* refreshed()
    {
        TfrmClothContractListHZCX* form = openList();
        form->TBRafresh->click();
        return form;
    }
    static std::multiset<std::string> lines(TfrmClothContractListHZCX* form) { return column(form->CDS_Main, "SubId"); }
};

TEST_F(ContractList, OpensEmptyWithTheLast30DaysAndItsVisibleButtons)
{
    TfrmClothContractListHZCX* form = openList();
    EXPECT_EQ(form->CDS_Main.recordCount(), 0);
    EXPECT_EQ(form->caption(), u8("采购合同"));
    EXPECT_EQ(form->BegDate->date().daysTo(form->EndDate->date()), 30);
    QStringList visible;
    for (ui::ToolButton* b : form->ToolBar1->buttons())
        if (b->isVisibleTo(form))
            visible << b->text();
    EXPECT_EQ(visible, (QStringList{u8("刷新"), u8("过滤"), u8("查看"), u8("关闭")}));
    std::multiset<QString> types;
    for (int i = 0; i < form->ConType->count(); ++i)
        types.insert(form->ConType->itemText(i));
    EXPECT_EQ(types, (std::multiset<QString>{u8("织造"), u8("染色"), QString()}));
    EXPECT_TRUE(form->ConType->currentText().isEmpty());
}

TEST_F(ContractList, RefreshListsLinesOfTheRangeAndTheNumberSearchIgnoresIt)
{
    TfrmClothContractListHZCX* form = refreshed();
    EXPECT_EQ(lines(form), (std::multiset<std::string>{"CS01", "CS02", "CS03"}));
    ASSERT_TRUE(form->CDS_Main.locate("SubId", Value("CS01")));
    EXPECT_DOUBLE_EQ(form->CDS_Main.value("Money").asFloat(), 1600);
    EXPECT_DOUBLE_EQ(form->Tv1->footerValue(form->Tv1->columnByField(QStringLiteral("Money"))).asFloat(), 3550);
    QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
    EXPECT_TRUE(form->grab().save(QStringLiteral(MILL_ARTEFACTS "/contract_list.png")));

    // Enter searches by number from 3 characters on, whatever the dates.
    form->ConNo->setText(QStringLiteral("02"));
    QTest::keyClick(form->ConNo, Qt::Key_Return);
    EXPECT_EQ(lines(form), std::multiset<std::string>{});  // typing filtered the loaded rows; Enter ran nothing
    form->ConNo->setText(QStringLiteral("602"));
    QTest::keyClick(form->ConNo, Qt::Key_Return);
    EXPECT_EQ(lines(form), std::multiset<std::string>{"CS04"});
}

TEST_F(ContractList, TheFilterPanelNarrowsTheLoadedRows)
{
    TfrmClothContractListHZCX* form = refreshed();
    form->ConType->setCurrentText(u8("织造"));
    EXPECT_EQ(lines(form), std::multiset<std::string>{"CS03"});
    form->ConType->setCurrentIndex(form->ConType->count() - 1);
    form->FactoryNoName->setText(u8("新丰"));
    form->C_Code->setText(QStringLiteral("cp-1"));
    EXPECT_EQ(lines(form), (std::multiset<std::string>{"CS01", "CS02", "CS03"}));
    form->ConNo->setText(QStringLiteral("03-07"));
    EXPECT_EQ(lines(form), (std::multiset<std::string>{"CS01", "CS02"}));
}

TEST_F(ContractList, DeleteTakesTheHeaderWithTheLastLineAndRefusesAPackingListLine)
{
    TfrmClothContractListHZCX* form = refreshed();
    auto remove = [&](const char* subId) {
        ASSERT_TRUE(form->CDS_Main.locate("SubId", Value(subId)));
        app.scriptAnswer(ui::ModalResult::Yes);
        form->TBDel->click();
    };
    remove("CS01");
    EXPECT_EQ(count("select count(*) from Contract_Main where MainId='CM001'"), 1);
    remove("CS02");
    EXPECT_EQ(count("select count(*) from Contract_Main where MainId='CM001'"), 0);
    EXPECT_EQ(count("select count(*) from Contract_Sub where MainId='CM001'"), 0);
    EXPECT_EQ(lines(form), std::multiset<std::string>{"CS03"});

    app.clearPrompts();
    remove("CS03");
    EXPECT_EQ(messages(), (QStringList{u8("确定要删除数据吗？"), u8("已经录入码单不能删除数据!")}));
    EXPECT_EQ(count("select count(*) from Contract_Sub where SubId='CS03'"), 1);
    EXPECT_EQ(lines(form), std::multiset<std::string>{"CS03"});

    form->TBFind->click();  // deleted lines stay away until the next load
    EXPECT_EQ(lines(form), std::multiset<std::string>{"CS03"});
}

TEST_F(ContractList, EditViewAndCopyOpenTheEntryFormOnTheCurrentContract)
{
    TfrmClothContractListHZCX* empty = openList();
    empty->TBEdit->click();
    empty->ToolButton2->click();
    empty->ToolButton1->click();
    EXPECT_TRUE(app.prompts().empty());  // no row: no window

    TfrmClothContractListHZCX* form = refreshed();
    ASSERT_TRUE(form->CDS_Main.locate("SubId", Value("CS03")));
    struct Seen {
        QString mainId;
        int editState;
        int copy;
        bool saveVisible;
        bool linesVisible;
    };
    std::vector<Seen> seen;
    auto record = [&](ui::Form& f) {
        auto& e = dynamic_cast<TfrmClothContractInPutSXMX&>(f);
        seen.push_back({e.ContractMainId, e.EditState, e.CopyContract, e.TBSave->isVisibleTo(&e),
                        e.ToolBar2->isVisibleTo(&e)});
    };
    for (ui::ToolButton* b : {form->TBEdit, form->ToolButton2, form->ToolButton1, form->TBAdd}) {
        app.scriptDialog(record);
        b->click();
    }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].mainId, QStringLiteral("CM002"));
    EXPECT_TRUE(seen[0].saveVisible && seen[0].linesVisible);
    EXPECT_EQ(seen[0].editState, 1);
    EXPECT_FALSE(seen[1].saveVisible || seen[1].linesVisible);
    EXPECT_EQ(seen[2].editState, 0);  // the copy is a new contract once shown
    EXPECT_TRUE(seen[2].mainId.isEmpty());
    EXPECT_EQ(seen[3].editState, 0);
    EXPECT_TRUE(seen[3].mainId.isEmpty());
}

TEST_F(ContractList, PrintPreviewsTheContractAsTheMillPrintsIt)
{
    TfrmClothContractListHZCX* form = refreshed();
    ASSERT_TRUE(form->CDS_Main.locate("SubId", Value("CS02")));
    const QString path = app.appPath(u8("Report/纱线订购合同.rmf"));
    form->TBPrint->click();
    EXPECT_EQ(messages(), QStringList{u8("没有找") + path});
    EXPECT_EQ(form->CDS_PRT.recordCount(), 2);
    EXPECT_EQ(form->CDS_PRT.value("ConNoM").asString(), "HT-2603-07");

    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(CONTRACT_TEMPLATE), path));
    report::Document printed;
    app.scriptDialog([&](ui::Form& f) { printed = dynamic_cast<report::TfrmPreview&>(f).document(); });
    app.clearPrompts();
    form->TBPrint->click();
    ASSERT_EQ(printed.pages.size(), 1u) << messages().join(u'|').toStdString();

    QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
    const QString pdf = QStringLiteral(MILL_ARTEFACTS "/purchase_contract.pdf");
    report::renderPdf(printed, pdf);
    EXPECT_EQ(peers::pdfPages(pdf), 1);
    const QString text = peers::pdfText(pdf);
    for (const char* expected :
         {"纱线订购合同", "绍兴柯桥恒达纺织有限公司", "HT-2603-07", "诸暨新丰印染有限公司", "40x40", "32x32",
          "500.00", "300.00", "1600.00", "750.00", "800.00", "2350.00", "月结30天电汇", "逾期交货每天按货款0.1%支付违约金。",
          "质量不符合要求的，需方有权退货。", "委托代理人"})
        EXPECT_TRUE(text.contains(u8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(u8("第\\s*1\\s*页\\s*共\\s*1\\s*页"))));
    EXPECT_TRUE(report::renderImage(printed, 0, 120).save(QStringLiteral(MILL_ARTEFACTS "/purchase_contract.png")));
}

// A long product name and note print whole: the line's cells grow together
// and keep one height, so the table's frames meet. A blank width and weight
// print nothing.
TEST_F(ContractList, LongTextsPrintWholeInCellsOfOneHeight)
{
    const char* name = "全棉弹力府绸防水涂层面料（出口款）";
    const char* note = "大货前须确认颜色与手感，样布寄需方确认后方可开机，大货前须确认";
    db.execute(std::string("update Contract_Sub set C_CodeName='") + name + "',C_Note='" + note
               + "',KZQty=0 where SubId='CS01'");
    db.execute("update Contract_Sub set MFQty=0,KZQty=0 where SubId='CS02'");
    TfrmClothContractListHZCX* form = refreshed();
    ASSERT_TRUE(form->CDS_Main.locate("SubId", Value("CS01")));
    const QString path = app.appPath(u8("Report/纱线订购合同.rmf"));
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(CONTRACT_TEMPLATE), path));
    report::Document printed;
    app.scriptDialog([&](ui::Form& f) { printed = dynamic_cast<report::TfrmPreview&>(f).document(); });
    form->TBPrint->click();
    ASSERT_EQ(printed.pages.size(), 1u) << messages().join(u'|').toStdString();

    // The framed cells of each row: one top, one height; each row starts
    // where the one above ends.
    std::map<double, std::set<double>> heights;
    for (const report::DrawOp& op : printed.pages[0].ops)
        if (op.kind == report::Object::Kind::Text && op.border)
            heights[op.rect.top()].insert(op.rect.height());
    std::vector<std::pair<double, double>> rows;  // top, height
    for (const auto& [top, row] : heights) {
        EXPECT_EQ(row.size(), 1u) << "row at " << top << " mm";
        rows.emplace_back(top, *row.begin());
    }
    ASSERT_EQ(rows.size(), 4u);  // the column header, two lines, the totals
    EXPECT_DOUBLE_EQ(rows[0].second, 8);
    EXPECT_GT(rows[1].second, 8);  // the long name and note
    EXPECT_DOUBLE_EQ(rows[2].second, 8);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i].first, rows[i - 1].first + rows[i - 1].second, 1e-6);

    QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
    const QString pdf = QStringLiteral(MILL_ARTEFACTS "/purchase_contract_long.pdf");
    report::renderPdf(printed, pdf);
    // Each cell, the long ones among them, shows its whole text inside its box.
    QStringList cells;
    for (const report::DrawOp& op : printed.pages[0].ops)
        cells << op.text;
    for (const QString& whole : {u8(name) + QStringLiteral(" CP-118"), u8(note), QStringLiteral("147cm")})
        EXPECT_TRUE(cells.contains(whole)) << whole.toStdString();
    const QStringList cut = peers::cutTexts(printed, pdf);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    const QString text = peers::pdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s+")));
    for (const char* blank : {"0cm", "0g", "cm/", "/g"})
        EXPECT_FALSE(text.contains(u8(blank))) << blank;
    EXPECT_TRUE(report::renderImage(printed, 0, 120).save(QStringLiteral(MILL_ARTEFACTS "/purchase_contract_long.png")));
}

}  // namespace
