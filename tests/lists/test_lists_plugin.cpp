// The receipt and issue lists opened through the loaded plug-in, as the host
// opens them, and the road of one request from the list to the saved line.
#include "stock/plugin_fixture.h"

#include "grid/gridview.h"
#include "ui/Utf8.h"

#include <QDateTimeEdit>
#include <QToolButton>

namespace {

using ui::u8;

class ListPlugin : public PluginDatabase {
protected:
    static QToolButton* button(QWidget* form, const char* name)
    {
        auto* b = form->findChild<QToolButton*>(u8(name));
        EXPECT_TRUE(b) << name;
        return b;
    }
    static data::DataSet& rowsOf(QWidget* form)
    {
        return *form->findChild<grid::GridView*>(QStringLiteral("Tv1"))->dataSet();
    }
};

struct ListClass {
    int code;
    const char* className;
    const char* caption;
    const char* addCaption;
};
const ListClass kLists[] = {
    {1, "TfrmSXCKNewList", "坯布入库列表", "入库"},   {2, "TfrmSXCKOutList", "坯布出库列表", "出库"},
    {5, "TfrmWJGMDList", "外加工入库列表", "入库"},   {6, "TfrmWJGCKOutList", "外加工出库列表", "出库"},
    {8, "TfrmDJBRKList", "待检布入库列表", "入库"},   {9, "TfrmDJBCKOutList", "待检布出库列表", "出库"},
};

}  // namespace

// Each code opens its list as a maximised MDI child, empty until 刷新; the
// same code again brings the same window, its caption and view mode kept.
TEST_F(ListPlugin, EachCodeOpensItsList)
{
    std::set<std::intptr_t> handles;
    for (const ListClass& l : kLists) {
        SCOPED_TRACE(l.code);
        const std::intptr_t h = call(l.code, std::string(" ") + l.caption + "  ", "查看");
        ASSERT_NE(h, 0);
        ui::Form* form = app.findForm(h);
        ASSERT_TRUE(form);
        EXPECT_STREQ(form->metaObject()->className(), l.className);
        EXPECT_EQ(form->caption(), u8(l.caption));
        EXPECT_EQ(form->formStyle(), ui::FormStyle::MdiChild);
        EXPECT_EQ(form->formState(), ui::WindowState::Maximized);
        EXPECT_TRUE(rowsOf(form).isEmpty());
        EXPECT_EQ(button(form, "TBAdd")->text(), u8(l.addCaption));
        for (const char* name : {"TBAdd", "TBEdit", "TBDel"})
            EXPECT_FALSE(button(form, name)->isVisible()) << name;

        EXPECT_EQ(call(l.code, "另一个标题", "", 1), h);
        EXPECT_EQ(form->caption(), u8(l.caption));
        EXPECT_FALSE(button(form, "TBAdd")->isVisible());
        handles.insert(h);
    }
    EXPECT_EQ(handles.size(), 6u);
    EXPECT_TRUE(app.prompts().empty());

    // A closed list comes back new, with the view mode of that call.
    ui::Form* grey = app.findForm(call(1, ""));
    button(grey, "TBClose")->click();
    flushDeletes();
    ui::Form* again = app.findForm(call(1, "坯布入库", "", 1));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->formStyle(), ui::FormStyle::Normal);
    EXPECT_TRUE(button(again, "TBAdd")->isVisible());
}

// The road of one request: the list opens on today, 刷新 shows nothing yet,
// 入库 opens the receipt editor, the clerk enters a sale return and saves;
// the list shows the line after the next 刷新; the line has its number, its
// parcel balance and its receivable row.
TEST_F(ListPlugin, RoadOfOneRequest)
{
    const std::intptr_t h = call(1, "坯布入库列表");
    ui::Form* list = app.findForm(h);
    ASSERT_TRUE(list);
    button(list, "TBRafresh")->click();
    EXPECT_TRUE(rowsOf(list).isEmpty());

    QString editorClass;
    app.scriptDialog([&](ui::Form& editor) {
        editorClass = editor.metaObject()->className();
        button(&editor, "TBAdd")->click();
        data::DataSet& lines = rowsOf(&editor);
        ASSERT_EQ(lines.recordCount(), 1);
        lines.edit();
        const std::pair<const char*, data::Value> values[] = {
            {"CRType", "销售退回"}, {"SSType", "客户"},   {"SPName", "涤棉府绸"}, {"SPSpec", "40x40"},
            {"FactoryName", "甲公司"}, {"ToFactoryName", "一厂"}, {"PiQty", 2.0},    {"Qty", 80.0},
            {"QtyUnit", "M"},
        };
        for (const auto& [field, value] : values)
            lines.setValue(field, value);
        lines.post();
        button(&editor, "TBSave")->click();
        button(&editor, "TBClose")->click();
    });
    button(list, "TBAdd")->click();
    EXPECT_EQ(editorClass, QStringLiteral("TfrmSXCKInPut"));
    EXPECT_EQ(app.prompts().back().text, u8("保存成功!"));

    EXPECT_TRUE(rowsOf(list).isEmpty()) << "the rows change on 刷新 only";
    button(list, "TBRafresh")->click();
    data::DataSet& rows = rowsOf(list);
    ASSERT_EQ(rows.recordCount(), 1);
    const std::string spid = rows.value("SPID").asString();
    EXPECT_EQ(spid.rfind("PR", 0), 0u) << spid;
    EXPECT_EQ(rows.value("SPName").asString(), "涤棉府绸");

    const auto value = [&](const std::string& sql) { return scalar(sql + " where SPID='" + spid + "'"); };
    EXPECT_EQ(value("select FZSPID from CK_SXPB_CR").asString(), spid);
    EXPECT_EQ(value("select Filler from CK_SXPB_CR").asString(), "张三");
    EXPECT_DOUBLE_EQ(value("select MXKCQty from CK_SXPB_CR").asFloat(), 80);
    EXPECT_EQ(scalar("select count(*) from YF_Money_CR where MainId='" + spid + "' and YFName='坯布销售退回'")
                  .asInteger(),
              1);

    // And back: the clerk deletes the line; its receivable row goes with it.
    app.scriptAnswer(ui::ModalResult::Yes);
    button(list, "TBDel")->click();
    EXPECT_TRUE(rowsOf(list).isEmpty());
    EXPECT_EQ(scalar("select count(*) from CK_SXPB_CR").asInteger(), 0);
    EXPECT_EQ(scalar("select count(*) from YF_Money_CR").asInteger(), 0);
}
