// The issue editors: lines from stock, checks, saving, receivable rows,
// deleting, 多行新增, 一键替换 and the type lock.
#include "issue_fixture.h"

#include "U_DDDJBCKKCSelList.h"
#include "U_ProductOrderListSel.h"
#include "database/warehouse_kinds.h"
#include "frame/U_ZDYHelp.h"
#include "tests/support/captions.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeView>

using data::Value;

using IssueEditors = IssueTest;

namespace {

// A type each editor saves without further rule.
const char* plainType(Store m)
{
    // The awaiting-inspection case breaks out to the return after the switch, so the function also
    // yields 检验出库 for a value outside the enumerators instead of running off its end.
    switch (m) {
    case Store::GreyCloth: return "损耗出库";
    case Store::Outsourced: return "加工出库";
    case Store::AwaitingInspection: break;
    }
    return "检验出库";
}

}  // namespace

// Each editor's 出库类型 list offers what its warehouse's row names, every
// item a type that the warehouse's issue lines carry; the columns whose
// caption is the warehouse's carry its own.
TEST_F(IssueEditors, EachEditorOffersItsWarehousesTypesUnderItsCaptions)
{
    // The editors are created but not run through work, so the pick list and the captions have to
    // be in place as soon as create returns.
    for (Store m : kStores) {
        SCOPED_TRACE(Info(m).name);
        auto editor = create(m);
        // One name, Info(m).name, leads to the warehouse row. The pointer is asserted before its
        // issueTypes are read, and a missing row ends the whole test, leaving the later stores
        // unchecked.
        const database::WarehouseKind* warehouse = database::FindWarehouse(Info(m).name);
        ASSERT_TRUE(warehouse);
        QStringList types;
        for (const grid::PickItem& item : editor->Tv1->columnByField(QStringLiteral("CRType"))->pickItems()) {
            types << item.text;
            const std::string type = item.text.toStdString();
            // This half tests membership only: a type offered by the editor must be known to the
            // warehouse, though the warehouse may know more. The comparison with EntryTypes after
            // the loop is the strict half, where a missing, additional or reordered item fails.
            EXPECT_NE(std::find(warehouse->issueTypes.begin(), warehouse->issueTypes.end(), type),
                      warehouse->issueTypes.end())
                << type;
        }
        // Two empty lists would compare equal in the next check, so an editor offering nothing has
        // to be caught here.
        EXPECT_FALSE(types.isEmpty());
        EXPECT_EQ(types, entry::EntryTypes(m, &StoreInfo::issueTypes));
        expectWarehouseCaptions(*editor->Tv1, m,
                                {{"FactoryName", &FieldCaptions::supplier},
                                 {"ToFactoryName", &FieldCaptions::issueTo},
                                 {"xs", &FieldCaptions::factor}});
    }
    // A decision worth pinning: the grey-cloth issue editor says 成分 where
    // its lists say 称呼.
    EXPECT_EQ(create(Store::GreyCloth)->Tv1->columnByField(QStringLiteral("SPCF"))->caption().toStdString(), "成分");
}

// Checks what a picked parcel puts into a new line: quantity, pieces and date, the order and place
// it comes from, and the destination. The two editors differ in the destination, which the table
// of cases spells out.
TEST_F(IssueEditors, TicksOfTheStockPickerBecomeLinesThatIssueTheWholeParcel)
{
    // The second parcel holds a fractional 30.5 beside the fixture's 100, so a line that took the
    // wrong parcel's remainder or rounded it would show. The parcels are stored before the editors
    // open their picker.
    parcel("PR-2", "坯布", 30.5, 2);
    parcel("WR-2", "外加工", 30.5, 2);
    struct Expect {
        Store member;
        const char* second;
        const char* destination;      // ToFactoryName of a new line
        const char* destinationOrder; // ORDSubIdCK / CKOrderNo
        const char* orderNo;
    };
    // A grey-cloth line starts with its destination blank. An outsourced line starts with the
    // parcel's own place and order as destination: 一厂, S1 and DD-001 are the same values the
    // checks below expect in FromFactoryName, ORDSubIdRK and QCOrderNo.
    const Expect cases[] = {
        {Store::GreyCloth, "PR-2", "", "", ""},
        {Store::Outsourced, "WR-2", "一厂", "S1", "DD-001"},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(memberName(c.member));
        app.clearPrompts();
        auto editor = create(c.member);
        work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
            EXPECT_TRUE(e.CDS_Sub.isEmpty()) << "a new entry starts empty";
            // The fixture's parcel is named last here yet expected in row 0, which shows that the
            // order of ticking does not decide the order of the lines.
            addFromStock(e, {c.second, parcelOf(c.member)});
            // A failed ASSERT inside the lambda leaves just the lambda. It keeps the cell reads
            // from touching rows that do not exist, while the checks after work still run.
            ASSERT_EQ(e.CDS_Sub.recordCount(), 2);
            // In the picker's row order, each with its parcel's whole remainder.
            EXPECT_EQ(cell(e, 0, "FZSPID"), parcelOf(c.member));
            EXPECT_EQ(cell(e, 0, "Qty"), "100");
            EXPECT_EQ(cell(e, 0, "PiQty"), "10");
            EXPECT_EQ(cell(e, 1, "FZSPID"), c.second);
            EXPECT_EQ(cell(e, 1, "Qty"), "30.5");
            EXPECT_EQ(cell(e, 0, "CRTime"), text::DateTime::today().toDateString());
            EXPECT_EQ(cell(e, 0, "SPID"), "");
            EXPECT_EQ(cell(e, 0, "QCOrderNo"), "DD-001");
            EXPECT_EQ(cell(e, 0, "ORDSubIdRK"), "S1");
            EXPECT_EQ(cell(e, 0, "FromFactoryName"), "一厂") << "where the parcel is stored";
            EXPECT_EQ(cell(e, 0, "FromFactoryNo"), "G001");
            EXPECT_EQ(cell(e, 0, "FactoryName"), "织造厂");
            EXPECT_EQ(cell(e, 0, "ToFactoryName"), c.destination);
            EXPECT_EQ(cell(e, 0, "ORDSubIdCK"), c.destinationOrder);
            EXPECT_EQ(cell(e, 0, "CKOrderNo"), c.orderNo);
            EXPECT_EQ(cell(e, 0, "SSType"), c.member == Store::GreyCloth ? "自己" : "");

            // A picker closed without 确定 adds nothing.
            answerWith<TStockPicker>([](TStockPicker& p) { clerk::press(p, "TBClose"); });
            clerk::press(e, "TBAdd");
            EXPECT_EQ(e.CDS_Sub.recordCount(), 2);
        });
        // The editor counts as a dialog itself and comes first, its picker second. The picker
        // opens once more for the cancelled round, so the list is longer than the two entries
        // compared here.
        EXPECT_EQ(dialogs().front(), c.member == Store::GreyCloth ? "frmSXCKOutPut" : "frmWJGCKOutPut");
        EXPECT_EQ(dialogs()[1], c.member == Store::GreyCloth ? "frmSXCKKCSelList" : "frmWJGCKKCSelList");
        EXPECT_EQ(issueLines(), 0) << "nothing is stored before 保存";
    }
}

