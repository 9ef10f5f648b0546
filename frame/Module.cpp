/*
 * Keeps one current application pointer per library, so that exported calls run their forms under
 * the host's object instead of the library's own. The pointer starts at an own object made on
 * demand, moves to the host's in getDllForm and returns to the saved one at unload. libraryStarted
 * has to run before the first export call: it saves whatever object is current then, and
 * libraryUnloading restores that one.
 */
#include "Module.h"

#include "text/text.h"

#include <memory>

namespace frame {

namespace {
Persistent<QPointer<ui::Application>> g_saved, g_lastHost, g_current;
ui::Application* g_ownApplication = nullptr;  // the library's own, made on first use
QPointer<ui::Application>& g_application = g_current.value;
}  // namespace

QPointer<ui::Application>& SavedDllApplication = g_saved.value;
QPointer<ui::Application>& LastHostApplication = g_lastHost.value;

ui::Application& application()
{
    if (!g_application) {
        // The library's own object, as before the host's first call.
        if (!g_ownApplication)
            g_ownApplication = new ui::Application();
        g_application = g_ownApplication;
    }
    return *g_application;
}

void setApplication(ui::Application* app) { g_application = app; }

std::string hostText(const char* gbk) { return gbk ? text::localToUtf8(gbk) : std::string(); }

std::intptr_t getDllForm(const ModuleSpec& spec, void* app, std::intptr_t code, std::intptr_t style,
                         const HostTexts& texts)
{
    spec.copyContext(texts);
    auto* host = static_cast<ui::Application*>(app);
    if (host)
        setApplication(host);
    // After a failed connect the host's object stays current, while LastHostApplication keeps its
    // earlier value.
    if (!spec.connect())
        return 0;

    std::intptr_t result = 0;
    for (const FormClass& fc : spec.forms) {
        if (fc.code != code)
            continue;
        // One live form per code: a slot made by formClass reads null once its form is destroyed,
        // so the next call creates a new one.
        if (ui::Form* existing = fc.instance()) {
            existing->bringToFront();
            result = existing->handle();
            break;
        }
        ui::Application& a = application();
        QWidget* owner = a.mainForm();
        ui::Form* form = fc.create(a, owner);
        form->setCaption(QString::fromStdString(text::trim(texts[9])));
        if (style == 0) {
            form->setFormStyle(ui::FormStyle::MdiChild);
            form->setFormState(ui::WindowState::Maximized);
        } else {
            form->setFormStyle(ui::FormStyle::Normal);
            form->setFormState(ui::WindowState::Normal);
            form->show();
        }
        result = form->handle();
        break;
    }
    // Reached also when no code matched, with result still 0.
    LastHostApplication = &application();
    return result;
}

void libraryStarted()
{
    try {
        SavedDllApplication = &application();
        LastHostApplication = SavedDllApplication;
    } catch (...) {
    }
}

void DllDetachProc(int reason)
{
    if (reason == 0 || reason == 3)
        setApplication(LastHostApplication);
}

void libraryUnloading(const std::function<void()>& freeDataModule)
{
    DllDetachProc(0);
    // The data module is freed while the last host object is current; the own object is deleted
    // only after that.
    freeDataModule();
    setApplication(SavedDllApplication);
    delete g_ownApplication;
    g_ownApplication = nullptr;
}

}  // namespace frame
