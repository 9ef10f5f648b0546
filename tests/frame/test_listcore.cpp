// The list skeleton: its filter panel and what a new query does with the
// in-memory filter of the last one.
#include "frame/ListCore.h"
#include "frame/Module.h"
#include "tests/database/fixture.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

namespace {

using frame::ListCore;

class ListCoreTest : public MillDatabase {
protected:
    void SetUp() override
    {
        MillDatabase::SetUp();
        frame::setApplication(&app);
        window = std::make_unique<ui::Form>(app);
        core = std::make_unique<ListCore>(*window, nullptr, frame::LayoutFile{"组", "名"});
        core->ADOQueryMain.setConnection(&db);
    }
    void TearDown() override
    {
        core.reset();
        window.reset();
        frame::setApplication(nullptr);
        MillDatabase::TearDown();
    }

    void item(const char* no, const char* name)
    {
        db.execute("insert into KH_ZDY(ZDYNo,ZDYName,Type) values(:n,:z,'T')", {{"n", no}, {"z", name}});
    }
    void load() { core->runQuery("select ZDYNo,ZDYName from KH_ZDY where Type=:t order by ZDYNo", {{"t", "T"}}); }
    std::vector<std::string> shown()
    {
        std::vector<std::string> out;
        data::DataSet& cds = core->CDS_Main;
        for (int r = 0; cds.isActive() && r < cds.recordCount(); ++r)
            out.push_back(text::trim(cds.valueAt(r, cds.fieldIndex("ZDYNo")).asString()));
        return out;
    }

    ui::Application app{ui::Application::Mode::Scripted};
    std::unique_ptr<ui::Form> window;
    std::unique_ptr<ListCore> core;
};

// Typing narrows the rows of the last query; the next query either keeps
// that narrowing for its new rows or shows every row.
TEST_F(ListCoreTest, ANewQueryKeepsOrDropsTheFilterOfTheLastAsTheWindowSays)
{
    using Rule = ListCore::QueryFilter;
    struct Case {
        Rule rule;
        std::vector<std::string> afterRequery;
    };
    const Case cases[] = {
        {Rule::Keep, {"Z1", "Z3", "Z4"}},
        {Rule::Drop, {"Z1", "Z2", "Z3", "Z4", "Z5"}},
    };
    item("Z1", "白坯");
    item("Z2", "色布");
    item("Z3", "白布");
    auto* name = static_cast<QLineEdit*>(core->addFilter({"ZDYName", "名称"}, [this] { core->filterRows(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rule));
        db.execute("delete from KH_ZDY where ZDYNo in ('Z4','Z5')");
        core->setQueryFilter(c.rule);
        name->clear();
        load();
        ASSERT_EQ(shown(), (std::vector<std::string>{"Z1", "Z2", "Z3"}));
        name->setText(QStringLiteral("白"));
        EXPECT_EQ(shown(), (std::vector<std::string>{"Z1", "Z3"}));

        item("Z4", "白纱");
        item("Z5", "红布");
        load();
        EXPECT_EQ(shown(), c.afterRequery);
        EXPECT_EQ(name->text(), QStringLiteral("白"));
        // The next change filters the new rows.
        name->setText(QStringLiteral("布"));
        EXPECT_EQ(shown(), (std::vector<std::string>{"Z2", "Z3", "Z5"}));
    }
}

// A filter list always has the entry that sets no condition, where its
// items put it or else first, and starts on it.
TEST_F(ListCoreTest, FilterListsStartOnTheirEmptyEntry)
{
    struct Case {
        std::vector<const char*> items;
        QStringList entries;
    };
    const Case cases[] = {
        {{"甲", "乙"}, {"", "甲", "乙"}},
        {{"", "甲", "乙"}, {"", "甲", "乙"}},
        {{"甲", "乙", ""}, {"甲", "乙", ""}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string field = "F" + std::to_string(n++);
        auto* combo = qobject_cast<QComboBox*>(core->addFilter({field.c_str(), "类型", c.items, 1}));
        ASSERT_TRUE(combo);
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(combo->currentText(), QString());
    }
    EXPECT_FALSE(qobject_cast<QComboBox*>(core->addFilter({"Plain", "名称"})));
}

}  // namespace
