// Movement lines: parcel balances, the stock rule, line numbers and the
// saving pattern of the entry windows.
#include "ledger.h"

#include <algorithm>
#include <map>
#include <set>

using data::Value;
using movement::LineKind;

namespace {

// The columns of a stored row that the recomputation adds up. They are Values, not numbers, so
// that a case can leave one null.
struct Line {
    const char* spid;
    Value qty;
    Value pieces;
    Value sign;
};

// A parcel with the rows drawing on it, and the quantity and pieces its own row must hold after
// the recomputation.
struct RecomputeCase {
    const char* name;
    std::vector<Line> lines;  // the first is the parcel
    double qty;
    double pieces;
};

}  // namespace

using MovementLines = Ledger;

// The balance is the sum of quantity times sign over the rows sharing the parcel's FZSPID: 100 -
// 30 - 20 = 50, with pieces 5 - 2 - 1 = 2. A null quantity or a null sign adds nothing, so P4
// stays at 100 although a row of 40 names it.
TEST_F(MovementLines, RecomputeSumsTheParcelsRows)
{
    const std::vector<RecomputeCase> cases = {
        {"receipt alone", {{"P1", 120, 3, 1}}, 120, 3},
        {"with issues", {{"P2", 100, 5, 1}, {"I2a", 30, 2, -1}, {"I2b", 20, 1, -1}}, 50, 2},
        {"empty quantity", {{"P3", Value(), 2, 1}, {"I3", Value(), 1, -1}}, 0, 1},
        {"empty sign", {{"P4", 100, 2, 1}, {"I4", 40, 1, Value()}}, 100, 2},
        {"decimals summing to 0", {{"P5", 0.3, 1, 1}, {"I5a", 0.1, 1, -1}, {"I5b", 0.2, 0, -1}}, 0, 0},
        {"pieces below 0", {{"P6", 10, 1, 1}, {"I6", 5, 3, -1}}, 5, -2},
    };
    // The cases share one table without clearing it, so every case needs parcel and line numbers
    // of its own.
    for (const RecomputeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string parcel = c.lines.front().spid;
        for (const Line& l : c.lines)
            insertLine({{"SPID", l.spid}, {"FZSPID", parcel}, {"CKName", "外加工"}, {"Qty", l.qty},
                        {"PiQty", l.pieces}, {"CRQtyFlag", l.sign}});
        // insertLine only writes the row; the parcel has no balance until this call.
        movement::RecomputeParcel(cmd, parcel);
        EXPECT_EQ(balance(parcel), c.qty);  // exact: 0.3 - 0.1 - 0.2 is 0
        EXPECT_EQ(number("select MXKCPiQty from CK_SXPB_CR where SPID='" + parcel + "'"), c.pieces);
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR where FZSPID='" + parcel + "' and MXKCQty is not null"), 1)
            << "only the parcel row keeps a balance";
    }
    // In plain doubles 0.3 - 0.1 - 0.2 leaves about -2.8e-17. Grey cloth counts any balance other
    // than 0 as stock, so such a remainder would keep an exhausted parcel in its list; both kinds
    // of stock rule are tried on the stored result.
    EXPECT_FALSE(movement::IsStock("外加工", "入库", balance("P5")));
    EXPECT_FALSE(movement::IsStock("坯布", "入库", balance("P5")));
}

// Grey cloth may go negative and still be stock, since its receipts can be lowered below their
// issues; the other two warehouses need a balance above 0. Whatever the balance, the direction
// must be a receipt.
TEST_F(MovementLines, StockRulePerWarehouse)
{
    struct Case {
        const char* warehouse;
        double balance;
        bool stock;
    };
    const Case cases[] = {
        {"坯布", -20, true},     {"坯布", 0, false},     {"坯布", 5, true},
        {"外加工", -20, false},  {"外加工", 0, false},   {"外加工", 5, true},
        {"待检布", -20, false},  {"待检布", 0, false},   {"待检布", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.warehouse) + " " + std::to_string(c.balance));
        EXPECT_EQ(movement::IsStock(c.warehouse, "入库", c.balance), c.stock);
        EXPECT_FALSE(movement::IsStock(c.warehouse, "出库", c.balance)) << "issue lines are never stock";
    }
    // The same rule as an SQL condition for queries. It has to agree with IsStock, or a list and a
    // check on one row would disagree about a parcel at -20.
    EXPECT_EQ(movement::StockBalanceCondition("坯布", "A.MXKCQty"), "A.MXKCQty<>0");
    EXPECT_EQ(movement::StockBalanceCondition("待检布", "A.MXKCQty"), "A.MXKCQty>0");
}

