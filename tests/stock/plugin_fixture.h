// The warehouse plug-in loaded as the host loads it, over the fixture
// database, and called with a form code as the host calls it.
#pragma once

#include "stock_fixture.h"

#include "plugins/plugin.h"

class PluginDatabase : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        plugin = std::make_unique<Plugin>(CORVESSA);
    }
    void TearDown() override
    {
        // The windows' code lives in the plug-in: they go before it is unloaded.
        mainForm.reset();
        flushDeletes();
        plugin.reset();
        StockDatabase::TearDown();
    }

    // GetDllForm with the operator 张三, the caption, the view mode and the
    // form style (0: MDI child).
    std::intptr_t call(int code, const std::string& caption, const std::string& viewMode = "",
                       std::intptr_t style = 0)
    {
        Plugin::Args a;
        a.s[7] = "张三";
        a.s[9] = caption;
        a.s[11] = viewMode;
        a.s[20] = connectionString;
        a.style = style;
        return plugin->call(app, code, a);
    }

    std::unique_ptr<Plugin> plugin;
};
