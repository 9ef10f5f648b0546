// What the window benchmarks share: the offscreen Qt application and a
// scripted application whose data module is open on the benchmark's database.
#pragma once

#include "database/procedures.h"
#include "frame/DataModule.h"
#include "frame/Module.h"
#include "ui/Application.h"

#include <QPointer>
#include <QString>

#include <string>

namespace bench {

struct Offscreen {
    Offscreen()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};

// The program's Qt application, offscreen unless the caller chose a platform,
// with the stored procedures registered.
class Gui : Offscreen {
public:
    Gui(int& argc, char** argv) : qt_(argc, argv) { database::registerProcedures(); }

private:
    ui::GuiApplication qt_;
};

// The plug-in's data module (its global, e.g. DataLink_Corvessa) made on a
// scripted application and opened on the database, as the export leaves it.
template <class DataModule>
class Session {
public:
    Session(QPointer<DataModule>& global, const std::string& connectionString, const std::string& appDir = {})
    {
        if (!appDir.empty())
            app.setAppDir(QString::fromStdString(appDir));
        frame::setApplication(&app);
        global = new DataModule(&app);
        frame::setDataModule(global);
        global->ADOLink.open(connectionString);
    }
    ~Session()
    {
        frame::freeDataModule();
        frame::setApplication(nullptr);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ui::Application app{ui::Application::Mode::Scripted};
};

}  // namespace bench