// Either line of 60 would fit the parcel's 100, but together they ask for 120. The check therefore
// has to add up the lines that share a parcel, and a refusal has to leave the whole entry
// unstored.
TEST_F(IssueEditors, TwoLinesOfSixtyFromAParcelOfHundredAreRefusedAndNeitherIsStored)
{
    for (Store m : kMembers) {
        SCOPED_TRACE(memberName(m));
        app.clearPrompts();
        auto editor = create(m);
        work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
            // Nothing is saved between the two picks, so the same parcel can be picked again. Both
            // lines are then lowered to 60 in the loop below.
            addFromStock(e, {parcelOf(m)});
            addFromStock(e, {parcelOf(m)});
            for (int row : {0, 1}) {
                makeSavable(e, row, plainType(m));
                type(e, row, "Qty", "60");
            }
            clerk::press(e, "TBSave");
            EXPECT_EQ(numbers(e), (Strings{"", ""})) << "numbers of the failed save are cleared";
            EXPECT_EQ(e.CDS_Sub.recordCount(), 2) << "the lines stay";
        });
        // One message stands for the whole refused save, not one for each of the two lines.
        EXPECT_EQ(messages(), (Strings{"出库数大于库存数不能保存!"}));
        EXPECT_EQ(issueLines(), 0);
        // The balance is checked besides the line count, since a save that stopped halfway could
        // remove its lines and still leave the parcel reduced to 40.
        EXPECT_EQ(balance(parcelOf(m)), 100);
    }
}

TEST_F(IssueEditors, EachEditorChecksItsLinesBeforeSaving)
{
    // One way to break an otherwise savable entry. The spoiling is done on the second line while
    // the first stays valid, so a check that looked at the first line alone would let the case
    // through.
    struct Case {
        Store member;
        const char* what;
        std::function<void(TIssueEditor&)> spoil;   // on the second line
        const char* message;                        // empty: the save passes
    };
    using E = TIssueEditor;
    // The cases mark where the rules end. A null quantity is refused but a typed 0 is saved, and a
    // destination of two spaces counts as empty. The transfer case needs type and factory set
    // together, because it is the line's own order and factory in combination that is refused.
    const Case cases[] = {
        {Store::GreyCloth, "no date", [](E& e) { set(e, 1, "CRTime", Value()); }, "出库时间不能为空!"},
        {Store::GreyCloth, "no type", [](E& e) { set(e, 1, "CRType", Value()); }, "出库类型不能为空!"},
        {Store::GreyCloth, "blank destination", [](E& e) { set(e, 1, "ToFactoryName", Value("  ")); },
         "出到加工厂不能为空!"},
        {Store::GreyCloth, "no quantity", [](E& e) { set(e, 1, "Qty", Value()); }, "数量不能为空!"},
        {Store::GreyCloth, "no pieces", [](E& e) { set(e, 1, "PiQty", Value()); }, "匹数不能为空!"},
        {Store::GreyCloth, "processing without order",
         [](E& e) { set(e, 1, "CRType", Value("加工出库")); set(e, 1, "CKOrderNo", Value("")); },
         "加工出库的数据出到订单号不能为空!"},
        {Store::GreyCloth, "another type without order", [](E& e) { set(e, 1, "CRType", Value("退货出库")); }, ""},
        {Store::GreyCloth, "zero quantity", [](E& e) { type(e, 1, "Qty", "0"); }, ""},
        {Store::Outsourced, "no order to go to", [](E& e) { set(e, 1, "CKOrderNo", Value("")); },
         "出到订单号不能为空!"},
        {Store::Outsourced, "transfer to its own order line and factory",
         [](E& e) { set(e, 1, "CRType", Value("平移出库")); set(e, 1, "ToFactoryName", Value("一厂")); },
         "同一单号，同一工厂不能平移数据!"},
        {Store::AwaitingInspection, "no order to go to", [](E& e) { set(e, 1, "CKOrderNo", Value()); }, "出到订单号不能为空!"},
        {Store::AwaitingInspection, "no pieces", [](E& e) { set(e, 1, "PiQty", Value()); }, "匹数不能为空!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(memberName(c.member)) + ": " + c.what);
        app.clearPrompts();
        // The cases share one database, and those that pass leave two lines behind. Without this
        // delete the next count of lines would be wrong. Deleting by SQL goes past the editor's
        // own booking, so the parcel's remainder has to be recomputed separately.
        db.execute("delete from CK_SXPB_CR where CRFlag='出库'");
        data::Query recompute(&db);
        movement::RecomputeParcel(recompute, parcelOf(c.member));
        auto editor = create(c.member);
        // Minus one is no row, so a run cut short before the focus is read cannot be taken for a
        // result. The row is read inside work, while the editor is still running.
        int focused = -1;
        work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
            addFromStock(e, {parcelOf(c.member)});
            addFromStock(e, {parcelOf(c.member)});
            for (int row : {0, 1}) {
                makeSavable(e, row, plainType(c.member));
                type(e, row, "Qty", "10");
            }
            c.spoil(e);
            // The focus is put on the valid first line so that finding it on row 1 afterwards
            // proves that the failed check moved it, not that it was left there by adding the
            // lines.
            e.Tv1->setFocusedRow(0);
            clerk::press(e, "TBSave");
            focused = e.Tv1->focusedRow();
        });
        // The test looks at the first character: an empty message marks a case that must save, and
        // then both lines are expected in the database.
        if (*c.message) {
            EXPECT_EQ(messages(), (Strings{c.message}));
            EXPECT_EQ(focused, 1) << "the failing line becomes current";
            EXPECT_EQ(issueLines(), 0);
        } else {
            EXPECT_EQ(messages(), (Strings{"保存成功!"}));
            EXPECT_EQ(issueLines(), 2);
        }
    }
}