TEST_F(MovementLines, ValueSetsOfTheWarehouses)
{
    const std::optional<Store> grey = FindStore("坯布");
    // An empty optional compares unequal to the store, so this assertion also stops the test
    // before the dereferences below.
    ASSERT_EQ(grey, Store::GreyCloth);
    EXPECT_EQ(Info(*grey).issueTypes.values.size(), 6u);
    EXPECT_STREQ(Info(*grey).receiptTypes.values.back(), "销售退回");
    const std::optional<Store> awaiting = FindStore("待检布");
    ASSERT_EQ(awaiting, Store::AwaitingInspection);
    EXPECT_FALSE(Info(*awaiting).transfer) << "no transfer type in the awaiting-inspection warehouse";
    EXPECT_EQ(FindStore("成品"), std::nullopt);
}

// Each editor draws the numbers of its warehouse and direction: its kind's
// prefix, the day (yyMMdd) and a counter of the kind's digits, the next
// line the next number; kinds of one table never share a prefix. Without a
// number the save is refused with the numbering routine's message and then
// the warehouse's own, which names the warehouse and the direction.
TEST_F(MovementLines, EachEditorDrawsItsWarehousesNumbers)
{
    // The addresses also serve as keys of firstNumbers, which lets the checks after the loop pick
    // out single kinds.
    const LineKind* const kinds[] = {&movement::kGreyClothReceipt, &movement::kOutsourcedReceipt,
                                     &movement::kAwaitingReceipt,  &movement::kGreyClothIssue,
                                     &movement::kOutsourcedIssue,  &movement::kAwaitingIssue};
    const std::string date = text::DateTime::today().toDateString();
    // Cuts the two-digit year, month and day out of the date text: 2024-05-06 becomes 240506.
    const std::string day = date.substr(2, 2) + date.substr(5, 2) + date.substr(8, 2);
    auto isDigits = [](const std::string& t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Uniqueness is required only within a table, as numbers in different tables cannot collide.
    std::map<std::string, std::set<std::string>> prefixes;  // by table
    std::set<std::string> failures;
    std::map<const LineKind*, std::string> firstNumbers;
    insertParcel("PARCEL", "外加工", 1000);
    for (const LineKind* kind : kinds) {
        const database::NumberKind& n = kind->numbering().kind;
        const std::string prefix = n.prefix;
        SCOPED_TRACE(std::string(kind->warehouse()) + " " + prefix);
        EXPECT_TRUE(prefixes[n.table].insert(prefix).second) << "a prefix of two kinds in " << n.table;
        // The previous round ended with failNumbers, whose refusal would still be in force; it
        // must be lifted before this kind can draw numbers.
        allowWrites("NoNumber", "SY_MaxBH");
        exec("update CK_SXPB_CR set CKName=:w where SPID='PARCEL'", {{"w", Value(kind->warehouse())}});  // issues draw on their own warehouse
        makeLines();
        saveFields(kSavedColumns);
        // Two lines in one save show that the counter moves on within a transaction. Each takes 1
        // of the parcel's 1000, so no issue kind comes near the stock refusal.
        addLine({{"FZSPID", "PARCEL"}, {"Qty", 1}, {"PiQty", 1}});
        addLine({{"FZSPID", "PARCEL"}, {"Qty", 1}, {"PiQty", 1}});
        ASSERT_TRUE(save(*kind));
        std::vector<long> counters;
        for (int row : {0, 1}) {
            const std::string number = lineNo(row);
            SCOPED_TRACE(number);
            // The length comes first because the cuts below rely on it: with prefix PR, day 240506
            // and three digits, PR240506001 splits into PR240506 and 001.
            ASSERT_EQ(number.size(), prefix.size() + day.size() + size_t(n.digits));
            EXPECT_EQ(number.substr(0, prefix.size() + day.size()), prefix + day);
            const std::string counter = number.substr(prefix.size() + day.size());
            ASSERT_TRUE(isDigits(counter));
            counters.push_back(std::stol(counter));
        }
        EXPECT_EQ(counters[1], counters[0] + 1);
        firstNumbers[kind] = lineNo(0);

        // Only inserts for this prefix are refused. The two stored lines already have numbers, so
        // the line added next is the one that asks for a new number and fails.
        failNumbers(prefix);
        addLine({{"FZSPID", "PARCEL"}, {"Qty", 1}, {"PiQty", 1}});
        EXPECT_FALSE(save(*kind));
        const Strings shown = messages();
        // The order matters to the clerk: first the numbering routine's text with the prefix, then
        // the text of the warehouse.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], "无法生成流水号(" + prefix + ")");
        const std::string& failure = shown[1];
        EXPECT_NE(failure.find(kind->warehouse()), std::string::npos) << failure;
        const char* direction = kind->direction == movement::Direction::Receipt ? "入库" : "出库";
        EXPECT_NE(failure.find(direction), std::string::npos) << failure;
        // A set insert that finds the text already there means two editors would show the same
        // failure, and the clerk could not tell which one failed.
        EXPECT_TRUE(failures.insert(failure).second) << failure << " shown by two editors";
        EXPECT_EQ(last.messages.back().caption, "提示");
        EXPECT_EQ(lineNo(2), "");
    }
    // Worth pinning: the first grey-cloth receipt of the day, an awaiting-
    // inspection issue's number of digits only, the grey-cloth receipt's
    // failure as the clerk reads it.
    EXPECT_EQ(firstNumbers[&movement::kGreyClothReceipt], "PR" + day + "001");
    EXPECT_EQ(firstNumbers[&movement::kAwaitingIssue], day + "001");
    EXPECT_TRUE(failures.count("取坯布入库编号失败!"));
}

// The first save finds no number on the line, inserts it and writes the number back into the data
// set. The second save meets that number and updates the same row. Filler is set by the insert,
// Editer and EditTime by the update.
TEST_F(MovementLines, NewReceiptIsItsOwnParcelAndAResaveUpdatesIt)
{
    makeLines();
    saveFields(kSavedColumns);
    addLine({{"CRTime", "2024-03-01"}, {"CRType", "加工完成"}, {"Qty", 120}, {"PiQty", 3}, {"FactoryNo", " F01 "},
             {"OrderNo", "ORD-9"}, {"SPName", "Twill"}, {"Note", "first"}});
    ASSERT_TRUE(save(movement::kOutsourcedReceipt));
    const std::string spid = lineNo(0);
    const std::string where = " from CK_SXPB_CR where SPID='" + spid + "'";
    EXPECT_EQ(textOf("select FZSPID" + where), spid);
    EXPECT_EQ(textOf("select CKName" + where), "外加工");
    EXPECT_EQ(textOf("select CRFlag" + where), "入库");
    EXPECT_EQ(count("select CRQtyFlag" + where), 1);
    // FactoryNo is not among the grid's saved columns, so it reaches the row by the save's own
    // handling, which also trims it. The same holds for OrderNo, which is stored as QCOrderNo.
    EXPECT_EQ(textOf("select FactoryNo" + where), "F01");
    EXPECT_EQ(textOf("select QCOrderNo" + where), "ORD-9");
    EXPECT_EQ(textOf("select CRTime" + where), "2024-03-01");
    EXPECT_EQ(number("select MXKCQty" + where), 120);
    EXPECT_EQ(number("select MXKCPiQty" + where), 3);
    EXPECT_EQ(textOf("select Filler" + where), "clerk");
    EXPECT_TRUE(scalar("select Editer" + where).isNull());

    // The lineNo call above left the cursor on row 0, so this edits the line just saved.
    lines.edit();
    lines.setValue("Note", "second");
    lines.post();
    ASSERT_TRUE(save(movement::kOutsourcedReceipt));
    EXPECT_EQ(lineNo(0), spid) << "an update keeps its number";
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 1);
    EXPECT_EQ(textOf("select Note" + where), "second");
    EXPECT_EQ(textOf("select Editer" + where), "clerk");
    EXPECT_EQ(textOf("select EditTime" + where), text::DateTime::today().toDateString());
    EXPECT_EQ(messages(), Strings());
}

