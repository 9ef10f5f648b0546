// The counterparty statements (codes 3 and 6) on the hand-worked fixture:
// figures through the statement procedures, the range, the host's
// procedure, the option words, the filter on loaded rows and the export.
#include "money_fixture.h"
#include "tests/support/python.h"

#include "statements/U_YFFKList.h"
#include "statements/U_YSSKList.h"

#include "U_SelExportField.h"

#include <QFile>
#include <QProcess>

namespace {

class Statements : public MoneyWindows {
protected:
    template <class F>
    F* open()
    {
        auto* form = new F(app, mainForm.get());
        form->show();
        return form;
    }
    template <class F>
    F* march()
    {
        F* form = open<F>();
        setRange(form->begdate, form->Enddate, "2024-03-01", "2024-03-31");
        form->TBRafresh->click();
        return form;
    }
};

}  // namespace

TEST_F(Statements, HandWorkedFiguresOfBothSides)
{
    handWorked();
    TStatementList* pay = march<TfrmYFFKList>();
    EXPECT_EQ(pay->ADOQueryMain.param("begdate").asString(), "2024-03-01");
    EXPECT_EQ(pay->ADOQueryMain.param("Enddate").asString(), "2024-04-01");
    ASSERT_EQ(pay->CDS_Main.recordCount(), 1);
    // Before March 300 - 100; booked 900; paid 500 in cash and 200 by transfer;
    // invoiced 800 of the 1200 booked by the end.
    expectMoney(pay->CDS_Main, rowOf(pay->CDS_Main, "FactoryName", "乙供应"),
                {{"SQMoney", 200}, {"YFMoney", 900}, {"FKMoney", 700}, {"FKMoneyXJ", 500}, {"BQMoney", 400},
                 {"BQKP", 800}, {"WKP", 400}});

    TStatementList* rec = march<TfrmYSSKList>();
    ASSERT_EQ(rec->CDS_Main.recordCount(), 2);
    // 甲公司: before March 700 - 350 (foreign 100 - 50); booked 2800 + 150
    // (400 + 150); received 2100 (300); invoiced 2000 of 3650.
    expectMoney(rec->CDS_Main, rowOf(rec->CDS_Main, "FactoryName", "甲公司"),
                {{"SQMoney", 350}, {"SQMoneyYB", 50}, {"YFMoney", 2950}, {"YFMoneyYB", 550}, {"FKMoney", 2100},
                 {"FKMoneyYB", 300}, {"BQMoney", 1200}, {"BQMoneyYB", 300}, {"BQKP", 2000}, {"WKP", 1650}});
    expectMoney(rec->CDS_Main, rowOf(rec->CDS_Main, "FactoryName", "丙公司"),
                {{"SQMoney", 0}, {"YFMoney", 1400}, {"YFMoneyYB", 200}, {"FKMoney", 0}, {"BQMoney", 1400},
                 {"BQKP", 0}, {"WKP", 1400}});
    // Footer sums on the local columns only.
    EXPECT_NEAR(rec->Tv1->footerValue(rec->Tv1->columnByField("BQMoney")).asFloat(), 2600, 0.005);
    EXPECT_TRUE(rec->Tv1->footerValue(rec->Tv1->columnByField("BQMoneyYB")).isNull());
    EXPECT_EQ(rec->Tv1->objectName(), QStringLiteral("Tv2"));
    EXPECT_TRUE(app.prompts().empty());
}

TEST_F(Statements, FirstShowCoversTheLastSevenDays)
{
    TStatementList* form = open<TfrmYSSKList>();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(form->Enddate->date(), today);
    EXPECT_EQ(form->begdate->date(), today.addDays(-7));
    EXPECT_EQ(form->ADOQueryMain.param("Enddate").asString(), DateText(today.addDays(1)));
    EXPECT_TRUE(form->ADOQueryMain.isActive());
}

// A non-blank procedure name of the host replaces the own procedure of both
// windows, with the same two dates.
TEST_F(Statements, HostNamedProcedureRunsWithTheSameDates)
{
    std::vector<std::vector<data::Value>> calls;
    data::Registry::instance().addProcedure("P_Mill_Stats", [&calls](data::Connection&, const std::vector<data::Value>& a) {
        calls.push_back(a);
        data::ResultSet rs;
        rs.fields = {{"FactoryName"}, {"ComTaiTou"}, {"KHZJM"}, {"BQMoney", data::FieldType::Number}};
        rs.rows.push_back({data::Value("厂一"), data::Value(), data::Value("CY"), data::Value(5.0)});
        return rs;
    });
    StatsProcName = "  P_Mill_Stats ";
    TStatementList* pay = march<TfrmYFFKList>();
    TStatementList* rec = march<TfrmYSSKList>();
    for (TStatementList* form : {pay, rec}) {
        ASSERT_EQ(form->CDS_Main.recordCount(), 1);
        EXPECT_EQ(form->CDS_Main.value("FactoryName").asString(), "厂一");
    }
    // Each window ran it on show and on refresh.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls.back()[0].asString(), "2024-03-01");
    EXPECT_EQ(calls.back()[1].asString(), "2024-04-01");
}

