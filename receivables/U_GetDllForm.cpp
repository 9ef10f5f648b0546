// The library's only export and its start and unload.
#include "Module_Dalvren.h"

#include "frame/DataModule.h"
#include "frame/Module.h"
#include "ui/DllForm.h"

#include <cstdint>

namespace {

__attribute__((constructor)) void libraryStart() { frame::libraryStarted(); }

// The operator-context texts are released by their own destructors.
__attribute__((destructor)) void libraryUnload()
{
    frame::libraryUnloading([] { frame::freeDataModule(); });
}

}  // namespace

// The codes for the host's menu, with the forms' design captions.
MILL_DLL_EXPORT const ui::DllFormCode* GetDllFormCodes() { return dalvren::FormCodes(); }

// The module's name in the host's menu bar.
MILL_DLL_EXPORT const char* GetDllCaption() { return "应收应付"; }

MILL_DLL_EXPORT std::intptr_t
GetDllForm(void* app, std::intptr_t, std::intptr_t code, std::intptr_t, std::intptr_t style, const char* a6,
           const char* a7, const char* a8, const char* a9, const char* a10, const char* a11, const char* a12,
           const char* a13, const char* a14, const char* a15, const char* a16, const char* a17, const char* a18,
           const char* a19, const char* a20)
{
    const char* const texts[] = {a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20};
    return dalvren::GetDllForm(app, code, style, texts);
}
