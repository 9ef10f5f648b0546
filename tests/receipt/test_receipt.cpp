/*
 * Drives the three warehouse receipt editors as a clerk would, pressing toolbar buttons, typing
 * into grid cells and answering pickers, then checks what they show and store. Most tests build an
 * editor, set its inputs, and pass work a lambda that acts on the window; SQL counts on CK_SXPB_CR
 * and YF_Money_CR follow to show what reached the tables. Answers to questions and pickers are
 * queued before the press that needs them. The record of prompts lives on the shared app object,
 * so loops that read it clear it at the start of a case.
 */
#include "receipt_fixture.h"

#include "database/warehouse_kinds.h"
#include "tests/support/captions.h"
#include "tests/support/grid_pixels.h"
#include "tests/support/pixels.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace {

using data::Value;
using ui::ModalResult;
using Strings = std::vector<std::string>;

// Loops over this array run the same steps once per editor; branches on the member inside them
// mark where the three editors differ.
const Store kMembers[] = {Store::GreyCloth, Store::Outsourced, Store::AwaitingInspection};

using ReceiptEditors = ReceiptTest;

// Each member shows its caption and toolbar; its 入库类型 list offers what
// its warehouse's row names, every item a type that the warehouse's receipt
// lines carry; the columns whose caption is the warehouse's carry its own.
TEST_F(ReceiptEditors, EachMemberShowsItsCaptionToolbarAndTypeList)
{
    // One expected look per member. The tools are listed in toolbar order, because the comparison
    // below is between vectors and so depends on order and count.
    struct Case {
        Store member;
        const char* caption;
        Strings tools;
    };
    const Case cases[] = {
        {Store::GreyCloth, "坯布入库", {"TBSave", "TBAdd", "TBDel", "TBClose"}},
        {Store::Outsourced, "外加工入库", {"TBSave", "TBAdd", "TBDel", "TBClose"}},
        {Store::AwaitingInspection, "待检布入库", {"TBSave", "ToolButton1", "TBAdd", "TBDel", "ToolButton2", "TBClose"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto editor = create(c.member);
        EXPECT_EQ(editor->caption().toStdString(), c.caption);
        Strings tools;
        // Object names are gathered in the order the toolbar returns its buttons, so an added,
        // missing or moved button fails the comparison.
        for (ui::ToolButton* b : editor->ToolBar1->buttons())
            tools.push_back(b->objectName().toStdString());
        EXPECT_EQ(tools, c.tools);

        // The caption check reads the editor, but the type check needs the warehouse row. A null
        // result has to end the test here, since the row is dereferenced in the loop below.
        const database::WarehouseKind* warehouse = database::FindWarehouse(Info(c.member).name);
        ASSERT_TRUE(warehouse);
        QStringList types;
        // The loop proves that nothing foreign is offered: each item must be among the warehouse's
        // receipt types. It says nothing about types left out, which the comparison with
        // EntryTypes covers.
        for (const grid::PickItem& item : col(*editor, "CRType")->pickItems()) {
            types << item.text;
            const std::string type = item.text.toStdString();
            EXPECT_NE(std::find(warehouse->receiptTypes.begin(), warehouse->receiptTypes.end(), type),
                      warehouse->receiptTypes.end())
                << type;
        }
        // An empty list would pass the loop above without checking anything, so it is ruled out
        // here.
        EXPECT_FALSE(types.isEmpty());
        EXPECT_EQ(types, entry::EntryTypes(c.member, &StoreInfo::receiptTypes));
        // Maps a column's field to the FieldCaptions member holding its caption, so the expected
        // texts come from the warehouse's own data and not from literals here.
        expectWarehouseCaptions(*editor->Tv1, c.member,
                                {{"FactoryName", &FieldCaptions::receiptFrom}, {"SPCF", &FieldCaptions::composition}});
    }
    // A decision worth pinning: the grey-cloth editor names the customer
    // beside the supplier, whose sale returns its lines carry.
    EXPECT_EQ(col(*create(Store::GreyCloth), "FactoryName")->caption().toStdString(), "坯布供应商/客户");
}

// Every check, in each editor, with the line lacking its value second: the
// message comes, that line becomes the focused one, nothing is written.
TEST_F(ReceiptEditors, EachCheckStopsTheSaveOnTheFirstLineLackingItsValue)
{
    // Names the field to blank and the blank to put there, with the message expected. The values
    // in also bring about the condition under which a check applies at all.
    struct Case {
        Store member;
        const char* field;
        Value missing;
        const char* message;
        // Empty by default, so that rows whose check applies to the complete line as it stands can
        // leave it out.
        std::map<std::string, Value> also = {};
    };
    // Blanks are a mix of a null Value and strings of spaces, because a cell holding spaces must
    // count as lacking too. The 来自工厂 rows also set the type to 生产退回, since other types may leave
    // that factory empty.
    const std::vector<Case> cases = {
        {Store::GreyCloth, "CRTime", Value(), "入库时间不能为空!"},
        {Store::GreyCloth, "CRType", Value("  "), "入库类型不能为空!"},
        {Store::GreyCloth, "SSType", Value(), "所属类型不能为空!"},
        {Store::GreyCloth, "SPName", Value("   "), "品名不能为空!"},
        {Store::GreyCloth, "ToFactoryName", Value(), "存放工厂不能为空!"},
        {Store::GreyCloth, "FactoryName", Value(" "), "供应商不能为空!"},
        {Store::GreyCloth, "PiQty", Value(), "匹数不能为空!"},
        {Store::GreyCloth, "Qty", Value(), "数量不能为空!"},
        {Store::GreyCloth, "QtyUnit", Value(), "数量单位不能为空!"},
        {Store::GreyCloth, "FromFactoryName", Value(), "生产退回的数据，来自工厂不能为空!", {{"CRType", "生产退回"}}},
        {Store::Outsourced, "CRTime", Value(), "入库时间不能为空!"},
        {Store::Outsourced, "SPName", Value(), "品名不能为空!"},
        {Store::Outsourced, "ToFactoryName", Value("  "), "存放工厂不能为空!"},
        {Store::Outsourced, "FactoryName", Value(), "加工厂不能为空!"},
        {Store::Outsourced, "Qty", Value(), "数量不能为空!"},
        {Store::Outsourced, "FromFactoryName", Value(), "生产退回的数据，来自工厂不能为空!", {{"CRType", "生产退回"}}},
        {Store::AwaitingInspection, "CRType", Value(), "入库类型不能为空!"},
        {Store::AwaitingInspection, "OrderNo", Value(" "), "订单号不能为空!"},
        {Store::AwaitingInspection, "FactoryName", Value(), "加工厂不能为空!"},
        {Store::AwaitingInspection, "PiQty", Value(), "匹数不能为空!"},
        {Store::AwaitingInspection, "QtyUnit", Value("  "), "数量单位不能为空!"},
        {Store::AwaitingInspection, "FromFactoryName", Value(), "生产退回的数据，来自工厂不能为空!", {{"CRType", "生产退回"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(memberName(c.member)) + " " + c.field);
        // Clears the boxes of the case before, so lastBox can't pass on an old message.
        app.clearPrompts();
        auto editor = create(c.member);
        work<TReceiptEditor>(*editor, [&](TReceiptEditor& e) {
            clerk::press(e, "TBAdd");
            setLine(e, completeLine(c.member));
            clerk::press(e, "TBAdd");   // a copy: complete too
            // The extra values go in first and the blank last, so the blank wins if both name the
            // same field. For 来自工厂 the second line gets type 生产退回 and a null FromFactoryName.
            auto second = c.also;
            second[c.field] = c.missing;
            setLine(e, second);
            // Adding left the focus on the second line. Moving it back to the first makes the
            // later check for row 1 prove that the save moved it.
            e.Tv1->setFocusedRow(0);
            clerk::press(e, "TBSave");
            EXPECT_EQ(lastBox(), std::string("提示|") + c.message);
            EXPECT_EQ(e.Tv1->focusedRow(), 1);
        });
        // The count covers the whole table: the complete first line must not be stored either, so
        // a failed check stops the save before any line is written.
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 0);
    }
}

// The exceptions of checks 7 and 11: a customer return needs no 加工厂, and
// only a production return needs 来自工厂 (hidden outside grey cloth).
TEST_F(ReceiptEditors, CustomerReturnsNeedNoFactoryAndOnlyProductionReturnsNeedFromFactory)
{
    for (Store m : kMembers) {
        SCOPED_TRACE(memberName(m));
        app.clearPrompts();
        auto editor = create(m);
        work<TReceiptEditor>(*editor, [&](TReceiptEditor& e) {
            clerk::press(e, "TBAdd");
            setLine(e, completeLine(m));
            // Clears a value the complete line may carry, so that the save is shown to succeed
            // without it.
            setLine(e, {{"FromFactoryName", Value()}});   // another type than 生产退回
            // Awaiting inspection gets a second line, a customer return without factory name or
            // number. It is a copy of the first, so the other required values are already there.
            if (m == Store::AwaitingInspection) {
                clerk::press(e, "TBAdd");
                setLine(e, {{"CRType", "客户退货"}, {"FactoryName", Value()}, {"FactoryNo", Value()}});
            }
            clerk::press(e, "TBSave");
            EXPECT_EQ(lastBox(), "提示|保存成功!");
        });
        // Counts by warehouse name because the loop's members share one table. Awaiting inspection
        // stored its ordinary line and the customer return, the others one line each.
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR where CKName=:w", {{"w", memberName(m)}}),
                  m == Store::AwaitingInspection ? 2 : 1);
    }
    // The customer return booked its receivable row, priced from nothing.
    EXPECT_EQ(count("select count(*) from YF_Money_CR A, CK_SXPB_CR B where A.MainId=B.SPID and"
                    " A.YFName='客户退货' and B.CRType='客户退货' and A.Qty=-120 and A.CRID=0"),
              1);
    // The awaiting-inspection rule looks at each line's own type.
    TfrmDJBCKInPut editor(app);
    // The first line is a customer return without a factory and must pass; the second lacks the
    // factory under another type and must fail. If the check took its type from the first or the
    // focused line, the focus would not end on row 1.
    work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
        clerk::press(e, "TBAdd");
        setLine(e, completeLine(Store::AwaitingInspection));
        setLine(e, {{"CRType", "客户退货"}, {"FactoryName", Value()}});
        clerk::press(e, "TBAdd");
        // The new line is copied from a customer return, so its type has to be set back for the
        // factory to be required again.
        setLine(e, {{"CRType", "加工完成"}, {"FactoryName", Value()}});
        e.Tv1->setFocusedRow(0);
        clerk::press(e, "TBSave");
        EXPECT_EQ(lastBox(), "提示|加工厂不能为空!");
        EXPECT_EQ(e.Tv1->focusedRow(), 1);
    });
}

