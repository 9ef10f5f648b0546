// The stock lists opened through the loaded plug-in, as the host opens them.
#include "plugin_fixture.h"

#include "grid/gridview.h"

#include <QFileInfo>
#include <QToolButton>

namespace {

class StockPlugin : public PluginDatabase {
protected:
    void press(ui::Form* form, const char* button)
    {
        auto* b = form->findChild<QToolButton*>(QString::fromUtf8(button));
        ASSERT_TRUE(b) << button;
        b->click();
    }
};

struct ListClass {
    int code;
    const char* className;
    const char* caption;
};
const ListClass kLists[] = {
    {3, "TfrmPBCKKCList", "坯布库存列表"},     {7, "TfrmWJGCKKCList", "外加工库存列表"},
    {71, "TfrmWJGCKKCHZList", "外加工库存汇总列表"}, {10, "TfrmDJBCKKCList", "待检布库存列表"},
    {11, "TfrmDJBCKKCHZList", "待检汇总库存列表"},
};

}  // namespace

// Style 0: a maximised MDI child; the same code again: the same window,
// its caption kept. 7 and 71 are two windows.
TEST_F(StockPlugin, EachCodeOpensOneMdiChild)
{
    receipt("D1", "待检布", 10, 1);
    std::set<std::intptr_t> handles;
    for (const ListClass& l : kLists) {
        SCOPED_TRACE(l.code);
        const std::intptr_t h = call(l.code, std::string("  ") + l.caption + " ");
        ASSERT_NE(h, 0);
        ui::Form* form = app.findForm(h);
        ASSERT_TRUE(form);
        EXPECT_STREQ(form->metaObject()->className(), l.className);
        EXPECT_EQ(form->caption(), QString::fromUtf8(l.caption));
        EXPECT_EQ(form->formStyle(), ui::FormStyle::MdiChild);
        EXPECT_EQ(form->formState(), ui::WindowState::Maximized);
        EXPECT_TRUE(form->findChild<grid::GridView*>(QStringLiteral("Tv1"))->dataSet()->isEmpty());  // no query yet

        EXPECT_EQ(call(l.code, "另一个标题", "", 1), h);
        EXPECT_EQ(form->caption(), QString::fromUtf8(l.caption));
        EXPECT_EQ(form->formStyle(), ui::FormStyle::MdiChild);
        handles.insert(h);
    }
    EXPECT_EQ(handles.size(), 5u);
    EXPECT_EQ(app.forms().size(), 5u);
    EXPECT_TRUE(app.prompts().empty());

    // The plug-in's list reads the host's database.
    ui::Form* inspection = app.findForm(call(10, ""));
    press(inspection, "TBRafresh");
    EXPECT_EQ(inspection->findChild<grid::GridView*>(QStringLiteral("Tv1"))->dataSet()->recordCount(), 1);
}

TEST_F(StockPlugin, StyleOneOpensANormalWindow)
{
    const std::intptr_t h = call(3, "坯布库存列表", "", 1);
    ui::Form* form = app.findForm(h);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->formStyle(), ui::FormStyle::Normal);
    EXPECT_EQ(form->formState(), ui::WindowState::Normal);
    EXPECT_TRUE(form->isVisible());
}

// A closed list is freed; the next call creates a new one with the new caption.
TEST_F(StockPlugin, ClosedListReopensWithTheNewCaption)
{
    for (const ListClass& l : kLists) {
        SCOPED_TRACE(l.code);
        const std::intptr_t first = call(l.code, "第一次");
        ASSERT_NE(first, 0);
        press(app.findForm(first), "TBClose");
        flushDeletes();
        EXPECT_FALSE(app.findForm(first));

        const std::intptr_t second = call(l.code, "第二次");
        ASSERT_NE(second, 0);
        EXPECT_NE(second, first);
        EXPECT_EQ(app.findForm(second)->caption(), QStringLiteral("第二次"));
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString((appDir / "Layout/坯布仓库/坯布库存列表.dbg").string())));
}