// An update whose server date cannot be read stores nothing: no 1899-12-30
// as the edit time, and the earlier new line of the save is rolled back.
TEST_F(MovementLines, AnUpdateWithoutTheServersDateWritesNothing)
{
    makeLines();
    saveFields(kSavedColumns);
    addLine({{"CRType", "期初入库"}, {"Qty", 120}, {"PiQty", 3}, {"Note", "first"}});
    // This save still uses the working scratch query, so there is a stored row for the next save
    // to update.
    ASSERT_TRUE(save(movement::kGreyClothReceipt));
    const std::string spid = lineNo(0);
    lines.edit();
    lines.setValue("Note", "second");
    lines.post();
    // The new line becomes row 0 and the stored one row 1. In that order the insert is already
    // written when the update fails, which gives the rollback something to undo.
    lines.insert();  // a new line before it
    lines.setValue("CRType", "期初入库");
    lines.setValue("Qty", 5);
    lines.post();

    // The connection is never opened. The command query stays on the fixture's database, so
    // writing works and only reading the date fails.
    data::Connection closed;  // the scratch query cannot read the server's date
    data::Query deadTemp(&closed);
    EXPECT_FALSE(saveWith({movement::kGreyClothReceipt, cmd, deadTemp, lines, saved, "clerk"}));
    EXPECT_EQ(messages(), Strings({"获取当前日期发生错误!", "保存异常!"}));
    const std::string where = " from CK_SXPB_CR where SPID='" + spid + "'";
    EXPECT_EQ(textOf("select Note" + where), "first");
    EXPECT_TRUE(scalar("select Editer" + where).isNull());
    EXPECT_TRUE(scalar("select EditTime" + where).isNull());
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 1) << "the new line went with the rollback";
    // The number must be cleared, because a line that has one may be taken for a stored row at the
    // next save. Row 1 was stored before this save and keeps its number.
    EXPECT_EQ(lineNo(0), "") << "and lost its number";
    EXPECT_EQ(lineNo(1), spid);
    EXPECT_FALSE(db.inTransaction());
}