// A first line starts from defaults, a later one from the focused line. The copy must drop the
// SPID: with it, the next save would take the copy for the row already stored and not add a
// second.
TEST_F(ReceiptEditors, AddGivesTodaysLineThenCopiesTheFocusedLineWithoutItsNumber)
{
    TfrmSXCKInPut editor(app);
    work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
        clerk::press(e, "TBSave");   // nothing to save: nothing shown
        EXPECT_TRUE(boxes().empty());
        clerk::press(e, "TBAdd");
        // ASSERT leaves just the lambda it stands in, so the remaining steps are skipped while the
        // checks after work still run.
        ASSERT_EQ(e.CDS_Sub.recordCount(), 1);
        EXPECT_EQ(e.CDS_Sub.value("CRTime").asDateTime(), text::DateTime::today());
        setLine(e, completeLine(Store::GreyCloth));
        // The date is moved away from today on purpose: the copy must show 2024-03-09, which tells
        // copying apart from filling in today's default again.
        setLine(e, {{"CRTime", text::DateTime::fromParts(2024, 3, 9)}, {"ORDMainIdRK", "M1"}, {"ORDSubIdRK", "L2"},
                    {"OrderNo", "XS-2024-01"}});
        clerk::press(e, "TBSave");
        // The save writes the new number back into the dataset, which is how the line is known as
        // stored from then on.
        const std::string first = field(e.CDS_Sub, "SPID");
        // Searching backwards from position 0 can match just at the start, so a result of 0 means
        // the number begins with the member's prefix.
        EXPECT_EQ(first.rfind(Info(Store::GreyCloth).receipt.kind.prefix, 0), 0u) << first;

        clerk::press(e, "TBAdd");
        ASSERT_EQ(e.CDS_Sub.recordCount(), 2);
        // The new line takes the focus, which other tests rely on when they call setLine straight
        // after TBAdd.
        EXPECT_EQ(e.Tv1->focusedRow(), 1);
        EXPECT_EQ(field(e.CDS_Sub, "SPID"), "");
        // field reads the dataset's current record, so the cursor is moved to row 0 for the
        // original and to row 1 for the copy before each read.
        for (const char* f : {"CRTime", "FactoryName", "FactoryNo", "ToFactoryName", "SPName", "ORDSubIdRK", "OrderNo",
                              "Qty", "SSType"}) {
            e.CDS_Sub.moveTo(0);
            const std::string original = field(e.CDS_Sub, f);
            e.CDS_Sub.moveTo(1);
            EXPECT_EQ(field(e.CDS_Sub, f), original) << f;
        }
        clerk::press(e, "TBSave");
        EXPECT_EQ(lastBox(), "提示|保存成功!");
        EXPECT_NE(field(e.CDS_Sub, "SPID"), first);
    });
    // Both lines must match, so the count is 2. The dataset's OrderNo is stored in the column
    // QCOrderNo, and with nothing issued the stock MXKCQty equals the received 120.
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where CRTime='2024-03-09 00:00:00' and QCOrderNo='XS-2024-01'"
                    " and CRFlag='入库' and CRQtyFlag=1 and CKName='坯布' and SPID=FZSPID and MXKCQty=120"
                    " and Filler='张三'"),
          2);
}

// The first save gives the line its number, the second finds it there and updates. Finding one row
// afterwards, with the new quantity, tells an update from a second insert.
TEST_F(ReceiptEditors, ASecondSaveUpdatesTheSameRowsAndWritesTheEditor)
{
    TfrmWJGCKInPut editor(app);
    work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
        clerk::press(e, "TBAdd");
        setLine(e, completeLine(Store::Outsourced));
        // The trailing space in the name is deliberate: the stored value is expected without it.
        setLine(e, {{"FromFactoryNo", "G001"}, {"FromFactoryName", "华纺织造 "}});
        clerk::press(e, "TBSave");
        ASSERT_TRUE(typeCell(e, 0, "Qty", "80"));
        clerk::press(e, "TBSave");
        EXPECT_EQ(lastBox(), "提示|保存成功!");
    });
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 1);
    const std::string spid = scalar("select SPID from CK_SXPB_CR").asString();
    // Stock follows the corrected quantity: 80 received and nothing issued leaves 80.
    EXPECT_EQ(stored(spid, "MXKCQty").asFloat(), 80);
    // Editer is expected to hold the user's name after the row has been saved again.
    EXPECT_EQ(stored(spid, "Editer").asString(), "张三");
    // The hidden 来自工厂 is stored with the 加工厂's name.
    EXPECT_EQ(stored(spid, "FromFactoryName").asString(), "华纺织造");
}