// Saving an empty entry must end silently, with neither a complaint nor 保存成功!, so a clerk is not
// told that something was stored.
TEST_F(IssueEditors, SaveWithoutLinesDoesNothing)
{
    auto editor = create(Store::AwaitingInspection);
    work<TIssueEditor>(*editor, [](TIssueEditor& e) { clerk::press(e, "TBSave"); });
    EXPECT_TRUE(messages().empty());
}

// Covers the update path. Lines that have a number keep it, the parcel is booked with the new
// quantity in place of the old one, and the editing clerk and date are written.
TEST_F(IssueEditors, ASecondSaveDrawsNoNumbersAndSignsTheUpdate)
{
    parcel("PR-2", "坯布", 50, 5);
    auto editor = create(Store::GreyCloth);
    Strings first, second;
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Store::GreyCloth), "PR-2"});
        makeSavable(e, 0, "损耗出库");
        // The second line comes from another parcel and has its factor emptied below, so the save
        // has a null to turn into 0. It is not edited between the two saves.
        makeSavable(e, 1, "退货出库");
        type(e, 0, "Qty", "40");
        set(e, 1, "xs", Value());
        clerk::press(e, "TBSave");
        first = numbers(e);
        // Only row 0 changes before the second save, yet the loop below expects the editing clerk
        // and today's date on both stored lines.
        type(e, 0, "Qty", "45");
        clerk::press(e, "TBSave");
        second = numbers(e);
        // Width, height and focused column settle what the saved picture shows. None of the later
        // checks depends on them.
        e.resize(2020, 300);
        e.Tv1->setFocusedColumn(e.Tv1->columnByField(QStringLiteral("SPID")));
        saveArtefact(e, "issue_editor.png");
    });
    EXPECT_EQ(messages(), (Strings{"保存成功!", "保存成功!"}));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].substr(0, 2), "PC");
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(second, first);
    EXPECT_EQ(issueLines(), 2);
    for (const std::string& n : first) {
        SCOPED_TRACE(n);
        EXPECT_EQ(textOf("select Filler from CK_SXPB_CR where SPID='" + n + "'"), "李四");
        EXPECT_EQ(textOf("select Editer from CK_SXPB_CR where SPID='" + n + "'"), "李四");
        EXPECT_EQ(textOf("select substr(EditTime,1,10) from CK_SXPB_CR where SPID='" + n + "'"),
                  text::DateTime::today().toDateString());
        // Joining the three columns checks them in one comparison, and a null in one of them makes
        // the joined text null, so it would fail as well. An issue line carries the quantity sign
        // -1.
        EXPECT_EQ(textOf("select CKName||CRFlag||CRQtyFlag from CK_SXPB_CR where SPID='" + n + "'"), "坯布出库-1");
    }
    // 100 less the corrected 45 gives 55. Had the second save booked on top of the first, 100 - 40
    // - 45 would leave 15.
    EXPECT_EQ(balance(parcelOf(Store::GreyCloth)), 55);
    EXPECT_EQ(number("select xs from CK_SXPB_CR where SPID='" + first[1] + "'"), 0) << "an empty factor is stored as 0";
}

// Follows one line through three saves: as a sale it gets its receivable row, saved again it must
// not get a second one, and as a loss it must give the row up.
TEST_F(IssueEditors, AGreyClothSaleKeepsOneReceivableRowUntilItsTypeChanges)
{
    auto editor = create(Store::GreyCloth);
    std::string issue;
    // The lambda holds issue by reference and builds its query when called, so it gives a useful
    // count only after the first save has supplied the line's number.
    auto receivables = [&] {
        return count("select count(*) from YF_Money_CR where MainId='" + issue + "' and YFName='坯布销售'");
    };
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Store::GreyCloth)});
        set(e, 0, "CRType", Value("销售出库"));
        set(e, 0, "ToFactoryNo", Value("K001"));
        set(e, 0, "ToFactoryName", Value("东方服饰"));
        type(e, 0, "Qty", "40");
        type(e, 0, "PiQty", "4");
        clerk::press(e, "TBSave");
        issue = cell(e, 0, "SPID");
        // Nothing was changed since the first save. This is the case where a save that simply
        // inserted its receivable row would leave two.
        clerk::press(e, "TBSave");
        EXPECT_EQ(receivables(), 1) << "saved twice, one row";
        EXPECT_EQ(number("select Qty from YF_Money_CR where MainId='" + issue + "'"), 40);
        EXPECT_EQ(number("select PS from YF_Money_CR where MainId='" + issue + "'"), 4);
        EXPECT_EQ(textOf("select FactoryName from YF_Money_CR where MainId='" + issue + "'"), "东方服饰");
        set(e, 0, "CRType", Value("损耗出库"));
        clerk::press(e, "TBSave");
        EXPECT_EQ(receivables(), 0);
    });
    EXPECT_EQ(messages(), (Strings{"保存成功!", "保存成功!", "保存成功!"}));
    // The customer's row in YF_Money_KC is expected to remain even though the receivable that went
    // with it has been withdrawn.
    EXPECT_EQ(count("select count(*) from YF_Money_KC where FactoryName='东方服饰'"), 1);
}

