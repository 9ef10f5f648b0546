// The host's main window: a menu per plug-in with its form codes, each form
// opened under its own title, and the window's size and place kept between
// runs.
#pragma once

#include "Plugin.h"

#include "ui/Application.h"
#include "ui/Form.h"

#include <cstdint>
#include <memory>
#include <vector>

class QApplication;

namespace host {

// The system's name, the main window's title and the caption of the host's
// own message boxes.
inline constexpr char kSystemName[] = "织造厂办公系统";

// The system's icon (built into the program) on every window of the
// application.
void dressApplication(QApplication& qt);
// The system's name as the main window's title: with a maximised form the
// MDI area shows "织造厂办公系统 - [<form>]".
void dressMainWindow(ui::MainForm& main);

// Opens the code; an exception of the plug-in goes to the error display.
std::intptr_t openForm(ui::Application& app, const Plugin& plugin, std::intptr_t code, const CallArgs& args);

// The arguments with the code's own caption (its entry in the plug-in's
// table) as the title, argument 9; unchanged for a code not in the table.
CallArgs withOwnCaption(const CallArgs& args, const Plugin& plugin, std::intptr_t code);

// 文件, a menu per plug-in under its caption with an item per code (each
// opens its form under its own title, the other arguments from args), 窗口.
void buildMenus(ui::MainForm& main, ui::Application& app, const std::vector<std::unique_ptr<Plugin>>& plugins,
                const CallArgs& args);

// The main window's size and place, in mill-host.ini among the saved
// settings (Application::settingsPath).
void restorePlace(ui::MainForm& main, const ui::Application& app);
void savePlace(const ui::MainForm& main, const ui::Application& app);

}  // namespace host