// A stored parcel with issue lines: its keys are locked from the start, the
// quantity stays open, and lowering it below the issues is refused where
// the warehouse checks its parcels.
TEST_F(ReceiptEditors, AParcelWithIssuesLocksItsKeysAndOnlyGreyClothSavesItBelowItsIssues)
{
    for (Store m : kMembers) {
        SCOPED_TRACE(memberName(m));
        // The parcel number contains the member's name, so the three parcels and their issues stay
        // apart in the shared tables.
        const std::string parcel = std::string("R-") + memberName(m);
        storeParcel(parcel.c_str(), m, 100);
        // Issuing 60 of the 100 received leaves 40 in stock and makes 60 the lower limit for a
        // changed quantity.
        storeIssue((parcel + "-C").c_str(), parcel.c_str(), m, 60);
        app.clearPrompts();
        auto editor = create(m);
        // Has to be set before work shows the window, because the stored line is expected in the
        // grid when the first step runs.
        editor->EditSPID = QString::fromStdString(parcel);
        work<TReceiptEditor>(*editor, [&](TReceiptEditor& e) {
            ASSERT_EQ(e.CDS_Sub.recordCount(), 1);
            EXPECT_TRUE(e.keysLocked());
            // Each key column is tried both ways, by typing and by its button, since a picker
            // could change a key that the cell itself refuses.
            for (const char* key : {"CRType", "OrderNo", "FactoryName", "SPName", "SPSpec", "SPCF", "SPMF", "SPKZ",
                                    "ToFactoryName"}) {
                EXPECT_FALSE(e.Tv1->canEdit(0, col(e, key))) << key;
                EXPECT_FALSE(pressButton(e, 0, key)) << key;
            }
            // 所属类型 is tried for grey cloth alone, apart from the keys the three editors share.
            if (m == Store::GreyCloth) {
                EXPECT_FALSE(e.Tv1->canEdit(0, col(e, "SSType")));
            }
            // 40 is below the 60 already issued, which is the case the warehouses treat
            // differently. The note is changed too, showing that a column outside the keys stays
            // open.
            ASSERT_TRUE(typeCell(e, 0, "Qty", "40"));
            ASSERT_TRUE(typeCell(e, 0, "Note", "改数"));
            clerk::press(e, "TBSave");
        });
        // Grey cloth accepts the change and its stock goes negative: 40 received less 60 issued is
        // -20. The other two refuse, so the row keeps its 100 and its stock of 100 less 60, which
        // is 40.
        if (m == Store::GreyCloth) {
            EXPECT_EQ(lastBox(), "提示|保存成功!");
            EXPECT_EQ(stored(parcel, "MXKCQty").asFloat(), -20);
        } else {
            EXPECT_EQ(lastBox(), "提示|入库数小于出库数不能保存!");
            EXPECT_EQ(stored(parcel, "Qty").asFloat(), 100);
            EXPECT_EQ(stored(parcel, "MXKCQty").asFloat(), 40);
        }
    }
    // Without issues the same columns are open.
    storeParcel("R-free", Store::Outsourced, 50);
    TfrmWJGCKInPut editor(app);
    // The spaces around the number are deliberate; the parcel must still be found, as the count of
    // one line shows.
    editor.EditSPID = " R-free ";
    work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
        EXPECT_FALSE(e.keysLocked());
        EXPECT_EQ(e.CDS_Sub.recordCount(), 1);
        EXPECT_TRUE(e.Tv1->canEdit(0, col(e, "SPName")));
        EXPECT_TRUE(e.Tv1->canEdit(0, col(e, "CRType")));
    });
}

// Follows one line through its types: as a sale return it owns one receivable row, saved again it
// still owns one, and turned back into a purchase it loses it. The same button also has to switch
// between customers and suppliers with the type.
TEST_F(ReceiptEditors, ASaleReturnLineKeepsItsReceivableRowOnlyWhileItIsOne)
{
    TfrmSXCKInPut editor(app);
    // Counts by the line's number and the register name, so a duplicate row shows as 2 and a
    // missing one as 0.
    const auto rows = [&](const std::string& spid) {
        return count("select count(*) from YF_Money_CR where MainId=:m and YFName='坯布销售退回'", {{"m", spid}});
    };
    // Declared outside the lambda because the row is counted once more after the window has
    // closed.
    std::string spid;
    work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
        clerk::press(e, "TBAdd");
        setLine(e, completeLine(Store::GreyCloth));
        // The supplier is emptied so that the name found later can come from nowhere but the
        // customer picker. The 2 pieces and quantity 80 are what the register row must show
        // negated.
        setLine(e, {{"FactoryName", Value()}, {"FactoryNo", Value()}, {"PiQty", 2.0}, {"Qty", 80.0}});
        ASSERT_TRUE(typeCell(e, 0, "CRType", "销售退回"));
        // A sale return's 坯布供应商/客户 comes from the customer catalog.
        answerWith<TCatalogPicker>([](TCatalogPicker& p) {
            EXPECT_EQ(p.caption().toStdString(), "客户资料管理");
            clerk::doubleClickCell(*p.Tv2, 0, "ZdyName");
        });
        // The picker opens inside this press, so its answer had to be queued beforehand. Name and
        // number arrive together from the chosen row.
        ASSERT_TRUE(pressButton(e, 0, "FactoryName"));
        EXPECT_EQ(field(e.CDS_Sub, "FactoryName"), "东方服饰");
        EXPECT_EQ(field(e.CDS_Sub, "FactoryNo"), "K001");
        clerk::press(e, "TBSave");
        ASSERT_EQ(lastBox(), "提示|保存成功!");
        spid = field(e.CDS_Sub, "SPID");
        EXPECT_EQ(rows(spid), 1);
        // Goods coming back lower what the customer owes, so quantity 80 is booked as -80 and 2
        // pieces as -2.
        EXPECT_EQ(count("select count(*) from YF_Money_CR where MainId=:m and Qty=-80 and PS=-2 and "
                        "FactoryName='东方服饰' and CRID>0",
                        {{"m", spid}}),
                  1);
        clerk::press(e, "TBSave");   // saved again: still one row
        EXPECT_EQ(rows(spid), 1);

        // Back to a purchase: the button offers the suppliers, the row goes.
        ASSERT_TRUE(typeCell(e, 0, "CRType", "采购入库"));
        answerWith<TCatalogPicker>([](TCatalogPicker& p) {
            EXPECT_EQ(p.caption().toStdString(), "供应商资料管理");
            clerk::press(p, "TBClose");
        });
        ASSERT_TRUE(pressButton(e, 0, "FactoryName"));
        EXPECT_EQ(field(e.CDS_Sub, "FactoryName"), "东方服饰");   // closed without a choice
        // The register row is brought into line at the save, not when the type is changed.
        clerk::press(e, "TBSave");
        EXPECT_EQ(lastBox(), "提示|保存成功!");
    });
    EXPECT_EQ(rows(spid), 0);
    // Counts without a filter, so a row left under another number or register name would show as
    // well.
    EXPECT_EQ(count("select count(*) from YF_Money_CR"), 0);
}

