// The receivables module in-process: the export's body with its operator
// context, option words, rights word and data module.
#include "Module_Dalvren.h"
#include "U_DataLink.h"

#include "database/procedures.h"
#include "database/schema.h"
#include "text/text.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;

namespace {

class DalvrenModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("dalvren-" + std::to_string(::getpid()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        const std::string file = (dir / "mill.db").string();
        std::ofstream(file).close();
        connectionString = "Provider=SQLite;Data Source=" + file;
        database::registerProcedures();
        data::Connection c;
        c.open(connectionString);
        database::createSchema(c);
        main = std::make_unique<ui::MainForm>(app);
        app.setMainForm(main.get());
    }
    void TearDown() override
    {
        main.reset();
        frame::freeDataModule();
        frame::setApplication(nullptr);
        fs::remove_all(dir);
    }
    // UTF-8 texts by argument number; an argument left out is a nil pointer.
    using Texts = std::map<int, std::string>;
    // Calls the export's body as the export does.
    std::intptr_t call(std::intptr_t code, const Texts& texts)
    {
        std::map<int, std::string> gbk;
        const char* p[15] = {};
        for (const auto& [arg, utf8] : texts) {
            gbk[arg] = text::utf8ToGbk(utf8);
            p[arg - 6] = gbk[arg].c_str();
        }
        return dalvren::GetDllForm(&app, code, 0, p);
    }
    Texts withConnection() const { return {{7, "张三"}, {20, connectionString}}; }

    fs::path dir;
    std::string connectionString;
    ui::Application app{ui::Application::Mode::Scripted};
    std::unique_ptr<ui::MainForm> main;
};

}  // namespace

// Each option word as a window reads it after a call: the word of its
// argument with codes <= 32 trimmed, compared exactly; anything else is off.
TEST_F(DalvrenModule, OptionWordsAreReadTrimmedAndExactly)
{
    using Check = std::function<bool()>;
    struct Case {
        int arg;
        const char* word;  // UTF-8
        Check option;
        bool on;
    };
    const Check allOrders = option::AllOrders, noOrderNo = option::NoOrderNo, manager = option::Manager,
                single = option::SingleCurrency, itemSplit = option::ItemListSplitBySide,
                payableNoHeader = option::PayableNoHeader, partySplit = option::PartyListSplitBySide,
                invoiced = option::ShowInvoiced, pieces = option::ShowPieces, header = option::ShowPaymentHeader,
                inputNoHeader = option::InputInvoiceNoHeader;
    const Case cases[] = {
        {10, "高权限", allOrders, true},
        {10, " \t高权限\r\n", allOrders, true},
        {10, "高权限　", allOrders, false},  // a full-width blank is part of the word
        {10, "管理", allOrders, false},
        {10, "无订单号", noOrderNo, true},
        {10, "无订单号", manager, false},
        {10, "管理", manager, true},
        {10, "管理员", manager, false},
        {11, "人民币", single, true},
        {11, "  人民币  ", single, true},
        {11, "人民币　", single, false},
        {11, "美元", single, false},
        {11, "", single, false},
        {12, "项目分开", itemSplit, true},
        {12, "无抬头", itemSplit, false},
        {12, "无抬头", payableNoHeader, true},
        {13, "对方单位分开", partySplit, true},
        {13, "对方单位", partySplit, false},
        {14, "开票", invoiced, true},
        {14, "不开票", invoiced, false},
        {16, "匹数", pieces, true},
        {16, "匹", pieces, false},
        {18, "支付台头", header, true},
        {18, "支付台头", inputNoHeader, false},
        {18, " 无抬头", inputNoHeader, true},
        {18, "无抬头", header, false},
        // another argument's word does nothing here
        {11, "开票", invoiced, false},
        {14, "人民币", single, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.arg) + " [" + c.word + "]");
        auto texts = withConnection();
        texts[c.arg] = c.word;
        EXPECT_EQ(call(4, texts), 0);
        EXPECT_EQ(c.option(), c.on);
    }
    // Nil pointers read as empty texts: every option off.
    auto texts = withConnection();
    texts.erase(7);
    EXPECT_EQ(call(4, texts), 0);
    for (const Check& off : {allOrders, noOrderNo, manager, single, itemSplit, payableNoHeader, partySplit,
                             invoiced, pieces, header, inputNoHeader})
        EXPECT_FALSE(off());
    EXPECT_EQ(UserName, "");
    EXPECT_TRUE(app.prompts().empty());
}