// A receipt of 100 with 60 issued is lowered to 40, which makes the balance 40 - 60 = -20. Grey
// cloth accepts this; the other two warehouses refuse and keep the stored 100 with its balance of
// 40.
TEST_F(MovementLines, LoweringAReceiptBelowItsIssuesPerWarehouse)
{
    struct Case {
        const LineKind& kind;
        bool saves;
    };
    const Case cases[] = {{movement::kGreyClothReceipt, true},
                          {movement::kOutsourcedReceipt, false},
                          {movement::kAwaitingReceipt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.warehouse());
        makeLines();
        saveFields(kSavedColumns);
        addLine({{"CRType", "期初入库"}, {"Qty", 100}, {"PiQty", 4}});
        ASSERT_TRUE(save(c.kind));
        const std::string parcel = lineNo(0);
        // The issue is written straight into the table, so the parcel's balance has to be
        // recomputed afterwards. Its number is derived from the parcel's and stays unique across
        // the cases.
        insertLine({{"SPID", parcel + "-out"}, {"FZSPID", parcel}, {"CKName", c.kind.warehouse()},
                    {"CRFlag", "出库"}, {"CRQtyFlag", -1}, {"Qty", 60}, {"PiQty", 6}});
        movement::RecomputeParcel(cmd, parcel);

        lines.edit();
        lines.setValue("Qty", 40);
        lines.post();
        EXPECT_EQ(save(c.kind), c.saves);
        const std::string where = " from CK_SXPB_CR where SPID='" + parcel + "'";
        if (c.saves) {
            EXPECT_EQ(messages(), Strings());
            EXPECT_EQ(balance(parcel), -20);
            // Pieces follow the same sum, 4 - 6 = -2, and are not limited either.
            EXPECT_EQ(number("select MXKCPiQty" + where), -2);
            EXPECT_TRUE(movement::IsStock(c.kind.warehouse(), "入库", balance(parcel)));
        } else {
            EXPECT_EQ(messages(), Strings({"入库数小于出库数不能保存!"}));
            EXPECT_EQ(number("select Qty" + where), 100);
            EXPECT_EQ(balance(parcel), 40);
            EXPECT_EQ(lineNo(0), parcel) << "a stored line keeps its number";
        }
    }
}