// Unsaved lines vanish without a question; stored ones are deleted after a Yes, unless something
// was issued from them.
TEST_F(ReceiptEditors, DeleteRemovesUnsavedLinesAtOnceAndRefusesParcelsWithIssues)
{
    storeParcel("PR-ISSUED", Store::GreyCloth, 100, "销售退回");
    storeIssue("PC-1", "PR-ISSUED", Store::GreyCloth, 10);
    storeParcel("PR-FREE", Store::GreyCloth, 100, "销售退回");
    // Inserted by hand because storeParcel stands in for an earlier save here; the row gives the
    // successful delete something to take along.
    insert("YF_Money_CR", {{"YFID", "CS1"}, {"MainId", "PR-FREE"}, {"YFName", "坯布销售退回"}, {"CRID", 0}});

    TfrmSXCKInPut fresh(app);
    work<TReceiptEditor>(fresh, [&](TReceiptEditor& e) {
        clerk::press(e, "TBDel");   // empty grid: nothing
        clerk::press(e, "TBAdd");
        clerk::press(e, "TBAdd");
        // Two lines were added and one is deleted, leaving 1. No box may appear, which the check
        // after work confirms.
        clerk::press(e, "TBDel");
        EXPECT_EQ(e.CDS_Sub.recordCount(), 1);
    });
    EXPECT_TRUE(boxes().empty());

    // Describes one press of delete on a stored parcel: the answer given, the box that follows it,
    // if any, and whether the row is gone. A null box means that the question is the last thing
    // shown.
    struct Case {
        const char* spid;
        ModalResult answer;
        const char* box;   // after the question
        bool gone;
    };
    // The order matters, since the cases share their parcels: answering No must leave PR-FREE in
    // place for the last case to delete.
    const Case cases[] = {
        {"PR-ISSUED", ModalResult::Yes, "提示|已有出库记录，不能删除!", false},
        {"PR-FREE", ModalResult::No, nullptr, false},
        {"PR-FREE", ModalResult::Yes, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spid);
        app.clearPrompts();
        TfrmSXCKInPut editor(app);
        editor.EditSPID = c.spid;
        work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
            // The question is asked during the press, so the answer must be waiting already.
            app.scriptAnswer(c.answer);
            clerk::press(e, "TBDel");
            EXPECT_EQ(e.CDS_Sub.recordCount(), c.gone ? 0 : 1);
        });
        // The whole list of boxes is compared. The question comes first even for a parcel with
        // issues, and the refusal follows the Yes.
        Strings expected = {"提示|确定要删除数据吗？"};
        if (c.box)
            expected.push_back(c.box);
        EXPECT_EQ(boxes(), expected);
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR where SPID=:s", {{"s", c.spid}}), c.gone ? 0 : 1);
    }
    // The grey-cloth delete takes the line's register rows along.
    EXPECT_EQ(count("select count(*) from YF_Money_CR where MainId='PR-FREE'"), 0);
}

// Register rows under the line's number go with a deleted receipt: always in
// grey cloth, only for a customer return awaiting inspection, never for
// outsourced processing.
TEST_F(ReceiptEditors, DeleteTakesTheLinesRegisterRowsAsItsMemberSays)
{
    struct Case {
        Store member;
        const char* type;
        bool rowsGo;
    };
    // Awaiting inspection appears twice, with types that give opposite results, because there the
    // line's type decides. For the other two members one type each stands for the rule.
    const Case cases[] = {
        {Store::GreyCloth, "采购入库", true},
        {Store::Outsourced, "加工完成", false},
        {Store::AwaitingInspection, "客户退货", true},
        {Store::AwaitingInspection, "加工完成", false},
    };
    // Gives the cases separate numbers, R-1 to R-4, so rows that stay behind after one case can't
    // be counted in the next.
    int n = 0;
    for (const Case& c : cases) {
        const std::string spid = "R-" + std::to_string(++n);
        SCOPED_TRACE(spid + " " + c.type);
        storeParcel(spid.c_str(), c.member, 50, c.type);
        // The register row is the same kind in each case, so a different outcome can come from the
        // member and the line's type alone.
        insert("YF_Money_CR", {{"YFID", "Y" + spid}, {"MainId", spid}, {"YFName", "客户退货"}, {"CRID", 0}});
        auto editor = create(c.member);
        editor->EditSPID = QString::fromStdString(spid);
        work<TReceiptEditor>(*editor, [&](TReceiptEditor& e) {
            app.scriptAnswer(ModalResult::Yes);
            clerk::press(e, "TBDel");
            EXPECT_TRUE(e.CDS_Sub.isEmpty());
        });
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR where SPID=:s", {{"s", spid}}), 0);
        // The receipt itself is gone in each case; what varies is whether its register row went
        // with it (0) or was left (1).
        EXPECT_EQ(count("select count(*) from YF_Money_CR where MainId=:s", {{"s", spid}}), c.rowsGo ? 0 : 1);
    }
}

