// The receivables module's data module open on a fixture database, and the
// scripted application its windows answer through.
#pragma once

#include "U_DataLink.h"

#include "database/fixture.h"
#include "frame/DataModule.h"
#include "frame/Module.h"
#include "ui/Application.h"

class ModuleDatabase : public MillDatabase {
protected:
    void SetUp() override
    {
        MillDatabase::SetUp();
        app.setAppDir(QString::fromStdString(dir.string()));
        frame::setApplication(&app);
        DataLink_Dalvren = new TDataLink_Dalvren(&app);
        frame::setDataModule(DataLink_Dalvren);
        DataLink_Dalvren->ADOLink.open(connectionString);
    }
    void TearDown() override
    {
        frame::freeDataModule();
        frame::setApplication(nullptr);
        MillDatabase::TearDown();
    }

    ui::Application app{ui::Application::Mode::Scripted};
};
