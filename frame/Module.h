// The module frame that turns a plug-in library into a module of the host:
// the export's steps, the module's application object and its swap with the
// host's, and the single-instance forms of the form-code table. Compiled into
// each plug-in, so every plug-in keeps its own module globals.
#pragma once

#include "ui/Application.h"
#include "ui/Form.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace frame {

// Storage for a module global that the library's start and unload steps use:
// set up before any constructor runs and never destroyed, since the unload
// step runs after the library's static objects are gone.
template <class T>
union Persistent {
    constexpr Persistent() : value() {}
    ~Persistent() {}
    T value;
};

// The library's own application object, saved when the library starts.
extern QPointer<ui::Application>& SavedDllApplication;
// The host's application object as the last export call that got past the
// connect step left it (the library's own before that).
extern QPointer<ui::Application>& LastHostApplication;

// The module's application object: the host's once the export has run.
ui::Application& application();
void setApplication(ui::Application* app);

// The strings of one export call, converted from GBK; index = argument
// number (6 to 20), a nil pointer gives the empty text.
using HostTexts = std::array<std::string, 21>;
std::string hostText(const char* gbk);

// One entry of the form-code table.
struct FormClass {
    int code;
    std::function<ui::Form*()> instance;                                 // the unit variable
    std::function<ui::Form*(ui::Application&, QWidget* owner)> create;   // creates and stores it
};

// What a plug-in gives the frame.
struct ModuleSpec {
    std::vector<FormClass> forms;
    // Copies the texts into the operator context (in the order 7, 6, 8 ... 19)
    // and takes the connection string; the rights rule belongs here too.
    std::function<void(const HostTexts&)> copyContext;
    // Makes the shared connection usable; false after its message.
    std::function<bool()> connect;
};

// The export's steps: context, application swap, connect, then open the form
// of the code or bring its instance to the front. Returns the window id or 0.
std::intptr_t getDllForm(const ModuleSpec& spec, void* app, std::intptr_t code, std::intptr_t style,
                         const HostTexts& texts);

// Unit variable helpers: a form class's instance slot and its factory.
template <class F>
FormClass formClass(int code, QPointer<F>& slot)
{
    return FormClass{code, [&slot]() -> ui::Form* { return slot.data(); },
                     [&slot](ui::Application& app, QWidget* owner) -> ui::Form* {
                         slot = new F(app, owner);
                         return slot.data();
                     }};
}

// Library start and unload, called by the plug-in's load and unload hooks.
void libraryStarted();
void DllDetachProc(int reason);
void libraryUnloading(const std::function<void()>& freeDataModule);

}  // namespace frame
