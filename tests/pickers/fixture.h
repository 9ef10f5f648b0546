// A warehouse module wired to a fixture database, and the clerk's hands:
// pressing buttons and menu items by name, typing, ticking, double clicks.
#pragma once

#include "U_DataLink.h"

#include "frame/Module.h"
#include "tests/database/fixture.h"
#include "tests/support/clerk.h"
#include "tests/support/prompts.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <QDir>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// The warehouse of a member of the receipt or issue editors.
template <class Member>
const char* memberName(Member m)
{
    switch (m) {
    case Member::GreyCloth: return "坯布";
    case Member::Outsourced: return "外加工";
    case Member::Awaiting: return "待检布";
    }
    return "";
}

class PickerTest : public MillDatabase {
protected:
    void SetUp() override
    {
        MillDatabase::SetUp();
        appDir = QString::fromStdString((dir / "app").string());
        QDir().mkpath(appDir + "/Layout");
        app.setAppDir(appDir);
        frame::setApplication(&app);
        main = std::make_unique<ui::MainForm>(app);
        link = std::make_unique<TDataLink_Corvessa>(nullptr);
        DataLink_Corvessa = link.get();
        frame::setDataModule(link.get());
        link->ADOLink.open(connectionString);
    }
    void TearDown() override
    {
        frame::setDataModule(nullptr);
        link.reset();
        main.reset();
        frame::setApplication(nullptr);
        UserName.clear();
        MillDatabase::TearDown();
    }

    // One row into a table, every value a parameter.
    void insert(const std::string& table, std::initializer_list<std::pair<const char*, data::Value>> values)
    {
        std::string cols, params;
        data::Params p;
        for (const auto& [name, value] : values) {
            cols += (cols.empty() ? "" : ",") + std::string(name);
            params += (params.empty() ? ":" : ",:") + std::string(name);
            p.push_back({name, value});
        }
        db.execute("insert into " + table + " (" + cols + ") values (" + params + ")", p);
    }

    // A catalog row (KH_Zdy_Attachment) of the type.
    void catalog(const char* id, const char* type, const char* code, const char* name)
    {
        insert("KH_Zdy_Attachment", {{"ATID", id}, {"Type", type}, {"ZdyCode", code}, {"ZdyName", name}});
    }

    // Message boxes shown so far, as "caption|text".
    std::vector<std::string> boxes() const { return prompts::boxes(app); }

    // Shows the picker modally; the clerk works in it and presses its buttons.
    template <class F, class Clerk>
    ui::ModalResult run(F& picker, Clerk clerk)
    {
        app.scriptDialog([&clerk](ui::Form& form) { clerk(static_cast<F&>(form)); });
        return picker.showModal();
    }

    // Shows an editor modally; the clerk works in it until the callback
    // returns, then the window closes as by its close box.
    template <class E>
    ui::ModalResult work(E& editor, const std::function<void(E&)>& clerk)
    {
        app.scriptDialog([&clerk](ui::Form& form) { clerk(static_cast<E&>(form)); });
        return editor.showModal();
    }

    // The next modal window is handled by fn.
    template <class W>
    void answerWith(const std::function<void(W&)>& fn)
    {
        clerk::answerWith<W>(app, fn);
    }

    bool layoutExists(const QString& group, const QString& name) const
    {
        return QFile::exists(appDir + "/Layout/" + group + "/" + name + ".dbg");
    }

    QString appDir;
    ui::Application app{ui::Application::Mode::Scripted};
    std::unique_ptr<ui::MainForm> main;
    std::unique_ptr<TDataLink_Corvessa> link;
};

// The trimmed text of a field of the current row.
inline std::string field(data::DataSet& ds, const char* name) { return text::trim(ds.value(name).asString()); }

// What the issue editors do after OK: take every ticked row (one field of
// it) and delete it from the picker's data set.
inline std::vector<std::string> takeTicked(data::DataSet& ds, const char* name)
{
    std::vector<std::string> taken;
    ds.disableControls();
    ds.first();
    while (ds.locate("Ssel", data::Value(true), false)) {
        taken.push_back(field(ds, name));
        ds.remove();
    }
    ds.enableControls();
    return taken;
}

// The values of one field over the rows of a data set, in order.
inline std::vector<std::string> column(data::DataSet& ds, const char* name)
{
    std::vector<std::string> out;
    if (!ds.isActive())
        return out;
    const int f = ds.fieldIndex(name);
    for (int r = 0; r < ds.recordCount(); ++r)
        out.push_back(text::trim(ds.valueAt(r, f).asString()));
    return out;
}

inline int tickCount(data::DataSet& ds)
{
    int n = 0;
    for (int r = 0; ds.isActive() && r < ds.recordCount(); ++r)
        n += ds.valueAt(r, ds.fieldIndex("Ssel")).asBoolean() ? 1 : 0;
    return n;
}