// Texts that name something: the payable-side list key and the statements'
// procedure, trimmed; blank gives the module's own.
TEST_F(DalvrenModule, ListKeyAndStatementProcedureFromTheHost)
{
    struct Case {
        std::optional<std::string> listKey, procName;
        const char* expectedKey;
        const char* expectedProc;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "YFFactory", ""},
        {"", "", "YFFactory", ""},
        {"  \t", "   ", "YFFactory", ""},
        {" 供应商 ", " P_My_Stats ", "供应商", "P_My_Stats"},
    };
    for (const Case& c : cases) {
        auto texts = withConnection();
        if (c.listKey)
            texts[17] = *c.listKey;
        if (c.procName)
            texts[19] = *c.procName;
        EXPECT_EQ(call(4, texts), 0);
        EXPECT_EQ(option::PayablePartyListKey(), c.expectedKey);
        EXPECT_EQ(option::HostStatsProcName(), c.expectedProc);
    }
}

// The rights word is kept as the host passed it (the warehouse module forces
// "高权限"), and every call copies it again.
TEST_F(DalvrenModule, RightsWordKeptAsPassed)
{
    for (std::optional<std::string> word : {std::optional<std::string>("普通"), std::optional<std::string>(" 管理 "),
                                            std::optional<std::string>(), std::optional<std::string>("高权限")}) {
        auto texts = withConnection();
        if (word)
            texts[10] = *word;
        call(4, texts);
        EXPECT_EQ(RightsLevel, word.value_or(""));
    }
    auto texts = withConnection();
    texts[10] = "管理";
    texts[20] = "Provider=Nothing";  // a failed connect has copied the texts already
    EXPECT_EQ(call(4, texts), 0);
    EXPECT_EQ(RightsLevel, "管理");
    EXPECT_EQ(app.prompts().size(), 1u);
}

// The data module: instance name, connection and the module's own styles.
TEST_F(DalvrenModule, DataModuleWithTheModulesStyles)
{
    EXPECT_EQ(call(4, withConnection()), 0);
    ASSERT_TRUE(DataLink_Dalvren);
    EXPECT_EQ(DataLink_Dalvren->objectName(), QStringLiteral("DataLink_Dalvren"));
    EXPECT_EQ(app.findChild<QObject*>(QStringLiteral("DataLink_Dalvren")), DataLink_Dalvren.data());
    EXPECT_TRUE(DataLink_Dalvren->ADOLink.connected());
    EXPECT_EQ(DataLink_Dalvren->QuorinImgList->count(), 137);

    namespace c = frame::colors;
    struct StyleCase {
        const char* name;
        std::optional<QColor> background, textColor;
        std::optional<bool> bold;
    };
    const StyleCase differ[] = {
        {"SkyBlue", c::SkyBlue, std::nullopt, false},
        {"TextSHuangSe", std::nullopt, c::Black, true},
        {"FonePurple", std::nullopt, c::Black, true},
        {"FoneRed", std::nullopt, c::Red, true},
        {"Green", c::Green, std::nullopt, false},
        {"SHuangSe", QColor(254, 213, 71), c::BtnText, false},  // as in the standard table
        {"QHuangSe", QColor(255, 255, 128), std::nullopt, false},
        {"Red", c::Red, std::nullopt, false},
    };
    for (const StyleCase& s : differ) {
        SCOPED_TRACE(s.name);
        const grid::Style* style = DataLink_Dalvren->QuorinColorBase.find(QString::fromUtf8(s.name));
        ASSERT_TRUE(style);
        EXPECT_EQ(style->background, s.background);
        EXPECT_EQ(style->textColor, s.textColor);
        EXPECT_EQ(style->bold, s.bold);
    }
    EXPECT_FALSE(DataLink_Dalvren->QuorinColorBase.find(QStringLiteral("SHuangSeCu")));
    EXPECT_EQ(DataLink_Dalvren->QuorinColorBase.count(), 14);
}