// One pick of several order lines yields as many receipt lines, then the replace panel spreads
// values from the focused line over them. The final save shows that lines built this way carry the
// keys of their order.
TEST_F(ReceiptEditors, MultiAddMakesOneLinePerTickedOrderLineAndReplaceCopiesTickedColumns)
{
    TfrmDJBCKInPut editor(app);
    work<TReceiptEditor>(editor, [&](TReceiptEditor& base) {
        auto& e = static_cast<TfrmDJBCKInPut&>(base);
        // Ticks the first two order lines, L1 and L2, for the picker that the next press opens.
        // Their colours differ while order, product and customer are the same, so a mix-up between
        // lines would show.
        chooseOrderLines({0, 1});
        clerk::press(e, "ToolButton1");
        ASSERT_EQ(e.CDS_Sub.recordCount(), 2);
        EXPECT_EQ(column(e.CDS_Sub, "ORDSubIdRK"), (Strings{"L1", "L2"}));
        EXPECT_EQ(column(e.CDS_Sub, "PRTColor"), (Strings{"红", "蓝"}));
        EXPECT_EQ(column(e.CDS_Sub, "SOrddefstr1"), (Strings{"R1", "B2"}));
        EXPECT_EQ(column(e.CDS_Sub, "OrderNo"), (Strings{"XS-2024-01", "XS-2024-01"}));
        EXPECT_EQ(column(e.CDS_Sub, "SPName"), (Strings{"全棉府绸", "全棉府绸"}));
        EXPECT_EQ(column(e.CDS_Sub, "SPKZ"), (Strings{"120", "120"}));
        EXPECT_EQ(column(e.CDS_Sub, "SPCode"), (Strings{"CP-1", "CP-1"}));
        EXPECT_EQ(column(e.CDS_Sub, "CustomerNoName"), (Strings{"东方服饰", "东方服饰"}));
        // These are facts of the receipt and not of the order, so they must stay empty for the
        // clerk to fill in.
        for (const char* untouched : {"CRType", "FactoryName", "ToFactoryName", "PiQty", "Qty", "QtyUnit"})
            EXPECT_EQ(column(e.CDS_Sub, untouched), (Strings{"", ""})) << untouched;
        EXPECT_EQ(e.CDS_Sub.value("CRTime").asDateTime(), text::DateTime::today());

        // 数量 alone, from a focused line without one: every line gets 0.
        clerk::press(e, "ToolButton2");
        ASSERT_TRUE(e.Panel4->isVisible());
        e.ReplaceChecks[6]->setChecked(true);   // 数    量
        e.Button2->click();
        // An empty quantity is copied as 0 and not as empty, while 匹数, whose box is not ticked,
        // stays untouched.
        EXPECT_EQ(column(e.CDS_Sub, "Qty"), (Strings{"0", "0"}));
        EXPECT_EQ(column(e.CDS_Sub, "PiQty"), (Strings{"", ""}));

        // 全选: every box, from the focused line.
        e.Tv1->setFocusedRow(1);
        // Values are set on the second line, so the first must receive them from there. The spaces
        // around the factory name and the fraction in 4.6 pieces are there to show how values are
        // converted on the way.
        setLine(e, {{"CRType", "加工完成"}, {"FactoryNo", "G001"}, {"FactoryName", " 华纺织造 "},
                    {"RCGangNo", "G-7"}, {"ToFactoryName", "华美印染"}, {"KuWei", "A区-01"}, {"PiQty", 4.6},
                    {"Qty", 95.5}, {"QtyUnit", "M"}, {"Note", "急"}});
        // Button1 ticks the boxes and Button2 does the copying; ticking alone changes no line.
        e.Button1->click();
        e.Button2->click();
        EXPECT_TRUE(e.Panel4->isVisible());
        EXPECT_EQ(column(e.CDS_Sub, "FactoryName"), (Strings{"华纺织造", "华纺织造"}));
        EXPECT_EQ(column(e.CDS_Sub, "FactoryNo"), (Strings{"", "G001"}));   // the name only
        // Pieces are rounded to whole numbers, 4.6 to 5, in the focused line as well. The quantity
        // below keeps its fraction, 95.5.
        EXPECT_EQ(column(e.CDS_Sub, "PiQty"), (Strings{"5", "5"}));
        EXPECT_EQ(column(e.CDS_Sub, "Qty"), (Strings{"95.5", "95.5"}));
        for (const char* f : {"CRType", "RCGangNo", "ToFactoryName", "KuWei", "QtyUnit", "Note"}) {
            const Strings values = column(e.CDS_Sub, f);
            EXPECT_EQ(values[0], values[1]) << f;
        }
        QTest::mouseClick(e.Image2, Qt::LeftButton);
        EXPECT_FALSE(e.Panel4->isVisible());

        // Complete and save both: the order keys reach the rows.
        for (int row : {0, 1}) {
            // Replacing copied the factory's name without its number, so the first line still
            // lacks it. Both are given G001 so that the query below can ask for it.
            e.Tv1->setFocusedRow(row);
            setLine(e, {{"FactoryNo", "G001"}});
        }
        clerk::press(e, "TBSave");
        EXPECT_EQ(lastBox(), "提示|保存成功!");
    });
    // Both lines must match on order keys, factory and quantity together. The trimmed factory name
    // and 95.5 come from the replace step.
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where CKName='待检布' and ORDMainIdRK='M1' and"
                    " QCOrderNo='XS-2024-01' and FactoryNo='G001' and FactoryName='华纺织造' and Qty=95.5"),
              2);
}

// Each column button opens a picker whose choice is queued just before the press. What the chosen
// row fills in differs by editor, so the three are taken one after another.
TEST_F(ReceiptEditors, ColumnButtonsHandTheChosenRowIntoTheFocusedLine)
{
    // Outsourced: the order line brings its customer and colours, the 加工厂
    // is also where the goods come from, 存放工厂 and 品名 fill their own.
    TfrmWJGCKInPut outsourced(app);
    work<TReceiptEditor>(outsourced, [&](TReceiptEditor& e) {
        clerk::press(e, "TBAdd");
        // Ticks the second order line, which is why L2 and its colour number H2 are expected
        // below.
        chooseOrderLines({1});
        ASSERT_TRUE(pressButton(e, 0, "OrderNo"));
        EXPECT_EQ(field(e.CDS_Sub, "ORDMainIdRK"), "M1");
        EXPECT_EQ(field(e.CDS_Sub, "ORDSubIdRK"), "L2");
        EXPECT_EQ(field(e.CDS_Sub, "OrderNo"), "XS-2024-01");
        EXPECT_EQ(field(e.CDS_Sub, "CustomerNoName"), "东方服饰");
        EXPECT_EQ(field(e.CDS_Sub, "SPCode"), "CP-1");
        EXPECT_EQ(field(e.CDS_Sub, "PRTHX"), "H2");
        EXPECT_EQ(field(e.CDS_Sub, "SPName"), "");   // not the outsourced editor's
        chooseFromCatalog("G001");
        ASSERT_TRUE(pressButton(e, 0, "FactoryName"));
        // A single choice of factory fills two pairs of fields, the 加工厂 and the 来自工厂, with the
        // same number and name.
        for (const char* f : {"FactoryNo", "FromFactoryNo"})
            EXPECT_EQ(field(e.CDS_Sub, f), "G001") << f;
        for (const char* f : {"FactoryName", "FromFactoryName"})
            EXPECT_EQ(field(e.CDS_Sub, f), "华纺织造") << f;
        chooseFromCatalog("G002");
        ASSERT_TRUE(pressButton(e, 0, "ToFactoryName"));
        EXPECT_EQ(field(e.CDS_Sub, "ToFactoryNo"), "G002");
        chooseFromList("全棉府绸");
        ASSERT_TRUE(pressButton(e, 0, "SPName"));
        EXPECT_EQ(field(e.CDS_Sub, "SPName"), "全棉府绸");
        // The 来自工厂 filled above sits in a column that exists but is hidden here, whereas this
        // editor has no 库位 column at all, hence the null pointer.
        EXPECT_FALSE(col(e, "FromFactoryName")->isVisible());
        EXPECT_EQ(e.Tv1->columnByField("KuWei"), nullptr);
    });

    // Awaiting inspection: the order line also fills the product; 库位.
    TfrmDJBCKInPut awaiting(app);
    work<TReceiptEditor>(awaiting, [&](TReceiptEditor& e) {
        clerk::press(e, "TBAdd");
        chooseOrderLines({0});
        ASSERT_TRUE(pressButton(e, 0, "OrderNo"));
        // The order line fills the product here, unlike in the outsourced editor, where the same
        // button left 品名 empty.
        EXPECT_EQ(field(e.CDS_Sub, "SPName"), "全棉府绸");
        EXPECT_EQ(field(e.CDS_Sub, "SPSpec"), "40x40");
        EXPECT_EQ(field(e.CDS_Sub, "SPCF"), "棉");
        EXPECT_EQ(field(e.CDS_Sub, "SPMF"), "150");
        chooseFromList("A区-01");
        ASSERT_TRUE(pressButton(e, 0, "KuWei"));
        EXPECT_EQ(field(e.CDS_Sub, "KuWei"), "A区-01");
    });

    // Grey cloth: 来自工厂, and 品名 from the custom list with the English name.
    TfrmSXCKInPut grey(app);
    work<TReceiptEditor>(grey, [&](TReceiptEditor& e) {
        clerk::press(e, "TBAdd");
        chooseFromCatalog("G002");
        ASSERT_TRUE(pressButton(e, 0, "FromFactoryName"));
        EXPECT_EQ(field(e.CDS_Sub, "FromFactoryNo"), "G002");
        answerWith<TfrmZDYHelp>([](TfrmZDYHelp& w) {
            // The checks run inside the opened list, the one moment its key and captions can be
            // read. Its note column is shown under the caption 英文品名.
            EXPECT_EQ(w.ListKey.toStdString(), "PBName");
            EXPECT_EQ(w.V1Name->caption().toStdString(), "中文品名");
            EXPECT_TRUE(w.V1Note->isVisible());
            EXPECT_EQ(w.V1Note->caption().toStdString(), "英文品名");
            clerk::press(w, "ToolButton1");
        });
        ASSERT_TRUE(pressButton(e, 0, "SPName"));
        EXPECT_EQ(field(e.CDS_Sub, "SPName"), "全棉府绸");
        // Outside catalog mode the specification may also be typed freely, without the list.
        EXPECT_TRUE(typeCell(e, 0, "SPSpec", "手写规格"));
    });
}

