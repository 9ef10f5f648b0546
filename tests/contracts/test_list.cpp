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

// Drives the purchase contract list form through its own widgets and checks what it shows, what
// the database holds afterwards and what the report preview renders. SetUp stores three contracts.
// A test then opens the list, normally loads it with the refresh button, moves CDS_Main to a line
// by SubId and clicks a toolbar button. Prompts and modal windows are answered by scripts queued
// on app, so a script has to be queued before the click that needs it. The print tests copy the
// rendered document out of the preview and examine its draw operations, and then the text of a PDF
// made from it.
class ContractList : public Contracts {
protected:
    // The base SetUp has to come first, because the rows below are added to what it prepares.
    // CM001 and CM002 are dated today and CM003 31 days back, one day outside the form's default
    // range of 30 days. The JYOrder_Main_MD row ties CS03 to a packing list, which is what makes
    // the delete test's refusal happen.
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

    // Shows the list without loading it, so CDS_Main is still empty. The form is created under
    // mainForm and no test deletes it; a test may open more than one.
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
    // A multiset ignores the order of the rows but still counts duplicates, so a line listed twice
    // fails the comparison.
    static std::multiset<std::string> lines(TfrmClothContractListHZCX* form) { return column(form->CDS_Main, "SubId"); }
};

TEST_F(ContractList, OpensEmptyWithTheLast30DaysAndItsVisibleButtons)
{
    TfrmClothContractListHZCX* form = openList();
    EXPECT_EQ(form->CDS_Main.recordCount(), 0);
    EXPECT_EQ(form->caption(), u8("采购合同"));
    // With 30 days between the two dates, CM003 at 31 days falls just outside.
    EXPECT_EQ(form->BegDate->date().daysTo(form->EndDate->date()), 30);
    QStringList visible;
    // isVisibleTo(form) asks whether the button would show when the form does, so the result
    // doesn't depend on the main window being on screen.
    for (ui::ToolButton* b : form->ToolBar1->buttons())
        if (b->isVisibleTo(form))
            visible << b->text();
    EXPECT_EQ(visible, (QStringList{u8("刷新"), u8("过滤"), u8("查看"), u8("关闭")}));
    std::multiset<QString> types;
    for (int i = 0; i < form->ConType->count(); ++i)
        types.insert(form->ConType->itemText(i));
    // The blank entry stands for no type filter. The filter panel test selects it as the last
    // item, so it has to stay last in the box.
    EXPECT_EQ(types, (std::multiset<QString>{u8("织造"), u8("染色"), QString()}));
    EXPECT_TRUE(form->ConType->currentText().isEmpty());
}

TEST_F(ContractList, RefreshListsLinesOfTheRangeAndTheNumberSearchIgnoresIt)
{
    TfrmClothContractListHZCX* form = refreshed();
    EXPECT_EQ(lines(form), (std::multiset<std::string>{"CS01", "CS02", "CS03"}));
    ASSERT_TRUE(form->CDS_Main.locate("SubId", Value("CS01")));
    // 500 × 3.2 for CS01.
    EXPECT_DOUBLE_EQ(form->CDS_Main.value("Money").asFloat(), 1600);
    // The footer sums all loaded lines, not just the current contract: 1600 + 300 × 2.5 + 800 ×
    // 1.5 = 3550.
    EXPECT_DOUBLE_EQ(form->Tv1->footerValue(form->Tv1->columnByField(QStringLiteral("Money"))).asFloat(), 3550);
    // Saving an image doesn't create missing folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
    EXPECT_TRUE(form->grab().save(QStringLiteral(MILL_ARTEFACTS "/contract_list.png")));

    // Enter searches by number from 3 characters on, whatever the dates.
    form->ConNo->setText(QStringLiteral("02"));
    // Two characters are too few for a search. Had Enter run one, "02" would have matched
    // HT-2602-01 and listed CS04.
    QTest::keyClick(form->ConNo, Qt::Key_Return);
    EXPECT_EQ(lines(form), std::multiset<std::string>{});  // typing filtered the loaded rows; Enter ran nothing
    form->ConNo->setText(QStringLiteral("602"));
    QTest::keyClick(form->ConNo, Qt::Key_Return);
    // "602" occurs only in HT-2602-01, which is older than the date range, so finding CS04 shows
    // that the dates were left out.
    EXPECT_EQ(lines(form), std::multiset<std::string>{"CS04"});
}