// The refusal compares the quantity only: an issue taking more pieces than
// the parcel holds saves without a message, its pieces below 0.
TEST_F(MovementLines, PiecesBelowZeroAreNotRefused)
{
    for (const LineKind* kind : {&movement::kGreyClothIssue, &movement::kOutsourcedIssue, &movement::kAwaitingIssue}) {
        SCOPED_TRACE(kind->warehouse());
        // P100 is used again for each kind, so the rows of the previous round must go first.
        exec("delete from CK_SXPB_CR");
        insertParcel("P100", kind->warehouse(), 100, 10);
        makeLines();
        saveFields(kSavedColumns);
        // The quantity takes exactly what is there, 100 - 100 = 0, which is still allowed; the
        // pieces end at 10 - 12 = -2.
        addLine({{"FZSPID", "P100"}, {"CRType", "加工出库"}, {"Qty", 100}, {"PiQty", 12}});
        EXPECT_TRUE(save(*kind));
        EXPECT_EQ(messages(), Strings());
        EXPECT_EQ(balance("P100"), 0);
        EXPECT_EQ(number("select MXKCPiQty from CK_SXPB_CR where SPID='P100'"), -2);
    }
}

// Each case lets two lines succeed and fails on the third, at a different stage of the save.
// Whatever the stage, the rows, the account, the account counter and the numbers in the grid must
// be as they were before.
TEST_F(MovementLines, AFailureOnTheThirdLineLeavesNothingWritten)
{
    struct Case {
        const char* name;
        const LineKind& kind;
        double third;     // quantity of the third line
        // Positive values count calls of afterParcel, negative ones calls of receivable; 3 and -3
        // both mean the third line.
        int failingCall;  // the step hook that fails (0: none)
        bool throws;
        // Null means that no message is expected: a refusal without text from afterParcel is
        // passed on as it is, while one from receivable gets the general message.
        const char* message;
    };
    // In the first case 30 + 30 + 50 = 110 exceeds the parcel's 100. The others take 70 in all, so
    // only the hook can fail them.
    const Case cases[] = {
        {"parcel below 0", movement::kOutsourcedIssue, 50, 0, false, "出库数大于库存数不能保存!"},
        {"transfer step fails after its message", movement::kOutsourcedIssue, 10, 3, false, nullptr},
        {"exception while writing", movement::kAwaitingIssue, 10, 3, true, "保存异常!"},
        {"receivable line not written", movement::kGreyClothIssue, 10, -3, false, "保存异常!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from CK_SXPB_CR");
        insertParcel("P100", c.kind.warehouse(), 100, 10);
        makeLines();
        saveFields(kSavedColumns);
        for (double qty : {30.0, 30.0, c.third})
            addLine({{"FZSPID", "P100"}, {"CRType", "销售出库"}, {"ToFactoryName", "Customer"}, {"Qty", qty},
                     {"PiQty", 1}});
        int calls = 0;
        movement::LineSave s = saver(c.kind);
        // One counter serves both hooks, since a case installs at most one of them. With calls at
        // 3 the comparison is 3 for afterParcel and -3 for receivable.
        auto hook = [&](bool afterParcel) {
            ++calls;
            if ((afterParcel ? calls : -calls) != c.failingCall)
                return frame::Outcome();
            // Unlike a refused outcome, the exception leaves the hook by unwinding; the save has
            // to catch it, roll back and turn it into a message.
            if (c.throws)
                throw data::Error("disk full");
            return frame::Outcome().refuse();
        };
        // A step is replaced only when the case fails there; otherwise the save keeps the steps
        // that saver gave it.
        if (c.failingCall > 0)
            s.afterParcel = [&](const movement::SavedLine&) { return hook(true); };
        if (c.failingCall < 0)
            s.receivable = [&] {
                const frame::Outcome step = hook(false);
                return step ? receivable::WriteSaleReceivable(cmd, lines, "clerk") : step;
            };

        EXPECT_FALSE(saveWith(s));
        EXPECT_EQ(messages(), c.message ? Strings({std::string(c.message)}) : Strings());
        EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 1) << "only the parcel is left";
        EXPECT_EQ(balance("P100"), 100);
        EXPECT_EQ(count("select count(*) from YF_Money_CR"), 0);
        EXPECT_EQ(count("select count(*) from YF_Money_KC"), 0) << "the account opened by line 1 is rolled back";
        EXPECT_EQ(count("select CRID from YF_Money_CRID"), 0);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(lineNo(row), "") << "line " << row + 1 << " keeps no number of the failed save";
        // The failed save must hand the grid back usable, with its controls enabled and no edit
        // pending.
        EXPECT_FALSE(lines.controlsDisabled());
        EXPECT_EQ(lines.state(), data::DataSet::State::Browse);
    }
}