// The grey-cloth product columns and 库位 open their custom lists through
// their handlers; the chosen name fills the column and nothing else.
TEST_F(ReceiptEditors, GreyClothListButtonsFillTheirColumnFromTheirList)
{
    // Ties a button handler to the key and title its list must open with and to the field the
    // choice must land in.
    struct Case {
        // A pointer to a member function lets the loop call each handler directly, without going
        // through a cell button.
        void (TfrmSXCKInPut::*handler)();
        const char* key;
        const char* title;
        const char* field;
    };
    const Case cases[] = {
        {&TfrmSXCKInPut::v1Column17PropertiesButtonClick, "PBCode", "坯布编号", "SPCode"},
        {&TfrmSXCKInPut::v1Column8PropertiesButtonClick, "PBspec", "坯布规格", "SPSpec"},
        {&TfrmSXCKInPut::v1Column7PropertiesButtonClick, "PBKF", "坯布称呼", "SPCF"},
        {&TfrmSXCKInPut::v1Column1PropertiesButtonClick, "PBMF", "坯布门幅", "SPMF"},
        {&TfrmSXCKInPut::v1Column10PropertiesButtonClick, "PBKZ", "坯布克重", "SPKZ"},
        {&TfrmSXCKInPut::v1Column5PropertiesButtonClick, "KuWei", "库位", "KuWei"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = std::string(c.key) + "-项";
        // Stored with a trailing space, for example "PBCode-项 ", so the loop below can tell
        // whether the name is trimmed when it is handed over.
        insert("KH_ZDY", {{"ZDYNo", "L" + std::to_string(++n)}, {"ZDYName", name + " "}, {"Type", c.key}});
    }
    TfrmSXCKInPut editor(app);
    work<TReceiptEditor>(editor, [&](TReceiptEditor& base) {
        // work passes the base type, but the handlers belong to TfrmSXCKInPut. The cast holds
        // because editor above is exactly that class.
        auto& e = static_cast<TfrmSXCKInPut&>(base);
        clerk::press(e, "TBAdd");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            const std::string name = std::string(c.key) + "-项";
            answerWith<TfrmZDYHelp>([&](TfrmZDYHelp& w) {
                EXPECT_EQ(w.ListKey.toStdString(), c.key);
                EXPECT_EQ(w.ListTitle.toStdString(), c.title);
                // The lookup uses the name as stored, with its space; the dataset must stand on
                // that row before the choice is confirmed.
                ASSERT_TRUE(w.ClientDataSet1.locate("ZDYName", Value(name + " ")));
                clerk::press(w, "ToolButton1");
            });
            (e.*c.handler)();
            EXPECT_EQ(e.CDS_Sub.value(c.field).asString(), name) << "trimmed";
        }
        // A list closed without a choice changes nothing.
        answerWith<TfrmZDYHelp>([](TfrmZDYHelp& w) { w.close(); });
        e.v1Column8PropertiesButtonClick();
        // The value chosen earlier through the same handler is still there, so closing the list
        // neither clears nor replaces it.
        EXPECT_EQ(field(e.CDS_Sub, "SPSpec"), "PBspec-项");
        EXPECT_EQ(field(e.CDS_Sub, "SPName"), "");
    });
}

// Catalog mode: the product comes from the catalog with its code, spec and
// ids; 编号, 规格 and 称呼 take no edits from the moment the window shows.
TEST_F(ReceiptEditors, CatalogModeFillsTheProductFromTheCatalogAndLocksItsColumns)
{
    TfrmSXCKInPut editor(app);
    // Set before the window shows, as the columns must already be locked when the first line is
    // added.
    editor.CatalogMode = "1";
    work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
        clerk::press(e, "TBAdd");
        // Starts from a complete line, so the product picked below has to replace values that are
        // already present.
        setLine(e, completeLine(Store::GreyCloth));
        for (const char* f : {"SPCode", "SPSpec", "SPCF", "SPName"})
            EXPECT_FALSE(e.Tv1->canEdit(0, col(e, f))) << f;
        // The specification's own button is closed as well, or its list could put in a value that
        // doesn't belong to the catalog product.
        EXPECT_FALSE(pressButton(e, 0, "SPSpec"));
        EXPECT_TRUE(e.Tv1->canEdit(0, col(e, "SPMF")));
        EXPECT_TRUE(e.Tv1->canEdit(0, col(e, "SPKZ")));
        answerWith<TCatalogPicker>([](TCatalogPicker& p) {
            EXPECT_EQ(p.caption().toStdString(), "产品资料管理");
            clerk::doubleClickCell(*p.Tv2, 0, "ZdyName");
        });
        // 品名 takes no typing in this mode, yet its button still works: it is the way to choose the
        // product.
        ASSERT_TRUE(pressButton(e, 0, "SPName"));
        const std::pair<const char*, const char*> expected[] = {
            {"SPName", "棉布A"}, {"SPSpec", "S1"}, {"SPCF", "涤"},  {"SPMF", "160"},
            {"SPKZ", "180"},    {"SPCode", "P001"}, {"CPID", "C1"},
        };
        for (const auto& [f, v] : expected)
            EXPECT_EQ(field(e.CDS_Sub, f), v) << f;
        clerk::press(e, "TBAdd");
        // The lock has to hold for added lines too, not just for the one present first.
        EXPECT_FALSE(e.Tv1->canEdit(1, col(e, "SPCode")));
        clerk::press(e, "TBSave");
        EXPECT_EQ(lastBox(), "提示|保存成功!");
    });
    // The second line is a copy and was never given a product of its own, so a count of 2 shows
    // that the code and the catalog id are copied and stored with it.
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where CPID='C1' and SPCode='P001'"), 2);
}