TEST_F(ContractList, TheFilterPanelNarrowsTheLoadedRows)
{
    TfrmClothContractListHZCX* form = refreshed();
    form->ConType->setCurrentText(u8("织造"));
    // Only CM002 was stored with this type.
    EXPECT_EQ(lines(form), std::multiset<std::string>{"CS03"});
    form->ConType->setCurrentIndex(form->ConType->count() - 1);
    form->FactoryNoName->setText(u8("新丰"));
    // Typed in lower case on purpose: the codes are in capitals, as in the CP-118 printed for
    // CS01, and the filter must still match.
    form->C_Code->setText(QStringLiteral("cp-1"));
    EXPECT_EQ(lines(form), (std::multiset<std::string>{"CS01", "CS02", "CS03"}));
    // The number filter matches inside the number and adds to the factory and code filters still
    // set: "03-07" fits HT-2603-07 but not HT-2603-08.
    form->ConNo->setText(QStringLiteral("03-07"));
    EXPECT_EQ(lines(form), (std::multiset<std::string>{"CS01", "CS02"}));
}

TEST_F(ContractList, DeleteTakesTheHeaderWithTheLastLineAndRefusesAPackingListLine)
{
    TfrmClothContractListHZCX* form = refreshed();
    // Deletes one line as a clerk would. The Yes is queued before the click because the
    // confirmation is answered while click() runs. A failed ASSERT_TRUE leaves only this lambda,
    // not the test.
    auto remove = [&](const char* subId) {
        ASSERT_TRUE(form->CDS_Main.locate("SubId", Value(subId)));
        app.scriptAnswer(ui::ModalResult::Yes);
        form->TBDel->click();
    };
    remove("CS01");
    // CS02 still belongs to CM001, so the header must survive the first delete.
    EXPECT_EQ(count("select count(*) from Contract_Main where MainId='CM001'"), 1);
    remove("CS02");
    EXPECT_EQ(count("select count(*) from Contract_Main where MainId='CM001'"), 0);
    EXPECT_EQ(count("select count(*) from Contract_Sub where MainId='CM001'"), 0);
    EXPECT_EQ(lines(form), std::multiset<std::string>{"CS03"});

    // Drops the confirmations of the first two deletes, so that messages() below holds only what
    // CS03 causes.
    app.clearPrompts();
    remove("CS03");
    // The order matters: the clerk confirms first, and only then is the packing list found and the
    // delete refused.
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
    // The entry form is at hand only while its dialog runs, so its state is copied here and
    // checked after all the clicks.
    struct Seen {
        QString mainId;
        int editState;
        int copy;
        bool saveVisible;
        bool linesVisible;
    };
    std::vector<Seen> seen;
    auto record = [&](ui::Form& f) {
        // The cast to a reference throws if a button opens some other window, so a wrong form
        // can't pass unnoticed.
        auto& e = dynamic_cast<TfrmClothContractInPutSXMX&>(f);
        seen.push_back({e.ContractMainId, e.EditState, e.CopyContract, e.TBSave->isVisibleTo(&e),
                        e.ToolBar2->isVisibleTo(&e)});
    };
    // The order fixes the indexes checked below: 0 edit, 1 view, 2 copy, 3 add. Each click uses up
    // one script, so one is queued per round.
    for (ui::ToolButton* b : {form->TBEdit, form->ToolButton2, form->ToolButton1, form->TBAdd}) {
        app.scriptDialog(record);
        b->click();
    }
    // Stops the test before the indexing below if a button opened no window.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].mainId, QStringLiteral("CM002"));
    EXPECT_TRUE(seen[0].saveVisible && seen[0].linesVisible);
    EXPECT_EQ(seen[0].editState, 1);
    // Viewing uses the same form with saving and the line toolbar hidden.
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
    // The template isn't in place yet, so the first print must name the path it looked for.
    EXPECT_EQ(messages(), QStringList{u8("没有找") + path});
    // The print data is filled even though the template is missing, and it holds both lines of
    // CM001, not just the current CS02.
    EXPECT_EQ(form->CDS_PRT.recordCount(), 2);
    EXPECT_EQ(form->CDS_PRT.value("ConNoM").asString(), "HT-2603-07");

    // QFile::copy neither creates folders nor overwrites an existing file, so the folder comes
    // first and the target must not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(CONTRACT_TEMPLATE), path));
    report::Document printed;
    // Copies the document out, because the preview is reachable only inside this callback.
    app.scriptDialog([&](ui::Form& f) { printed = dynamic_cast<report::TfrmPreview&>(f).document(); });
    app.clearPrompts();
    form->TBPrint->click();
    ASSERT_EQ(printed.pages.size(), 1u) << messages().join(u'|').toStdString();

    QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
    const QString pdf = QStringLiteral(MILL_ARTEFACTS "/purchase_contract.pdf");
    report::renderPdf(printed, pdf);
    EXPECT_EQ(peers::pdfPages(pdf), 1);
    const QString text = peers::pdfText(pdf);
    // Amounts per line are 500 × 3.2 = 1600 and 300 × 2.5 = 750; the totals are 800 in quantity
    // and 2350 in money.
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
    // CS01 loses only its weight and keeps its width, while CS02 loses both, so the half-blank and
    // the fully blank case are both printed.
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
    // Cells are grouped by their exact top, so a row whose cells differ in height collects more
    // than one value in its set.
    for (const report::DrawOp& op : printed.pages[0].ops)
        if (op.kind == report::Object::Kind::Text && op.border)
            heights[op.rect.top()].insert(op.rect.height());
    std::vector<std::pair<double, double>> rows;  // top, height
    // The map runs in ascending order of top, which gives the rows from the top of the page down.
    for (const auto& [top, row] : heights) {
        EXPECT_EQ(row.size(), 1u) << "row at " << top << " mm";
        rows.emplace_back(top, *row.begin());
    }
    ASSERT_EQ(rows.size(), 4u);  // the column header, two lines, the totals
    EXPECT_DOUBLE_EQ(rows[0].second, 8);
    EXPECT_GT(rows[1].second, 8);  // the long name and note
    EXPECT_DOUBLE_EQ(rows[2].second, 8);
    // The tolerance absorbs rounding from adding the millimetres; a real gap or overlap is far
    // larger.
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
    // Extracted PDF text may be broken by blanks and line ends anywhere, so all white space goes
    // before searching.
    const QString text = peers::pdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s+")));
    // These are plain substring searches: a width ending in 0, such as 150cm, would also match
    // "0cm", so the test data must avoid such values.
    for (const char* blank : {"0cm", "0g", "cm/", "/g"})
        EXPECT_FALSE(text.contains(u8(blank))) << blank;
    EXPECT_TRUE(report::renderImage(printed, 0, 120).save(QStringLiteral(MILL_ARTEFACTS "/purchase_contract_long.png")));
}