// The grey-cloth editor's delete takes every register row of the line, its
// automatic row and any row entered by hand under its number.
TEST_F(IssueEditors, DeletingAGreyClothSaleTakesEveryRegisterRowOfTheLine)
{
    auto editor = create(Store::GreyCloth);
    // This local string hides the number() query helper that other tests call, so that helper
    // cannot be used by its plain name in this test.
    std::string number;
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Store::GreyCloth)});
        set(e, 0, "CRType", Value("销售出库"));
        set(e, 0, "ToFactoryName", Value("东方服饰"));
        type(e, 0, "Qty", "40");
        clerk::press(e, "TBSave");
        number = cell(e, 0, "SPID");
        // The three rows separate the possible conditions of the delete. YS-9 shares line number
        // and name with the automatic row, YS-10 shares the number only, and YS-11 has the name
        // but another line's number. Only a delete by MainId alone removes the first two and
        // spares the third.
        insert("YF_Money_CR", {{"YFID", "YS-9"}, {"MainId", number}, {"YFName", "坯布销售"}, {"YFType", "手工"},
                               {"CRType", "应收款登记"}});
        insert("YF_Money_CR", {{"YFID", "YS-10"}, {"MainId", number}, {"YFName", "运费"}, {"YFType", "手工"},
                               {"CRType", "应收款登记"}});
        insert("YF_Money_CR", {{"YFID", "YS-11"}, {"MainId", "PC-OTHER"}, {"YFName", "坯布销售"}});
        // The answer has to be queued before the button is pressed, because the question is asked
        // and answered within that press.
        app.scriptAnswer(ui::ModalResult::Yes);
        clerk::press(e, "TBDel");
        EXPECT_TRUE(e.CDS_Sub.isEmpty());
    });
    EXPECT_EQ(messages(), (Strings{"保存成功!", "确定要删除数据吗？"}));
    EXPECT_EQ(issueLines(), 0);
    // The saved sale had brought the parcel down to 60, so 100 shows that deleting gives the 40
    // back.
    EXPECT_EQ(balance(parcelOf(Store::GreyCloth)), 100);
    EXPECT_EQ(count("select count(*) from YF_Money_CR where MainId='" + number + "'"), 0);
    EXPECT_EQ(textOf("select YFID from YF_Money_CR"), "YS-11") << "another line's row stays";
}

// The editor asks before deleting a stored line and checks no inspection
// record: a line inspected since its save is deleted as any other (the list
// refuses it).
TEST_F(IssueEditors, DeleteAsksForStoredLinesOnlyAndTakesAnInspectedLineToo)
{
    auto editor = create(Store::AwaitingInspection);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        clerk::press(e, "TBDel");   // nothing on an empty grid
        addFromStock(e, {parcelOf(Store::AwaitingInspection)});
        clerk::press(e, "TBDel");   // never saved: gone without a question
        EXPECT_TRUE(e.CDS_Sub.isEmpty());
        EXPECT_TRUE(messages().empty());

        // Two lines of 20 are stored, which takes the parcel to 80 - 20 = 60. One is used for the
        // No answer and the other for Yes, so the final balance of 80 shows that exactly one
        // line's quantity came back.
        addFromStock(e, {parcelOf(Store::AwaitingInspection)});
        addFromStock(e, {parcelOf(Store::AwaitingInspection)});
        for (int row : {0, 1}) {
            makeSavable(e, row, "检验出库");
            type(e, row, "Qty", "20");
        }
        clerk::press(e, "TBSave");
        // The inspection record is tied to the first line through its number, so it can be written
        // only after the save has drawn one.
        insert("WFB_MJJY", {{"APID", cell(e, 0, "SPID")}});
        // Deleting acts on the focused line. The focus goes to row 1 for the refusal and to the
        // inspected row 0 for the deletion.
        e.Tv1->setFocusedRow(1);
        app.scriptAnswer(ui::ModalResult::No);
        clerk::press(e, "TBDel");   // No changes nothing
        EXPECT_EQ(e.CDS_Sub.recordCount(), 2);
        e.Tv1->setFocusedRow(0);
        app.scriptAnswer(ui::ModalResult::Yes);
        clerk::press(e, "TBDel");   // inspected, deleted all the same
        EXPECT_EQ(e.CDS_Sub.recordCount(), 1);
    });
    EXPECT_EQ(messages(), (Strings{"保存成功!", "确定要删除数据吗？", "确定要删除数据吗？"}));
    EXPECT_EQ(app.prompts().back().icon, ui::MsgIcon::Question);
    EXPECT_EQ(issueLines(), 1);
    EXPECT_EQ(balance(parcelOf(Store::AwaitingInspection)), 80);
}