// InvoiceMode "开票" shows the invoice columns, PaymentHeaderMode "支付台头"
// the header column with its box and label; otherwise they stay hidden and
// cannot be shown again by the clerk.
TEST_F(Statements, OptionWordsShowInvoiceAndHeaderColumns)
{
    struct Case {
        const char* invoice;
        const char* header;
        bool invoices, headers;
    };
    for (const Case& c : {Case{"开票", "支付台头", true, true}, Case{" 开票\t", "", true, false},
                          Case{"", " 支付台头 ", false, true}, Case{"开票 ", "无抬头", true, false},
                          Case{"发票", "台头", false, false}}) {
        InvoiceMode = c.invoice;
        PaymentHeaderMode = c.header;
        for (TStatementList* form : {static_cast<TStatementList*>(open<TfrmYFFKList>()),
                                     static_cast<TStatementList*>(open<TfrmYSSKList>())}) {
            SCOPED_TRACE(std::string(form->definition().caption) + " " + c.invoice + "/" + c.header);
            for (const char* f : {"BQKP", "WKP"}) {
                EXPECT_EQ(form->Tv1->columnByField(f)->isVisible(), c.invoices);
                EXPECT_EQ(form->Tv1->columnByField(f)->isVisibleForCustomization(), c.invoices);
            }
            EXPECT_EQ(form->Tv1->columnByField("ComTaiTou")->isVisible(), c.headers);
            EXPECT_EQ(form->ComTaiTou->isVisible(), c.headers);
            EXPECT_EQ(form->ComTaiTouLabel->isVisible(), c.headers);
            EXPECT_TRUE(form->Tv1->columnByField("SQMoney")->isVisible());
            form->close();
        }
    }
}

// 对方单位 matches the name or its pinyin initials, 支付台头 the header; both
// together must match both; the filter never queries the database.
TEST_F(Statements, FilterNarrowsLoadedRowsByNameInitialsAndHeader)
{
    handWorked();
    db.execute("update YF_Money_CR set ComTaiTou='台头一' where YFID='SK1';"
               "update YF_Money_CR set ComTaiTou='台头二' where YFID='YS3'");
    PaymentHeaderMode = "支付台头";
    TStatementList* form = march<TfrmYSSKList>();
    db.execute("delete from YF_Money_CR");   // the rows stay as loaded
    struct Case {
        const char* name;
        const char* header;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"丙", "", {"丙公司"}},
        {"jgs", "", {"甲公司"}},
        {"", "台头二", {"丙公司"}},
        {"甲", "台头二", {}},
        {"BGS", "台头", {"丙公司"}},
        {"", "", {"丙公司", "甲公司"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.header);
        form->FactoryName->setText(QString::fromUtf8(c.name));
        form->ComTaiTou->setText(QString::fromUtf8(c.header));
        std::vector<std::string> shown;
        for (int r = 0; r < form->CDS_Main.recordCount(); ++r)
            shown.push_back(form->CDS_Main.valueAt(r, form->CDS_Main.fieldIndex("FactoryName")).asString());
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> expected = c.rows;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
    }
}

// 导出 on an empty statement asks nothing; 关闭 stores the layout, the
// title-bar close box does not.
TEST_F(Statements, ExportOfNothingAndLayoutOnClose)
{
    TStatementList* form = open<TfrmYFFKList>();
    ASSERT_TRUE(form->CDS_Main.isEmpty());
    form->ToolButton1->click();
    EXPECT_TRUE(app.prompts().empty());
    const QString file = QString::fromStdString(dir.string()) + QStringLiteral("/Layout/财务管理/应付付款统计.dbg");
    form->close();
    EXPECT_FALSE(QFile::exists(file));
    form = open<TfrmYFFKList>();
    form->TBClose->click();
    EXPECT_TRUE(QFile::exists(file));
}

// 导出 goes through the field chooser and takes the rows the filter leaves.
TEST_F(Statements, ExportTakesTheFilteredRowsThroughTheChooser)
{
    handWorked();
    TStatementList* form = march<TfrmYSSKList>();
    form->FactoryName->setText(QStringLiteral("BGS"));
    ASSERT_EQ(form->CDS_Main.recordCount(), 1);
    const QString xlsx = QString::fromStdString((dir / "statement.xlsx").string());
    app.scriptSaveFile(xlsx);
    app.scriptDialog([](ui::Form& dialog) {
        auto& chooser = static_cast<TfrmSelExportField&>(dialog);
        for (ui::CheckBox* box : chooser.FieldBoxes())
            if (box->text() == QStringLiteral("对方单位") || box->text() == QStringLiteral("本期欠款"))
                box->click();
        chooser.Button1->click();
        chooser.Button2->click();
    });
    form->ToolButton1->click();
    QProcess py;
    py.start(python::interpreter(),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                             "for row in ws.iter_rows(values_only=True): print('|'.join(str(v) for v in row))"),
              xlsx});
    py.waitForFinished(30000);
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(u'\n');
    ASSERT_GE(lines.size(), 2) << py.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("对方单位|本期欠款"));
    EXPECT_EQ(lines[1], QStringLiteral("丙公司|1400"));
    EXPECT_EQ(QFile::exists(QString::fromStdString(dir.string()) + QStringLiteral("/FieldExportSet/应收收款统计列表.INI")), true);
}