// Names of about 40 characters in the title and the signatures, and a 备注
// longer than a page: every text prints whole inside its page, none over
// another or the footer; the note continues on the next pages below the
// header and above the footer "第 n 页 共 m 页".
TEST_F(ContractList, LongNamesAndANoteLongerThanAPagePrintWhole)
{
    const std::string company = "浙江省绍兴市柯桥区恒达纺织印染服装进出口贸易有限责任公司第二分公司";
    const std::string factory = "诸暨市新丰印染整理及服装辅料进出口贸易有限责任公司第三分厂";
    // Each clause carries its own number, so a piece that is lost, repeated or out of order
    // changes the joined text checked below.
    std::string note;
    for (int i = 1; i <= 150; ++i)
        note += "第" + std::to_string(i) + "条：大货前须确认颜色与手感，色差不得低于4级，每批须附检验报告。";
    db.execute("update KH_ZDY set ZDYName=:c, ZdyStr4=:a where Type='GSTT'",
               {{"c", Value(company)}, {"a", Value("浙江省绍兴市柯桥区柯桥街道钱陶公路纺织工业园区恒达路88号综合楼三楼")}});
    db.execute("update Contract_Main set CompanyName=:c, ConTypeOther=:t, Note=:n",
               {{"c", Value(company)}, {"t", Value("委托加工合同（坯布染色、印花、后整理及包装运输一体化服务）")},
                {"n", Value(note)}});
    db.execute("update ZH_KH_Info set KHName=:f, ZKAddress=:a where ZKId='ZK0002'",
               {{"f", Value(factory)}, {"a", Value("浙江省诸暨市店口镇工业区新丰路188号印染整理车间及办公楼二楼")}});
    TfrmClothContractListHZCX* form = refreshed();
    ASSERT_TRUE(form->CDS_Main.locate("SubId", Value("CS01")));
    const QString path = app.appPath(u8("Report/纱线订购合同.rmf"));
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(CONTRACT_TEMPLATE), path));
    report::Document printed;
    app.scriptDialog([&](ui::Form& f) { printed = dynamic_cast<report::TfrmPreview&>(f).document(); });
    form->TBPrint->click();
    ASSERT_GE(printed.pages.size(), 2u) << messages().join(u'|').toStdString();

    // A4 with 12 mm margins; the footer's 8 mm at the bottom of the body.
    const QStringList stray = peers::strayObjects(printed, QRectF(12, 12, 186, 273), 277);
    EXPECT_TRUE(stray.isEmpty()) << stray.join(u'\n').toStdString();
    const QString pages = QString::number(printed.pages.size());
    QString shownNote;
    std::set<size_t> notePages;
    for (size_t p = 0; p < printed.pages.size(); ++p) {
        const auto& ops = printed.pages[p].ops;
        // The footer has to be the last thing drawn on each page, and it carries the total page
        // count from the first page on.
        EXPECT_EQ(ops.back().text, u8("第 %1 页  共 %2 页").arg(p + 1).arg(pages));
        // Gathers the pieces of the note in drawing order. Texts of up to 4 characters are
        // skipped, since a short number from elsewhere on the page could occur in the note by
        // chance.
        for (const report::DrawOp& op : ops)
            if (op.text.size() > 4 && (u8("八、其他：") + QString::fromStdString(note)).contains(op.text)) {
                shownNote += op.text;
                notePages.insert(p);
            }
    }
    EXPECT_GE(notePages.size(), 2u);
    // Equality proves more than containment: the pieces join up without loss, repetition or change
    // of order across the page breaks.
    EXPECT_EQ(shownNote, u8("八、其他：") + QString::fromStdString(note));
    QStringList texts;
    for (const report::Page& p : printed.pages)
        for (const report::DrawOp& op : p.ops)
            texts << op.text;
    const QString companyName = QString::fromStdString(company);
    // contains() on a list compares whole entries, so each name must be drawn as one text, in the
    // title and in both signatures.
    for (const QString& whole : {companyName, u8("需方(甲方)：") + companyName,
                                 u8("供方(乙方)：") + QString::fromStdString(factory)})
        EXPECT_TRUE(texts.contains(whole)) << whole.toStdString();

    QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
    const QString pdf = QStringLiteral(MILL_ARTEFACTS "/purchase_contract_long_note.pdf");
    report::renderPdf(printed, pdf);
    EXPECT_EQ(peers::pdfPages(pdf), int(printed.pages.size()));
    const QStringList cut = peers::cutTexts(printed, pdf);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    // Pages 0 and 1 exist because fewer than two pages ended the test above.
    for (int p : {0, 1})
        EXPECT_TRUE(report::renderImage(printed, p, 120)
                        .save(QStringLiteral(MILL_ARTEFACTS "/purchase_contract_long_%1.png").arg(p + 1)));
}

}  // namespace