// The columns naming a supplier, factory or customer show a full company
// name, filled in after the line came, without cutting it.
TEST_F(ReceiptEditors, PartyNamesShowWhole)
{
    const QString name = QStringLiteral("长兴天成纺织有限公司");
    for (Store m : kMembers) {
        auto editor = create(m);
        SCOPED_TRACE(editor->caption().toStdString());
        work<TReceiptEditor>(*editor, [&](TReceiptEditor& e) {
            clerk::press(e, "TBAdd");
            // The names are set after the line was added, so a width worked out from an empty line
            // would be too small.
            setLine(e, {{"FactoryName", name.toStdString()}, {"ToFactoryName", name.toStdString()},
                        {"CustomerNoName", name.toStdString()}});
            // Lets pending events run first, so the widths are read after the grid has had its
            // chance to adjust.
            QCoreApplication::processEvents();
            // The width of the text in the grid's own font, plus 8 pixels of room around it.
            const int needed = e.Tv1->fontMetrics().horizontalAdvance(name) + 8;
            int shown = 0;
            for (const char* field : {"FactoryName", "ToFactoryName", "CustomerNoName"}) {
                grid::Column* c = e.Tv1->columnByField(QString::fromUtf8(field));
                // An editor may lack one of these columns or keep it hidden; those are passed
                // over.
                if (!c || !c->isVisible())
                    continue;
                ++shown;
                EXPECT_EQ(e.Tv1->displayText(0, c), name) << field;
                EXPECT_GE(c->width(), needed) << field;
            }
            // Guards against the skip above: at least two columns must really have been measured
            // in each editor.
            EXPECT_GE(shown, 2);
        });
    }
}

// Every button of the editor, its replace panel's 确定 and its close box post
// the cell being typed before they act, as leaving the cell does; a text the
// grid refuses stops them and keeps its cell open with what the clerk typed.
TEST_F(ReceiptEditors, EveryButtonTakesTheCellBeingTypedOrStopsAtATextItRefuses)
{
    TfrmDJBCKInPut editor(app);
    // Created before the window opens so it can collect warnings during the whole run; they are
    // read at the very end.
    const clerk::ItemViewWarnings warnings;
    work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
        clerk::press(e, "TBAdd");
        setLine(e, completeLine(Store::AwaitingInspection));   // 数量 120
        clerk::press(e, "ToolButton2");                         // the replace panel, for its 确定
        e.ReplaceChecks[6]->setChecked(true);                    // 数    量
        // Reads a cell by row without moving the dataset's current record, so looking at a value
        // can't disturb the steps under test.
        auto qty = [&](int row) { return e.CDS_Sub.valueAt(row, e.CDS_Sub.fieldIndex("Qty")).asFloat(); };

        QStringList buttons{QStringLiteral("Button2")};
        for (ui::ToolButton* b : e.ToolBar1->buttons())
            buttons << b->objectName();
        // Six toolbar buttons and the panel's Button2. The number makes a new button fail here
        // until someone decides how it should treat an open cell.
        ASSERT_EQ(buttons.size(), 7);
        for (const QString& name : buttons) {
            SCOPED_TRACE(name.toStdString());
            app.clearPrompts();
            // "1,5" is refused as a number, though "1,500" further down is accepted as 1500: the
            // comma must stand where it parts thousands.
            QLineEdit* edit = clerk::typeIntoCell(*e.Tv1, 0, "Qty", QStringLiteral("1,5"));
            ASSERT_TRUE(edit);
            clerk::click(e, name.toUtf8().constData());
            // Exactly one box: the refusal. If the button had acted as well, its own message or
            // question would be in the list too.
            EXPECT_EQ(prompts::texts(app, ui::Prompt::Kind::MessageBox), Strings{"无效的数值: 1,5."});
            EXPECT_TRUE(prompts::texts(app, ui::Prompt::Kind::Dialog).empty()) << "no picker";
            // The same editor object must still be open; a new one showing the same text would
            // mean that the cell had been closed and reopened.
            EXPECT_EQ(clerk::openCellEditor(*e.Tv1), edit);
            EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
            EXPECT_EQ(e.CDS_Sub.recordCount(), 1);
            EXPECT_EQ(qty(0), 120);
            // Matters most for TBClose, which is among the buttons tried and must not close the
            // window over a refused text.
            EXPECT_TRUE(e.isVisible());
            // Drops the refused text, so the next button starts with the cell closed and the
            // quantity still 120.
            QTest::keyClick(edit, Qt::Key_Escape);
        }
        app.clearPrompts();
        QLineEdit* edit = clerk::typeIntoCell(*e.Tv1, 0, "Qty", QStringLiteral("1,5"));
        e.close();   // the close box
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(clerk::openCellEditor(*e.Tv1), edit);
        QTest::keyClick(edit, Qt::Key_Escape);

        // 新增 copies the line with the 数量 typed into it, 一键替换's 确定
        // writes it into every line, 保存 stores it.
        clerk::typeIntoCell(*e.Tv1, 0, "Qty", QStringLiteral("130"));
        clerk::click(e, "TBAdd");
        // Both lines show 130, so the typed text was posted before the line was copied. Posted
        // afterwards, the new line would still have 120.
        EXPECT_EQ(column(e.CDS_Sub, "Qty"), (Strings{"130", "130"}));
        clerk::typeIntoCell(*e.Tv1, 1, "Qty", QStringLiteral("1,500"));
        clerk::click(e, "Button2");
        // Typed into the second line, which has the focus, and copied to both. 1500 in the first
        // line shows that the panel read the value after it was posted.
        EXPECT_EQ(column(e.CDS_Sub, "Qty"), (Strings{"1500", "1500"}));
        clerk::typeIntoCell(*e.Tv1, 0, "Qty", QStringLiteral("140"));
        clerk::click(e, "TBSave");
        EXPECT_EQ(lastBox(), "提示|保存成功!");
        clerk::typeIntoCell(*e.Tv1, 1, "Qty", QStringLiteral("150"));
        e.close();
        // Closing posts the typed 150 into the dataset but does not save it, so the grid and the
        // table differ from here on.
        EXPECT_EQ(column(e.CDS_Sub, "Qty"), (Strings{"140", "150"}));
    });
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where CKName='待检布' and Qty=140"), 1);
    // The second row keeps the 1500 of the last save; the 150 typed before closing never reached
    // the table.
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where CKName='待检布' and Qty=1500"), 1);
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
}

// 数量单位 takes one of its units, in any letter case; any other text is
// refused aloud and stays in its cell until the clerk corrects it.
TEST_F(ReceiptEditors, AQuantityUnitIsOneOfItsListAndAnyOtherTextIsRefusedAloud)
{
    TfrmSXCKInPut editor(app);
    work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
        clerk::press(e, "TBAdd");
        setLine(e, completeLine(Store::GreyCloth));   // 数量单位 M
        e.Tv1->setFocusedRow(0);
        e.Tv1->setFocusedColumn(col(e, "QtyUnit"));
        ASSERT_TRUE(e.Tv1->showEditor());
        // Finds the open editor by its object name within the viewport, where the grid places it.
        auto* combo = e.Tv1->rowsView()->viewport()->findChild<QComboBox*>(QStringLiteral("cellEditor"));
        ASSERT_TRUE(combo);
        // A combo box has a line edit only when it is editable, so a null here would mean that
        // units can be picked but not typed.
        QLineEdit* edit = combo->lineEdit();
        ASSERT_TRUE(edit) << "typed text reaches the cell";
        // "Kgs" begins with a valid unit, so accepting it would mean that a partial match is
        // enough. The Chinese text covers input that doesn't come from single keys.
        for (const char* typed : {"米", "Kgs"}) {
            app.clearPrompts();
            // The refused text of the round before is still in the cell; selecting it makes the
            // new text replace it.
            edit->selectAll();
            // Values below 0x80 are ASCII and can be sent as key clicks; other text is committed
            // through an input method event.
            if (QString::fromUtf8(typed).front().unicode() < 0x80) {
                QTest::keyClicks(edit, QString::fromUtf8(typed));
            } else {   // Chinese comes through the input method
                QInputMethodEvent ime;
                ime.setCommitString(QString::fromUtf8(typed));
                QCoreApplication::sendEvent(edit, &ime);
            }
            QTest::keyClick(edit, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_EQ(prompts::texts(app, ui::Prompt::Kind::MessageBox), Strings{"无效的选项: " + std::string(typed) + "."});
            EXPECT_TRUE(combo->isVisible());
            EXPECT_EQ(edit->text(), QString::fromUtf8(typed));
            // The dataset keeps the line's old unit while the refused text stands in the cell.
            EXPECT_EQ(field(e.CDS_Sub, "QtyUnit"), "M");
        }
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("kg"));
        QTest::keyClick(edit, Qt::Key_Return);
        // Typed as "kg" but stored as "Kg": the match ignores case and the list's own spelling is
        // what gets written.
        EXPECT_EQ(field(e.CDS_Sub, "QtyUnit"), "Kg");
        EXPECT_EQ(clerk::openCellEditor(*e.Tv1), nullptr);
        clerk::press(e, "TBSave");
        EXPECT_EQ(lastBox(), "提示|保存成功!");
    });
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where QtyUnit='Kg'"), 1);
}

