// The warehouse module in-process on the fixture database: its data module
// opened on the database and the scripted application as the frame's.
#pragma once

#include "stock_fixture.h"

#include "U_DataLink.h"

#include "frame/Module.h"

class ModuleDatabase : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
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
