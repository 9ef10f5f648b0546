// The warehouse module in-process on the fixture database: its data module
// opened on the database and the scripted application as the frame's.
#pragma once

#include "stock_fixture.h"

#include "U_DataLink.h"

#include "frame/Module.h"
#include "grid/gridview.h"
#include "ui/Controls.h"

#include <map>

class ModuleDatabase : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        if (IsSkipped())
            return;
        frame::setApplication(&app);
        DataLink_Corvessa = new TDataLink_Corvessa(&app);
        frame::setDataModule(DataLink_Corvessa);
        DataLink_Corvessa->ADOLink.open(connectionString);
        AccessMode.clear();
        ProductCatalogMode.clear();
        UserName = "张三";
    }
    void TearDown() override
    {
        mainForm.reset();
        flushDeletes();
        frame::freeDataModule();
        frame::setApplication(nullptr);
        StockDatabase::TearDown();
    }
};

// A grid column that a list shows, or has not (caption nullptr).
struct ColumnCase {
    int code;
    const char* field;
    const char* caption;
    bool visible = true;
};

template <class Form>
void expectColumns(const std::map<int, Form*>& forms, const std::vector<ColumnCase>& cases)
{
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.field);
        grid::Column* col = forms.at(c.code)->Tv1->columnByField(QString::fromUtf8(c.field));
        if (!c.caption) {
            EXPECT_FALSE(col);
            continue;
        }
        ASSERT_TRUE(col);
        EXPECT_EQ(col->caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(col->isVisible(), c.visible);
    }
}

// The values of the current row by field; "-": the data set has no such field.
inline void expectValues(const data::DataSet& ds, const std::map<std::string, std::string>& values)
{
    for (const auto& [field, value] : values) {
        if (value == "-")
            EXPECT_EQ(ds.fieldIndex(field), -1) << field;
        else
            EXPECT_EQ(ds.value(field).asString(), value) << field;
    }
}

// The filter controls of a panel in their order, dates and labels left out;
// every one carries tag 2.
inline QStringList filterControls(QWidget* panel)
{
    QStringList names;
    for (QWidget* w : ui::childControls(panel)) {
        const ui::ControlKind kind = ui::controlKind(w);
        if (kind == ui::ControlKind::Label || kind == ui::ControlKind::DateTimePicker)
            continue;
        names << w->objectName();
        EXPECT_EQ(ui::tag(w), 2) << w->objectName().toStdString();
    }
    return names;
}