// Both ways of closing return Cancel, so the result can't tell them apart; the stored layout does.
// The close box comes first because the layout must still be absent when it is checked.
TEST_F(ReceiptEditors, CloseStoresTheLayoutAndTheCloseBoxDoesNot)
{
    TfrmDJBCKInPut byBox(app);
    EXPECT_EQ(work<TReceiptEditor>(byBox, [](TReceiptEditor&) {}), ModalResult::Cancel);
    EXPECT_FALSE(layoutExists("待检布仓库", "待检布入库登记"));
    TfrmDJBCKInPut byButton(app);
    EXPECT_EQ(work<TReceiptEditor>(byButton, [](TReceiptEditor& e) { clerk::press(e, "TBClose"); }),
              ModalResult::Cancel);
    EXPECT_TRUE(layoutExists("待检布仓库", "待检布入库登记"));
}

// Esc in an open cell only cancels that cell's edit; Esc on the window closes
// it as 关闭 does (layout stored), asking first while lines are not saved.
TEST_F(ReceiptEditors, EscClosesTheEditorAskingFirstWhileLinesAreNotSaved)
{
    const std::string question = "提示|数据未保存，确定要关闭吗？";
    // Describes the state of the lines when Esc is pressed and what must follow. A case can be
    // asked and still stay open, which is why asked and closed are separate.
    struct Case {
        const char* name;
        bool addLine;
        bool save;
        std::vector<ModalResult> answers;   // to the question, one per Esc
        bool asked;
        bool closed;
    };
    const Case cases[] = {
        {"no lines", false, false, {}, false, true},
        {"unsaved, No", true, false, {ModalResult::No}, true, false},
        {"unsaved, Yes", true, false, {ModalResult::Yes}, true, true},
        {"saved", true, true, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.clearPrompts();
        // Removes the layout an earlier case stored by closing. Otherwise the final check would
        // find it even where this window stays open.
        QFile::remove(QDir(appDir).filePath(QStringLiteral("Layout/待检布仓库/待检布入库登记.dbg")));
        TfrmDJBCKInPut editor(app);
        // Set inside the lambda, because once work has returned the window's visibility no longer
        // tells whether Esc closed it.
        bool open = true;
        work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
            if (c.addLine) {
                clerk::press(e, "TBAdd");
                setLine(e, completeLine(Store::AwaitingInspection));
            }
            if (c.save) {
                clerk::press(e, "TBSave");
                ASSERT_EQ(lastBox(), "提示|保存成功!");
                // Drops the box about the successful save, so the list checked at the end holds
                // just what Esc brought up.
                app.clearPrompts();
            }
            // Esc in the cell being typed: the typed text goes, the window stays.
            e.Tv1->setFocusedRow(0);
            e.Tv1->setFocusedColumn(col(e, "Note"));
            // Without a line there is no cell to open, so that case goes straight to Esc on the
            // window.
            if (c.addLine && e.Tv1->showEditor()) {
                auto* cell = e.Tv1->rowsView()->findChild<QLineEdit*>();
                ASSERT_TRUE(cell);
                QTest::keyClicks(cell, QStringLiteral("draft"));
                QTest::keyClick(cell, Qt::Key_Escape);
                EXPECT_TRUE(e.isVisible());
                EXPECT_EQ(field(e.CDS_Sub, "Note"), "");
                // The first Esc must be used up by the cell. If it also reached the window, the
                // question about unsaved lines would appear here.
                EXPECT_TRUE(boxes().empty());
            }
            for (ModalResult a : c.answers)
                app.scriptAnswer(a);
            // No cell is open any more, so this Esc is meant for the window. The answers were
            // queued just before, as the question comes up during the key press.
            QTest::keyClick(e.Tv1->rowsView(), Qt::Key_Escape);
            open = e.isVisible();
        });
        EXPECT_EQ(!open, c.closed);
        EXPECT_EQ(boxes().size() == 1 && boxes()[0] == question, c.asked) << (boxes().empty() ? "" : boxes()[0]);
        // The layout is expected exactly where the window closed; answering No must leave nothing
        // stored.
        EXPECT_EQ(layoutExists("待检布仓库", "待检布入库登记"), c.closed);
    }
}

// Saves a picture of a filled editor and also checks a few drawn cells, so a grid that renders
// blank fails and doesn't just yield an empty image.
TEST_F(ReceiptEditors, GreyClothEditorWithTwoLinesScreenshot)
{
    TfrmSXCKInPut editor(app);
    work<TReceiptEditor>(editor, [&](TReceiptEditor& e) {
        clerk::press(e, "TBAdd");
        setLine(e, completeLine(Store::GreyCloth));
        setLine(e, {{"OrderNo", "XS-2024-01"}, {"KuWei", "A区-01"}, {"SPSpec", "40x40"}, {"Note", "首批"}});
        clerk::press(e, "TBAdd");
        // The second line starts as a copy of the first, so what isn't set here, such as 品名 and
        // the unit, carries over.
        setLine(e, {{"CRType", "销售退回"}, {"FactoryName", "东方服饰"}, {"Qty", 80.5}, {"PiQty", 2.0}});
        clerk::press(e, "TBSave");
        ASSERT_EQ(lastBox(), "提示|保存成功!");
        // The footer adds up both lines: 120 from the complete line and 80.5 make 200.5.
        EXPECT_EQ(e.Tv1->footerText(col(e, "Qty")).toStdString(), "200.5");
        QDir().mkpath(QStringLiteral(MILL_ARTEFACTS));
        e.resize(1600, 300);   // wide enough for 数量 beside the full party names
        QCoreApplication::processEvents();
        // The grid draws its first captions and the sum under 数量.
        const QImage grid = e.Tv1->grab().toImage();
        // Counts drawn pixels in the first two header cells. Requiring more than 20 lets a few
        // stray pixels pass as empty but not a caption.
        for (int c = 0; c < 2; ++c)
            EXPECT_GT(pixels::countInk(grid, pixels::headerCell(*e.Tv1, e.Tv1->column(c))), 20) << c;
        EXPECT_GT(pixels::countInk(grid, pixels::footerCell(*e.Tv1, col(e, "Qty"))), 20);
        // A picture that can't be written fails the test, so the folder is created above before
        // the save.
        EXPECT_TRUE(e.grab().save(QStringLiteral(MILL_ARTEFACTS "/receipt_editor_grey.png")));
    });
}

}  // namespace