// A 数量 that is no number is refused aloud, and the line keeps its
// quantity; typed into the cell's editor, the text stays in its cell (Enter
// and the arrows do not leave it) until the clerk corrects it or drops it
// with Esc.
TEST_F(IssueEditors, AQuantityThatIsNoNumberIsRefusedAloudAndKeepsItsCell)
{
    auto editor = create(Store::GreyCloth);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Store::GreyCloth)});
        addFromStock(e, {parcelOf(Store::GreyCloth)});
        grid::Column* qty = e.Tv1->columnByField(QStringLiteral("Qty"));
        // Reads the value in the dataset, not the text shown in the grid, so a refused text that
        // merely looked reverted would not pass.
        auto quantity = [&](int row) { return e.CDS_Sub.valueAt(row, e.CDS_Sub.fieldIndex("Qty")).asFloat(); };
        // The texts catch lenient number reading: common parsers accept nan as a float, and 1O0
        // has a letter O, so reading just its leading digits would give 1. Text set this way is
        // reported with a closing full stop, while the messages from the cell's editor further
        // down have none.
        for (const char* typed : {"abc", "nan", "1O0"}) {
            SCOPED_TRACE(typed);
            app.clearPrompts();
            EXPECT_FALSE(e.Tv1->setCellText(0, qty, QString::fromUtf8(typed)));
            EXPECT_EQ(messages(), Strings{"无效的数值: " + std::string(typed) + "."});
            EXPECT_EQ(quantity(0), 100);
        }

        QAbstractItemView* tree = e.Tv1->rowsView();
        // Qt gives keyboard focus only within the active window, so the hasFocus checks need the
        // window to be active before the first key is sent.
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        // Returns a QPointer because a closing editor deletes its widget. The pointer then turns
        // null instead of dangling, and the open check below relies on that.
        auto openEditor = [&] {
            e.Tv1->setFocusedRow(0);
            e.Tv1->setFocusedColumn(qty);
            EXPECT_TRUE(e.Tv1->showEditor());
            return QPointer<QLineEdit>(tree->findChild<QLineEdit*>(QStringLiteral("cellEditor")));
        };
        auto open = [&](const QPointer<QLineEdit>& edit) {
            QCoreApplication::processEvents();   // the view commits on its next turn
            // processEvents does not by itself carry out deferred deletions posted at this level,
            // so they are sent explicitly. Otherwise a closed editor could linger as an object and
            // be mistaken for an open one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return edit && edit->isVisible();
        };
        // The cell's editor takes what its number check lets through, a sign
        // alone among it.
        QPointer<QLineEdit> edit = openEditor();
        ASSERT_TRUE(edit);
        app.clearPrompts();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // The x is filtered out as it is typed and the minus gets through, since a negative number
        // may begin with it. That leaves an unfinished text that has to be refused on leaving the
        // cell.
        QTest::keyClicks(edit, QStringLiteral("x-"));
        EXPECT_EQ(edit->text(), QStringLiteral("-"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(open(edit));
        EXPECT_TRUE(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Down);
        EXPECT_TRUE(open(edit));
        // Clicking another row is the third way out after Enter and the down arrow. It must also
        // leave the dataset's current record at 0, or the pending text would belong to a line that
        // is no longer current.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, clerk::cellCentre(*e.Tv1, 1, "Qty"));
        EXPECT_TRUE(open(edit));
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(e.CDS_Sub.recNo(), 0);
        EXPECT_EQ(edit->text(), QStringLiteral("-"));
        // One message for each of the three attempts, so a single attempt neither stays silent nor
        // reports twice.
        EXPECT_EQ(messages(), (Strings{"无效的数值: -", "无效的数值: -", "无效的数值: -"}));
        // Selecting everything makes the typing replace the minus. Without it the cell would hold
        // -40, which is a readable number and would be accepted.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("40"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(open(edit));
        EXPECT_EQ(quantity(0), 40);

        edit = openEditor();
        ASSERT_TRUE(edit);
        edit->setText(QStringLiteral("-"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(open(edit));
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_FALSE(open(edit));
        EXPECT_EQ(quantity(0), 40);
        // The second round adds a single message, from Enter. Escape discards the text without
        // complaint, and the quantity stays at the 40 accepted before.
        EXPECT_EQ(messages().size(), 4u);
    });
}

// 保存 takes the text of the cell being typed as leaving the cell does; a
// text the grid cannot read stops it there.
TEST_F(IssueEditors, SaveTakesTheCellBeingTypedAndStopsAtATextThatIsNoNumber)
{
    auto editor = create(Store::GreyCloth);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Store::GreyCloth)});
        makeSavable(e, 0, "损耗出库");
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        // Leaves the text in the open editor without confirming it, which is the state the save
        // has to deal with. The editor is looked up by its object name on every call.
        auto typeQuantity = [&](const QString& text) {
            e.Tv1->setFocusedRow(0);
            e.Tv1->setFocusedColumn(e.Tv1->columnByField(QStringLiteral("Qty")));
            EXPECT_TRUE(e.Tv1->showEditor());
            auto* edit = e.Tv1->rowsView()->findChild<QLineEdit*>(QStringLiteral("cellEditor"));
            ASSERT_TRUE(edit);
            edit->selectAll();
            QTest::keyClicks(edit, text);
        };
        typeQuantity(QStringLiteral("-"));
        // The click arrives while the sign is still in the cell. The save has to stop there: one
        // message about the number, no 保存成功! and no stored line.
        QTest::mouseClick(e.TBSave, Qt::LeftButton);
        EXPECT_EQ(issueLines(), 0);
        EXPECT_EQ(messages(), Strings{"无效的数值: -"});
        QTest::keyClick(e.Tv1->rowsView()->findChild<QLineEdit*>(QStringLiteral("cellEditor")), Qt::Key_Escape);
        // The dropped editor is deleted now. Otherwise the next lookup by the same object name
        // could find the old widget and type into it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        typeQuantity(QStringLiteral("40"));
        QTest::mouseClick(e.TBSave, Qt::LeftButton);
    });
    EXPECT_EQ(messages(), (Strings{"无效的数值: -", "保存成功!"}));
    // The query needs no line number because the first attempt stored nothing, so the line with 40
    // is the only issue line there is.
    EXPECT_EQ(number("select Qty from CK_SXPB_CR where CRFlag='出库'"), 40);
    EXPECT_EQ(balance(parcelOf(Store::GreyCloth)), 60);
}

