// The exports of a plug-in, as the host (mill-host) calls them.
//
//   GetDllForm       required: opens form `code` and returns its handle or 0.
//                    Twenty pointer-sized arguments in the host's order:
//                    1 the host's ui::Application*, 3 the form code, 5 the
//                    window style (0: MDI child, maximised; else a normal
//                    window), 6..20 zero-terminated GBK texts or nullptr
//                    (7 operator name, 9 caption, 10 rights word, 11 view mode,
//                    12 product-catalog switch, 20 connection string).
//   GetDllFormCodes  optional: the codes the plug-in opens, for the host's
//                    menu; a static table ended by code 0, captions in UTF-8
//                    (each form's own title).
//   GetDllCaption    optional: the plug-in's name in the host's menu bar, in
//                    UTF-8.
//
// Build plug-ins with -fvisibility=hidden and mark these with
// MILL_DLL_EXPORT, so each plug-in keeps its own module globals.
#pragma once

#include <cstdint>

#define MILL_DLL_EXPORT extern "C" __attribute__((visibility("default")))

namespace ui {

struct DllFormCode {
    std::intptr_t code;   // 0 ends the table
    const char* caption;  // UTF-8
};

using GetDllFormFunc = std::intptr_t (*)(
    void* app, std::intptr_t, std::intptr_t code, std::intptr_t, std::intptr_t style,
    const char* a6, const char* a7, const char* a8, const char* a9, const char* a10,
    const char* a11, const char* a12, const char* a13, const char* a14, const char* a15,
    const char* a16, const char* a17, const char* a18, const char* a19, const char* a20);

using GetDllFormCodesFunc = const DllFormCode* (*)();
using GetDllCaptionFunc = const char* (*)();

}  // namespace ui
