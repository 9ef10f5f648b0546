// The register windows opened through the module's export on a fixture
// database of the run's backend, driven as a clerk drives them: tool
// buttons, panel edits, grid cells and scripted answers to the boxes and
// pick windows.
#pragma once

#include "Module_Dalvren.h"
#include "U_DataLink.h"
#include "register/RegisterWindow.h"

#include "database/testdb.h"
#include "frame/DataModule.h"
#include "frame/Module.h"
#include "frame/U_ZDYHelp.h"
#include "tests/support/clerk.h"
#include "text/text.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

// Each test gets its own folder, database and scripted application, and state flows one way
// through them. Rows are stored over db first, open then hands the same connection string to the
// window, and the helpers work its widgets by name. Answers to boxes and list windows are queued
// in app before the step that raises them. Results are read from two sides: rowOf, listed and
// shown look at what the window holds in CDS_HZ, while stored, balance and scalar ask the
// database, so a test can tell a shown value from a saved one.
class RegisterWindows : public ::testing::Test {
protected:
    using Texts = std::map<int, std::string>;

    void SetUp() override
    {
        MILL_SKIP_WITHOUT_SERVER();
        namespace fs = std::filesystem;
        // Process id and test name together keep test processes running at the same time out of
        // each other's folder.
        dir = fs::temp_directory_path() / ("dalvren-register-" + std::to_string(::getpid()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers of an earlier run under the same name
        // are cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir / "app");
        connectionString = testdb::create(dir, true);
        db.open(connectionString);
        app.setAppDir(QString::fromStdString((dir / "app").string()));
        main = std::make_unique<ui::MainForm>(app);
        app.setMainForm(main.get());
        seedLists();
        today = QDate::currentDate();
    }
    // The order matters: windows close first, and the posted deferred deletes are delivered while
    // the main form, the data module and the database still exist. Only then are those taken down,
    // and db is closed before the drop because PostgreSQL refuses to drop a database that has open
    // sessions.
    void TearDown() override
    {
        for (ui::Form* form : app.forms())
            form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        frame::freeDataModule();
        frame::setApplication(nullptr);
        db.close();
        testdb::drop(connectionString);
        std::filesystem::remove_all(dir);
    }

    // ---- data

    void exec(const std::string& sql, const data::Params& params = {}) { db.execute(sql, params); }
    // The database refuses the write with the message (testdb::refuseWrites).
    void refuseWrites(const std::string& name, const std::string& event, const std::string& table,
                      const std::string& message, const std::string& condition = {})
    {
        // The name identifies the refusal: allowWrites takes the same name and table to lift it
        // again.
        testdb::refuseWrites(db, name, event, table, message, condition);
    }
    void allowWrites(const std::string& name, const std::string& table) { testdb::allowWrites(db, name, table); }
    bool onPostgres() const { return testdb::onPostgres(); }
    // Returns the first column of the first row. A query without rows gives a null value, so the
    // caller cannot tell a missing row from a null column.
    data::Value scalar(const std::string& sql, const data::Params& params = {})
    {
        data::Query q(&db);
        q.setSql(sql);
        for (const auto& p : params)
            q.setParam(p.name, p.value);
        q.open();
        return q.isEmpty() ? data::Value() : q.field(0).value();
    }
    data::Value stored(const std::string& yfid, const char* field)
    {
        // The column name is joined into the text because a parameter can stand only for a value;
        // the number itself is bound.
        return scalar(std::string("select ") + field + " from YF_Money_CR where YFID=:id", {{"id", data::Value(yfid)}});
    }
    data::Value balance(const std::string& name, const char* column = "KCBBMoney")
    {
        return scalar(std::string("select ") + column + " from YF_Money_KC where FactoryName=:n",
                      {{"n", data::Value(name)}});
    }
    // Judged by KCBBMoney through scalar, so an account counts as existing only once that balance
    // is not null; book sees to this by recomputing after each row.
    bool accountExists(const std::string& name) { return !balance(name).isNull(); }
    std::string dateText(int daysAgo) const
    {
        // Counts back from the day captured in SetUp, so a test that runs past midnight keeps its
        // dates consistent. With today 2024-03-20, dateText(3) gives 2024-03-17 00:00:00.
        return today.addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " 00:00:00";
    }

    void item(const char* no, const char* name, const char* type, const char* mainType = "")
    {
        exec("insert into KH_ZDY (ZDYNo,ZDYName,Type,MainType,valid) values (:no,:name,:type,:mt,'Y')",
             {{"no", data::Value(no)}, {"name", data::Value(name)}, {"type", data::Value(type)},
              {"mt", data::Value(mainType)}});
    }
    void seedLists()
    {
        item("KH001", "甲公司", "CustomerNoName");
        item("KH002", "乙公司", "CustomerNoName");
        item("GY001", "丙厂", "YFFactory");
        item("SY001", "货款", "YFName", "收款");
        item("SY002", "运费", "YFName", "付款");
        item("SY003", "美元", "BZType");
        item("SY004", "电汇", "PayMent", "财务");
        item("SY005", "现金", "PayMent");
        item("SY006", "台头A", "OrdDefStr2");
        item("SY007", "台头B", "OrdDefStr2");
        item("SY008", "米", "OrderUnit");
    }
    void order(const char* mainId, const char* orderNo, const char* customerNo, const char* customer,
               const char* header)
    {
        exec("insert into JYOrder_Main (MainId,OrderNo,CustomerNo,CustomerNoName,OrdDefStr2,status,OrdDate,Filler) "
             "values (:m,:o,:cn,:c,:h,'1',:d,'张三')",
             {{"m", data::Value(mainId)}, {"o", data::Value(orderNo)}, {"cn", data::Value(customerNo)},
              {"c", data::Value(customer)}, {"h", data::Value(header)}, {"d", data::Value(dateText(3))}});
    }

    // A stored register row on the counterparty's account (opened when new);
    // the account's balances are recomputed from its rows.
    struct Row {
        // Rows are written as positional lists, as in openOneReceipt, so the order of the fields
        // is part of their use. Members left out at the end keep their defaults, and book stores
        // those as null, apart from daysAgo, which means today.
        std::string yfid;
        // Not owned; book reads the side, the type and the quantity flag through it, so it must
        // not be null.
        const RegisterKind* kind;
        std::string party;
        int daysAgo = 0;
        std::optional<double> money = {};
        std::optional<double> rate = {};
        std::string mainId = {};
        std::string yfType = {};
        std::optional<double> qty = {};
        std::optional<double> price = {};
        std::string yfName = {};
    };
    std::int64_t book(const Row& r)
    {
        // The account is found by name alone. A later row of another kind for the same party joins
        // the existing account and leaves its ZdyStr1 as the first row set it.
        data::Value crid = scalar("select CRID from YF_Money_KC where FactoryName=:n", {{"n", data::Value(r.party)}});
        if (crid.isNull()) {
            // Raises the counter, then reads it back as the new id: a counter at 4 gives account
            // 5. The table must already hold its row, since an update of an empty table changes
            // nothing.
            exec("update YF_Money_CRID set CRID=CRID+1");
            crid = scalar("select CRID from YF_Money_CRID");
            exec("insert into YF_Money_KC (CRID,FactoryName,ZdyStr1) values (:c,:n,:s)",
                 {{"c", crid}, {"n", data::Value(r.party)}, {"s", data::Value(r.kind->side)}});
        }
        auto opt = [](const std::optional<double>& v) { return v ? data::Value(*v) : data::Value(); };
        // Local money is money times rate, 100 at 7 giving 700. If either is absent the product is
        // null, not zero.
        const data::Value bb = opt(r.money && r.rate ? std::optional<double>(*r.money * *r.rate) : std::nullopt);
        // Empty MainId, YFType and YFName go in as null rather than as empty text. Filler is 李四,
        // not the 张三 that open passes as text 7.
        exec("insert into YF_Money_CR (YFID,CRID,CRType,CRFlag,QtyFlag,FactoryName,CRTime,Money,HuiLv,BBMoney,MainId,"
             "YFType,Qty,Price,YFName,Filler) values (:id,:c,:t,:f,:q,:n,:d,:m,:r,:bb,:main,:yt,:qty,:p,:yn,'李四')",
             {{"id", data::Value(r.yfid)}, {"c", crid}, {"t", data::Value(r.kind->crType)},
              {"f", data::Value(r.kind->side)}, {"q", data::Value(r.kind->qtyFlag)}, {"n", data::Value(r.party)},
              {"d", data::Value(dateText(r.daysAgo))}, {"m", opt(r.money)}, {"r", opt(r.rate)}, {"bb", bb},
              {"main", r.mainId.empty() ? data::Value() : data::Value(r.mainId)},
              {"yt", r.yfType.empty() ? data::Value() : data::Value(r.yfType)}, {"qty", opt(r.qty)},
              {"p", opt(r.price)}, {"yn", r.yfName.empty() ? data::Value() : data::Value(r.yfName)}});
        recomputeAll();
        return crid.asInteger();
    }
    void recomputeAll()
    {
        // There is no where clause, so the balances of all accounts are rewritten, including any a
        // test has set by hand. Call it again after changing register rows directly through exec.
        exec("update YF_Money_KC set "
             "KCMoney=" + database::AccountBalanceSql("Money", "YF_Money_KC.CRID")
             + ",KCBBMoney=" + database::AccountBalanceSql("BBMoney", "YF_Money_KC.CRID"));
    }

    // ---- windows

    TRegisterWindow* open(int code, const Texts& extra = {})
    {
        Texts texts = {{7, "张三"}, {20, connectionString}};
        // An entry in extra replaces the default under the same number, so a test can pass another
        // user or connection.
        for (const auto& [k, v] : extra)
            texts[k] = v;
        // Owns the converted texts while p points into them. A map does not move its entries when
        // more are added, so the earlier pointers stay valid until the call returns.
        std::map<int, std::string> gbk;
        const char* p[15] = {};
        for (const auto& [arg, utf8] : texts) {
            gbk[arg] = text::utf8ToGbk(utf8);
            // Slots start at argument 6: text 7 lands in p[1] and text 20 in p[14], the last one.
            // Keys must therefore lie between 6 and 20; slots not given stay null.
            p[arg - 6] = gbk[arg].c_str();
        }
        const std::intptr_t handle = dalvren::GetDllForm(&app, code, 0, p);
        auto* w = dynamic_cast<TRegisterWindow*>(app.findForm(handle));
        // An expectation rather than an assertion, because assertions need a function returning
        // void. On failure the caller receives null.
        EXPECT_TRUE(w) << "code " << code;
        return w;
    }

    // The receipt window on one row: FK0001, 100 at rate 7 for 甲公司.
    TRegisterWindow* openOneReceipt(const Texts& extra = {})
    {
        book({"FK0001", &kReceiptRegister, "甲公司", 0, 100, 7});
        return open(5, extra);
    }

    static void press(QWidget& form, const char* name) { clerk::press(form, name); }
    // Sends one key press per character, so the edit reports user editing, which setText would not
    // do. A missing edit fails the test but ends only this helper.
    static void type(QWidget& form, const char* name, const QString& text)
    {
        auto* edit = form.findChild<QLineEdit*>(name);
        ASSERT_TRUE(edit) << name;
        edit->clear();
        for (QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &key);
        }
    }
    static void enter(QWidget& form, const char* name) { clerk::enter(form, name); }

    // The row of the number in the window's list (-1 when not listed).
    static int rowOf(TRegisterWindow& w, const std::string& yfid)
    {
        const int f = w.CDS_HZ.fieldIndex("YFID");
        // Trimmed, so a number padded with blanks still matches.
        for (int r = 0; r < w.CDS_HZ.recordCount(); ++r)
            if (text::trim(w.CDS_HZ.valueAt(r, f).asString()) == yfid)
                return r;
        return -1;
    }
    static std::vector<std::string> listed(TRegisterWindow& w)
    {
        std::vector<std::string> out;
        const int f = w.CDS_HZ.fieldIndex("YFID");
        // The field check gives an empty list for a data set that has no YFID field.
        for (int r = 0; f >= 0 && r < w.CDS_HZ.recordCount(); ++r)
            out.push_back(text::trim(w.CDS_HZ.valueAt(r, f).asString()));
        // Sorted, so tests compare which rows are listed and not their order.
        std::sort(out.begin(), out.end());
        return out;
    }
    static data::Value shown(TRegisterWindow& w, const std::string& yfid, const char* field)
    {
        const int r = rowOf(w, yfid);
        // Null for a number that is not listed as well as for an empty value; rowOf tells the two
        // apart.
        return r < 0 ? data::Value() : w.CDS_HZ.valueAt(r, w.CDS_HZ.fieldIndex(field));
    }
    // Types into a cell of the row as the clerk does; false when refused.
    static bool typeCell(TRegisterWindow& w, const std::string& yfid, const char* column, const QString& text)
    {
        grid::Column* c = w.Tv2->columnByName(QString::fromUtf8(column));
        EXPECT_TRUE(c) << column;
        const int r = rowOf(w, yfid);
        EXPECT_GE(r, 0) << yfid;
        // The row index comes from CDS_HZ and is used unchanged in Tv2, so it holds only while
        // both count rows alike.
        return c && r >= 0 && w.Tv2->setCellText(r, c, text);
    }
    static bool pressCell(TRegisterWindow& w, const std::string& yfid, const char* column)
    {
        grid::Column* c = w.Tv2->columnByName(QString::fromUtf8(column));
        EXPECT_TRUE(c) << column;
        return c && w.Tv2->pressButton(rowOf(w, yfid), c);
    }

    // W has to be named in the call, since it cannot be deduced from a lambda.
    template <class W>
    void answerWith(const std::function<void(W&)>& fn)
    {
        clerk::answerWith<W>(app, fn);
    }
    // Picks the item of that name in the next custom list window; records
    // the list key and main type it was opened with.
    void chooseFromList(const char* name)
    {
        // The lambda keeps only the pointer and runs later, when the list opens, so name must live
        // until then; a literal does.
        answerWith<TfrmZDYHelp>([this, name](TfrmZDYHelp& w) {
            listOpened = {w.ListKey.toStdString(), w.ListMainType.toStdString()};
            // If the item is missing the assertion leaves the lambda, and the pick button is not
            // pressed. listOpened is already recorded by then.
            ASSERT_TRUE(w.ClientDataSet1.locate("ZDYName", data::Value(name))) << name;
            press(w, "ToolButton1");
        });
    }
    void yes() { app.scriptAnswer(ui::ModalResult::Yes); }
    void no() { app.scriptAnswer(ui::ModalResult::No); }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const ui::Prompt& p : app.prompts())
            out.push_back(p.text.toStdString());
        return out;
    }

    std::filesystem::path dir;
    std::string connectionString;
    data::Connection db;
    QDate today;
    // List key first, main type second, from the latest chooseFromList script that ran; both are
    // empty before that.
    std::pair<std::string, std::string> listOpened;
    ui::Application app{ui::Application::Mode::Scripted};
    // Declared after app, so it is destroyed before the application it was built on.
    std::unique_ptr<ui::MainForm> main;
};