// 新增 takes the cell being typed first as 保存 does: a sign alone stops it
// before the stock picker opens, and stays in its cell, so neither 新增 nor
// 保存 go on; a number typed is in the line before the picker's lines come.
TEST_F(IssueEditors, AddTakesTheCellBeingTypedAndStopsAtATextThatIsNoNumber)
{
    auto editor = create(Store::GreyCloth);
    // It has to exist before any cell is edited, as the last check expects it to have seen no
    // item-view warning during the whole session.
    const clerk::ItemViewWarnings warnings;
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Store::GreyCloth)});
        makeSavable(e, 0, "损耗出库");
        // Clears the editor and the picker already opened from the record, so that an empty dialog
        // list below means that 新增 opened no picker.
        app.clearPrompts();
        QLineEdit* edit = clerk::typeIntoCell(*e.Tv1, 0, "Qty", QStringLiteral("-"));
        ASSERT_TRUE(edit);
        for (const char* button : {"TBAdd", "TBSave"}) {
            SCOPED_TRACE(button);
            clerk::click(e, button);
            // Comparing pointers demands the very same editor widget, not one closed and opened
            // again with the text put back.
            EXPECT_EQ(clerk::openCellEditor(*e.Tv1), edit);
            EXPECT_EQ(edit->text(), QStringLiteral("-"));
        }
        EXPECT_EQ(messages(), (Strings{"无效的数值: -", "无效的数值: -"}));
        EXPECT_TRUE(dialogs().empty());
        EXPECT_EQ(e.CDS_Sub.recordCount(), 1);

        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("40"));
        // The picker's answer is queued only now. During the refused clicks no picker was to open,
        // so none had to be answered.
        answerWith<TStockPicker>([](TStockPicker& p) {
            clerk::press(p, "TBRafresh");
            clerk::tick(*p.Tv1, 0);
            clerk::press(p, "ToolButton1");
        });
        clerk::click(e, "TBAdd");
        ASSERT_EQ(e.CDS_Sub.recordCount(), 2);
        // Row 0 shows 40 because its open cell was taken before the new line came. Row 1 still
        // offers the full 100, since the 40 is not yet saved and has not reduced the parcel.
        EXPECT_EQ(cell(e, 0, "Qty"), "40");
        EXPECT_EQ(cell(e, 1, "Qty"), "100");
        makeSavable(e, 1, "损耗出库");
        // The 25 is again left unconfirmed when the save is clicked, so the stored sum of 65 and
        // the balance of 100 - 65 = 35 depend on the save taking it.
        clerk::typeIntoCell(*e.Tv1, 1, "Qty", QStringLiteral("25"));
        clerk::click(e, "TBSave");
    });
    EXPECT_EQ(messages().back(), "保存成功!");
    EXPECT_EQ(number("select sum(Qty) from CK_SXPB_CR where CRFlag='出库'"), 65);
    EXPECT_EQ(balance(parcelOf(Store::GreyCloth)), 35);
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
}

TEST_F(IssueEditors, TheOutsourcedEditorShowsCustomerAndCodeButNeverSavesThem)
{
    std::string number;
    auto editor = create(Store::Outsourced);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Store::Outsourced)});
        // A new line does show both values, which come with the picked parcel. That makes their
        // absence after reopening meaningful further down.
        EXPECT_EQ(cell(e, 0, "CustomerNoName"), "东方服饰");
        EXPECT_EQ(cell(e, 0, "SPCode"), "CP-1");
        for (const char* f : {"CustomerNoName", "SPCode"})
            EXPECT_FALSE(e.Tv1->canEdit(0, e.Tv1->columnByField(QString::fromUtf8(f)))) << f;
        EXPECT_TRUE(e.Tv1->canEdit(0, e.Tv1->columnByField(QStringLiteral("gx"))));
        type(e, 0, "gx", "染色");
        makeSavable(e, 0, "加工出库");
        type(e, 0, "Qty", "25");
        clerk::press(e, "TBSave");
        number = cell(e, 0, "SPID");
    });
    EXPECT_EQ(number.substr(0, 2), "WC");
    EXPECT_EQ(textOf("select GX from CK_SXPB_CR where SPID='" + number + "'"), "染色");

    // Opened again: the stored line with its orders' numbers and colours.
    auto again = create(Store::Outsourced);
    // The number must be set before work runs the editor, because it decides whether the editor
    // starts empty or with the stored line.
    again->EditSPID = QString::fromStdString(number);
    work<TIssueEditor>(*again, [&](TIssueEditor& e) {
        ASSERT_EQ(e.CDS_Sub.recordCount(), 1);
        // Blank here, though the same line showed both values before its save: this is the proof
        // that they were not stored. The order numbers and the colour are expected to be filled on
        // reopening.
        EXPECT_EQ(cell(e, 0, "CustomerNoName"), "");
        EXPECT_EQ(cell(e, 0, "SPCode"), "");
        EXPECT_EQ(cell(e, 0, "OrderNo"), "DD-001");
        EXPECT_EQ(cell(e, 0, "OrderNoCK"), "DD-001");
        EXPECT_EQ(cell(e, 0, "PRTColor"), "大红");
        EXPECT_EQ(cell(e, 0, "Qty"), "25");
    });

    // The awaiting-inspection editor takes and saves both.
    auto awaiting = create(Store::AwaitingInspection);
    work<TIssueEditor>(*awaiting, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Store::AwaitingInspection)});
        // The typed customer differs from what the parcel brings, so finding it in the database
        // shows that the clerk's entry was saved and not the parcel's value.
        type(e, 0, "CustomerNoName", "新客户");
        type(e, 0, "Qty", "5");
        makeSavable(e, 0, "检验出库");
        clerk::press(e, "TBSave");
        number = cell(e, 0, "SPID");
    });
    EXPECT_EQ(textOf("select CustomerNoName from CK_SXPB_CR where SPID='" + number + "'"), "新客户");
}