// A number drawn by a failed save is free again after the rollback, and another window may take
// it. If the failed line kept it, the next save would find the other window's row under that
// number and overwrite it, so the line must lose it and draw a new one.
TEST_F(MovementLines, ResaveAfterAFailureTakesFreshNumbersAndUpdatesEarlierLines)
{
    insertParcel("P100", "坯布", 100, 10);
    makeLines();
    saveFields(kSavedColumns);
    addLine({{"FZSPID", "P100"}, {"CRType", "销售出库"}, {"Qty", 20}, {"PiQty", 1}});
    addLine({{"FZSPID", "P100"}, {"CRType", "销售出库"}, {"Qty", 30}, {"PiQty", 1}});
    ASSERT_TRUE(save(movement::kGreyClothIssue));
    const std::string first = lineNo(0), second = lineNo(1);

    // The third line's number is already in the grid when its receivable
    // line fails.
    addLine({{"FZSPID", "P100"}, {"CRType", "销售出库"}, {"Qty", 10}, {"PiQty", 1}});
    std::string freed;
    auto s = saver(movement::kGreyClothIssue);
    s.receivable = [&] {
        // recNo counts from 0, so the first two lines pass and the third is record 2.
        if (lines.recNo() < 2)
            return frame::Outcome();
        // The number has to be copied here, while the save is still running; afterwards the data
        // set no longer shows it.
        freed = text::trim(lines.value("SPID").asString());
        return frame::Outcome().refuse();
    };
    EXPECT_FALSE(saveWith(s));
    EXPECT_EQ(messages(), Strings({"保存异常!"}));
    // Shows that the hook did reach the third line and that its number was already drawn;
    // otherwise the comparison with the other window's number would mean nothing.
    ASSERT_NE(freed, "");
    EXPECT_EQ(lineNo(0), first);
    EXPECT_EQ(lineNo(1), second);
    EXPECT_EQ(lineNo(2), "") << "the number of the failed save is cleared";
    // The failed save had updated the first two lines before it reached the third; those updates
    // are rolled back as well.
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where Editer is not null"), 0);

    // Another window saves meanwhile and draws the number the rollback freed.
    data::DataSet otherLines;
    {
        data::Query q(&db);
        q.setSql("select * from CK_SXPB_CR where SPID=''");
        q.open();
        PrepareCdsFields(q, otherLines);
    }
    // The other window has a data set and queries of its own but works on the same database, where
    // it saves a single line of 5.
    otherLines.append();
    otherLines.setValue("FZSPID", "P100");
    otherLines.setValue("Qty", 5);
    otherLines.post();
    data::Query otherCmd(&db), otherTemp(&db);
    ASSERT_TRUE(
        movement::SaveMovementLines({movement::kGreyClothIssue, otherCmd, otherTemp, otherLines, {{"Qty"}}, "other"}));
    otherLines.first();
    const std::string others = text::trim(otherLines.value("SPID").asString());
    EXPECT_EQ(others, freed) << "the numbering hands the freed number out again";

    ASSERT_TRUE(save(movement::kGreyClothIssue));
    EXPECT_EQ(lineNo(0), first);
    EXPECT_EQ(lineNo(1), second);
    EXPECT_NE(lineNo(2), "");
    EXPECT_NE(lineNo(2), others);
    // Quantity, Filler and the empty Editer together show that the clerk's line of 10 neither
    // replaced nor edited this row.
    EXPECT_EQ(number("select Qty from CK_SXPB_CR where SPID='" + others + "'"), 5) << "the other window's row";
    EXPECT_EQ(textOf("select Filler from CK_SXPB_CR where SPID='" + others + "'"), "other");
    EXPECT_TRUE(scalar("select Editer from CK_SXPB_CR where SPID='" + others + "'").isNull());
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where Editer='clerk'"), 2) << "the earlier lines were updated";
    // The parcel itself, the clerk's three lines and the other window's one. The balance below is
    // 100 - 65 = 35.
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where FZSPID='P100'"), 5);
    EXPECT_EQ(balance("P100"), 100 - 20 - 30 - 5 - 10);
}