TEST_F(IssueEditors, ColumnButtonsFillTheDestination)
{
    auto editor = create(Store::GreyCloth);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Store::GreyCloth)});
        // The picker's answer is queued before the column button is pressed. locate makes the
        // wanted record current, and the double click then takes it.
        auto choose = [&](const char* code) {
            answerWith<TCatalogPicker>([code](TCatalogPicker& p) {
                ASSERT_TRUE(p.CDS_HZ.locate("ZdyCode", Value(code)));
                p.Tv2DblClick();
            });
            ASSERT_TRUE(e.Tv1->pressButton(0, e.Tv1->columnByField(QStringLiteral("ToFactoryName"))));
        };
        set(e, 0, "CRType", Value("销售出库"));
        // The line's type decides which catalogue the button opens. The list of dialogs at the end
        // shows frmZdyAttachment for the sale and frmZdyAttachGYS for the processing issue, so the
        // type has to be set before each choice.
        choose("K001");
        EXPECT_EQ(cell(e, 0, "ToFactoryName"), "东方服饰");
        EXPECT_EQ(cell(e, 0, "ToFactoryNo"), "K001");
        set(e, 0, "CRType", Value("加工出库"));
        choose("G002");
        EXPECT_EQ(cell(e, 0, "ToFactoryName"), "二厂");

        answerWith<TfrmProductOrderListSel>([](TfrmProductOrderListSel& p) {
            clerk::type(p, "OrderNoM", "DD-002");
            clerk::enter(p, "OrderNoM");
            // DD-002 has more than one order line, so the wanted one must be made current before
            // confirming. S3 brings its own colour 白 and fills the main and sub ids along with the
            // order number.
            ASSERT_TRUE(p.Order_Main.locate("SubId", Value("S3")));
            clerk::press(p, "ToolButton3");
        });
        ASSERT_TRUE(e.Tv1->pressButton(0, e.Tv1->columnByField(QStringLiteral("CKOrderNo"))));
        EXPECT_EQ(cell(e, 0, "CKOrderNo"), "DD-002");
        EXPECT_EQ(cell(e, 0, "ORDMainIdCK"), "M2");
        EXPECT_EQ(cell(e, 0, "ORDSubIdCK"), "S3");
        EXPECT_EQ(cell(e, 0, "PRTColor"), "白");
        EXPECT_EQ(cell(e, 0, "SOrddefstr1"), "W03");

        // The entry is stored before the help window opens so that the window can list it. Its
        // Note is what the window shows under 英文名称.
        insert("KH_ZDY", {{"ZDYNo", "T1"}, {"ZDYName", "金华纺织"}, {"Type", "OrdDefStr2"}, {"Note", "Jinhua"}});
        answerWith<TfrmZDYHelp>([](TfrmZDYHelp& w) {
            EXPECT_EQ(w.caption(), QStringLiteral("公司抬头"));
            EXPECT_EQ(w.V1Name->caption(), QStringLiteral("中文名称"));
            EXPECT_EQ(w.V1Note->caption(), QStringLiteral("英文名称"));
            EXPECT_TRUE(w.V1Note->isVisible());
            ASSERT_TRUE(w.ClientDataSet1.locate("ZDYName", Value("金华纺织")));
            clerk::press(w, "ToolButton1");
        });
        ASSERT_TRUE(e.Tv1->pressButton(0, e.Tv1->columnByField(QStringLiteral("SYRName"))));
        EXPECT_EQ(cell(e, 0, "SYRName"), "金华纺织");
        type(e, 0, "SYRName", "手写抬头");   // the heading also takes typing
        EXPECT_EQ(cell(e, 0, "SYRName"), "手写抬头");
    });
    // The whole list is compared in order, so a button that opened a wrong window, or one window
    // too many, fails even if the cells came out right.
    EXPECT_EQ(dialogs(), (Strings{"frmSXCKOutPut", "frmSXCKKCSelList", "frmZdyAttachment", "frmZdyAttachGYS",
                                  "frmProductOrderListSel", "frmZDYHelp"}));
}

TEST_F(IssueEditors, SeveralLinesFromOrderLinesDrawOnOneParcel)
{
    // The new parcel holds 40, unlike the fixture's 100, so a line filled from the wrong parcel
    // would show.
    parcel("DR-2", "待检布", 40, 4);
    auto editor = create(Store::AwaitingInspection);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        answerWith<TfrmDDDJBCKKCSelList>([](TfrmDDDJBCKKCSelList& p) {
            EXPECT_TRUE(p.ToolButton1->isVisibleTo(&p));
            clerk::press(p, "TBRafresh");
            ASSERT_TRUE(p.CDS_Main.locate("SPID", Value("DR-2")));
            // The focused row of the upper grid chooses the parcel, and the ticks in the lower
            // grid choose the order lines. One parcel and three ticks give three lines.
            p.Tv1->setFocusedRow(p.CDS_Main.recNo());
            // The ticks are placed by looking up each id's row, and in the order S3, S1, S2, so
            // that lines arriving as S1, S2, S3 cannot owe their order to the ticking.
            const Strings lines = column(p.CDS_Order, "SubId");
            for (const char* id : {"S3", "S1", "S2"})
                clerk::tick(*p.TV2, int(std::find(lines.begin(), lines.end(), id) - lines.begin()));
            clerk::press(p, "ToolButton1");
        });
        clerk::press(e, "ToolButton2");
        ASSERT_EQ(e.CDS_Sub.recordCount(), 3);
        Strings orderLines;
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(cell(e, row, "FZSPID"), "DR-2");
            EXPECT_EQ(cell(e, row, "Qty"), "40");
            EXPECT_EQ(cell(e, row, "QCOrderNo"), "DD-001") << "from the parcel";
            EXPECT_EQ(cell(e, row, "RCGangNo"), "G100");
            orderLines.push_back(cell(e, row, "ORDSubIdCK"));
        }
        EXPECT_EQ(orderLines, (Strings{"S1", "S2", "S3"})) << "in the picker's order";
        // Row 1 keeps both orders apart: QCOrderNo stays DD-001, where the parcel comes from,
        // while CKOrderNo is DD-002, where the cloth goes.
        EXPECT_EQ(cell(e, 1, "CKOrderNo"), "DD-002");
        EXPECT_EQ(cell(e, 1, "ORDMainIdCK"), "M2");
        EXPECT_EQ(cell(e, 1, "PRTColor"), "藏青");
        EXPECT_EQ(cell(e, 1, "SOrddefstr1"), "R01") << "色号 stays the parcel's";
        for (int row = 0; row < 3; ++row)
            makeSavable(e, row, "检验出库");
        clerk::press(e, "TBSave");   // three times the whole remainder
    });
    // Each line took the full 40, so together they ask for 120 of a parcel that holds 40. Dividing
    // the quantity among the lines is left to the clerk.
    EXPECT_EQ(messages(), (Strings{"出库数大于库存数不能保存!"}));
    EXPECT_EQ(issueLines(), 0);
}