// A number in the grid alone does not make a line an update; the stored row must belong to the
// editor's warehouse. PR0001 is grey cloth, so the outsourced receipt is inserted under a new
// number and the grey parcel keeps its 70.
TEST_F(MovementLines, ANumberOfAnotherWarehousesRowIsNotTakenForTheLine)
{
    insertParcel("PR0001", "坯布", 70);
    makeLines();
    saveFields(kSavedColumns);
    addLine({{"SPID", "PR0001"}, {"CRType", "加工完成"}, {"Qty", 12}, {"PiQty", 1}});
    ASSERT_TRUE(save(movement::kOutsourcedReceipt));
    EXPECT_NE(lineNo(0), "PR0001");
    EXPECT_EQ(balance("PR0001"), 70);
    EXPECT_EQ(textOf("select CKName from CK_SXPB_CR where SPID='PR0001'"), "坯布");
    EXPECT_EQ(balance(lineNo(0)), 12);
}

// Some columns are written by the save itself and not through the grid's saved fields: quantities,
// the factor, the transfer link and trimmed keys.
TEST_F(MovementLines, ExtraColumnsOfTheEditors)
{
    insertParcel("P1", "待检布", 50);
    insertParcel("P2", "坯布", 50);
    makeLines();
    saveFields({"CRTime"});  // quantities reach the row through the editor's own columns only
    addLine({{"FZSPID", "P1"}, {"Qty", "12.34567"}, {"PiQty", 2}, {"CRType", "检验出库"}});
    ASSERT_TRUE(save(movement::kAwaitingIssue));
    std::string where = " from CK_SXPB_CR where SPID='" + lineNo(0) + "'";
    // The quantity comes in as text and is rounded to four decimals: 12.34567 is stored as
    // 12.3457.
    EXPECT_EQ(number("select Qty" + where), 12.3457);
    EXPECT_EQ(number("select Xs" + where), 0) << "an empty factor is stored as 0";
    // Looks at the column itself, so that an empty one cannot pass for the 0 read above.
    EXPECT_FALSE(scalar("select Xs" + where).isNull());
    EXPECT_TRUE(scalar("select PYID" + where).isNull());

    makeLines();
    saveFields(kSavedColumns);
    addLine({{"FZSPID", "P2"}, {"Qty", 5}, {"PiQty", 1}, {"CRType", "平移出库"}, {"CPID", " AT7 "},
             {"ORDSubIdCK", " S9 "}});
    ASSERT_TRUE(save(movement::kGreyClothIssue));
    where = " from CK_SXPB_CR where SPID='" + lineNo(0) + "'";
    // PYID links the two halves of a transfer: the issue carries its own number there and the
    // matching receipt carries the issue's. The delete of a transfer finds the pair by it.
    EXPECT_EQ(textOf("select PYID" + where), lineNo(0)) << "a transfer issue names itself";
    EXPECT_EQ(textOf("select CPID" + where), "AT7");
    EXPECT_EQ(textOf("select ORDSubIdCK" + where), "S9");
    EXPECT_EQ(number("select xs" + where), 0);
    EXPECT_EQ(textOf("select FZSPID" + where), "P2");
    EXPECT_EQ(count("select CRQtyFlag" + where), -1);
}

// The order of deletes is forced: the receipt stays while an issue draws on it, the issue goes
// first and gives its 60 back, and then the receipt can go.
TEST_F(MovementLines, DeletesAreRefusedWhileIssuesDrawOnTheParcel)
{
    insertParcel("WR1", "外加工", 100);
    insertLine({{"SPID", "WC1"}, {"FZSPID", "WR1"}, {"CKName", "外加工"}, {"CRFlag", "出库"}, {"CRQtyFlag", -1},
                {"Qty", 60}});
    movement::RecomputeParcel(cmd, "WR1");

    EXPECT_FALSE(deleteLine(movement::kOutsourcedReceipt, "WR1"));
    EXPECT_EQ(messages(), Strings({"已有出库记录，不能删除!"}));
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where SPID='WR1'"), 1);

    // The number is padded on purpose; the delete trims it before looking for the row.
    EXPECT_TRUE(deleteLine(movement::kOutsourcedIssue, " WC1 "));
    EXPECT_EQ(balance("WR1"), 100) << "the parcel regains the issued quantity";
    EXPECT_TRUE(deleteLine(movement::kOutsourcedReceipt, "WR1"));
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR"), 0);
    // A blank number means there is no stored row to remove, which counts as done and shows no
    // message.
    EXPECT_TRUE(deleteLine(movement::kOutsourcedReceipt, "  "));
    EXPECT_EQ(messages(), Strings());
}