TEST_F(IssueEditors, OneKeyReplaceCopiesTheTickedFieldsOfTheFocusedLine)
{
    auto editor = create(Store::AwaitingInspection);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        for (int i = 0; i < 3; ++i)
            addFromStock(e, {parcelOf(Store::AwaitingInspection)});
        // The middle line gets values unlike its neighbours, so the test can tell copying from the
        // focused line from copying from the first or the last.
        type(e, 1, "PiQty", "3");
        type(e, 1, "Qty", "7");
        set(e, 1, "RCGangNo", Value(" G777 "));
        clerk::press(e, "ToolButton1");
        ASSERT_TRUE(e.Panel4->isVisible());
        // The checkboxes are addressed by position, so their number is asserted before indexing
        // and the text of the one at position 2 is pinned down.
        ASSERT_EQ(e.ReplaceChecks.size(), 7u);
        EXPECT_EQ(e.ReplaceChecks[2]->text(), QStringLiteral("匹    数"));
        e.Tv1->setFocusedRow(1);
        e.ReplaceChecks[2]->setChecked(true);
        e.Button2->click();
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(cell(e, row, "PiQty"), "3");
            EXPECT_EQ(cell(e, row, "Qty"), row == 1 ? "7" : "100") << "only the ticked field";
        }
        // The first tick is taken back so that the second run copies the vat number alone. The
        // source is typed with surrounding blanks, and G777 is expected without them on all three
        // rows, the source line included.
        e.ReplaceChecks[2]->setChecked(false);
        e.ReplaceChecks[6]->setChecked(true);   // 染厂缸号
        e.Tv1->setFocusedRow(1);
        e.Button2->click();
        EXPECT_EQ(column(e.CDS_Sub, "RCGangNo"), (Strings{"G777", "G777", "G777"}));
        e.Image2Click();
        EXPECT_FALSE(e.Panel4->isVisible());
    });
    EXPECT_EQ(issueLines(), 0) << "nothing reaches the database before 保存";
}

TEST_F(IssueEditors, AStoredLineKeepsItsTypeInTheOutsourcedEditor)
{
    auto editor = create(Store::Outsourced);
    work<TIssueEditor>(*editor, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Store::Outsourced)});
        makeSavable(e, 0, "加工出库");
        type(e, 0, "Qty", "10");
        clerk::press(e, "TBSave");
        // Added after the save, so the grid holds a stored line in row 0 and an unstored one in
        // row 1 for the comparison.
        addFromStock(e, {parcelOf(Store::Outsourced)});
        // From here on this pointer hides the type() helper inside the lambda, which is why the
        // last change goes through setCellText.
        grid::Column* type = e.Tv1->columnByField(QStringLiteral("CRType"));
        // Presses on the line's Note cell, away from the type column itself. Each line is pressed
        // before its lock is asked for, as a clerk would reach it.
        auto press = [&](int row) {
            QTest::mousePress(e.Tv1->rowsView()->viewport(), Qt::LeftButton, {},
                              clerk::cellCentre(*e.Tv1, row, "Note"));
            QTest::mouseRelease(e.Tv1->rowsView()->viewport(), Qt::LeftButton, {},
                                clerk::cellCentre(*e.Tv1, row, "Note"));
        };
        e.resize(1215, 502);
        press(0);
        EXPECT_FALSE(e.Tv1->canEdit(0, type)) << "stored";
        press(1);
        EXPECT_TRUE(e.Tv1->canEdit(1, type)) << "not stored yet";
        // Being editable is not enough: the grid must also accept another of the warehouse's types
        // for the unsaved line.
        EXPECT_TRUE(e.Tv1->setCellText(1, type, QStringLiteral("回修出库")));
    });

    // The grey-cloth editor never locks it.
    auto grey = create(Store::GreyCloth);
    work<TIssueEditor>(*grey, [&](TIssueEditor& e) {
        addFromStock(e, {parcelOf(Store::GreyCloth)});
        makeSavable(e, 0, "损耗出库");
        type(e, 0, "Qty", "10");
        clerk::press(e, "TBSave");
        // The same steps as for the outsourced editor, a saved line and a press on its row, so
        // that the differing answer comes from the editor and not from the way it was used.
        QTest::mousePress(e.Tv1->rowsView()->viewport(), Qt::LeftButton, {}, clerk::cellCentre(*e.Tv1, 0, "Note"));
        EXPECT_TRUE(e.Tv1->canEdit(0, e.Tv1->columnByField(QStringLiteral("CRType"))));
    });
}