// The editors check no inspection record: an awaiting-inspection issue saved
// in the window can be deleted there (its list refuses an inspected one).
TEST_F(MovementLines, TheAwaitingInspectionEditorDeletesAnInspectedIssue)
{
    insertParcel("DR1", "待检布", 100);
    insertLine({{"SPID", "DC1"}, {"FZSPID", "DR1"}, {"CKName", "待检布"}, {"CRFlag", "出库"}, {"CRQtyFlag", -1},
                {"CRType", "检验出库"}, {"Qty", 30}});
    movement::RecomputeParcel(cmd, "DR1");
    // Records an inspection of the issue. The checks in the kind's onDelete decide whether a
    // delete looks at it, and the editor's do not.
    exec("insert into WFB_MJJY (APID) values ('DC1')");

    // Asks for the refusal without deleting, so it is clear that the checks pass before the delete
    // itself runs.
    EXPECT_EQ(movement::DeleteRefusal(movement::Direction::Issue, movement::kAwaitingIssue.onDelete, temp, "DC1"),
              std::nullopt);
    EXPECT_TRUE(deleteLine(movement::kAwaitingIssue, "DC1"));
    EXPECT_EQ(messages(), Strings());
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where SPID='DC1'"), 0);
    EXPECT_EQ(balance("DR1"), 100);
}

// PC1 moves 40 from PR1 into the new parcel YR1, and both rows carry PC1 in PYID. Deleting PC1
// must remove YR1 too, so it is refused as long as PC2 draws on YR1.
TEST_F(MovementLines, ATransferIssueGoesWithItsReceipt)
{
    insertParcel("PR1", "坯布", 100);
    insertLine({{"SPID", "PC1"}, {"FZSPID", "PR1"}, {"PYID", "PC1"}, {"CKName", "坯布"}, {"CRFlag", "出库"},
                {"CRQtyFlag", -1}, {"CRType", "平移出库"}, {"Qty", 40}});
    insertLine({{"SPID", "YR1"}, {"FZSPID", "YR1"}, {"PYID", "PC1"}, {"CKName", "坯布"}, {"CRFlag", "入库"},
                {"CRQtyFlag", 1}, {"CRType", "平移入库"}, {"Qty", 40}});
    insertLine({{"SPID", "PC2"}, {"FZSPID", "YR1"}, {"CKName", "坯布"}, {"CRFlag", "出库"}, {"CRQtyFlag", -1},
                {"Qty", 5}});
    movement::RecomputeParcel(cmd, "PR1");

    EXPECT_FALSE(deleteLine(movement::kGreyClothIssue, "PC1"));
    // The refused delete leaves the source parcel at 100 - 40 = 60.
    EXPECT_EQ(balance("PR1"), 60);
    exec("delete from CK_SXPB_CR where SPID='PC2'");
    EXPECT_TRUE(deleteLine(movement::kGreyClothIssue, "PC1"));
    EXPECT_EQ(balance("PR1"), 100);
    // Neither half of the transfer remains; a receipt left alone would be stock that came from
    // nowhere.
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where PYID='PC1'"), 0);
}

TEST_F(MovementLines, AFailedDeleteRollsBack)
{
    insertParcel("PR1", "坯布", 100);
    // Makes the removal of the receivable rows fail, which is one step of deleting a receipt.
    refuseWrites("NoDelete", "delete", "YF_Money_CR", "locked");
    // The row belongs to PR1 through MainId. Without it the delete would have no receivable row to
    // remove and the refusal would not come into play.
    exec("insert into YF_Money_CR (YFID, MainId, CRID) values ('CS1', 'PR1', 0)");
    EXPECT_FALSE(deleteLine(movement::kGreyClothReceipt, "PR1"));
    EXPECT_EQ(messages(), Strings({"删除异常!"}));
    EXPECT_EQ(count("select count(*) from CK_SXPB_CR where SPID='PR1'"), 1);
    // A transaction left open would take in whatever the window does next on this connection.
    EXPECT_FALSE(db.inTransaction());
}
