// The receivables module on the shared frame: its form-code table, the copy
// of the host's texts into its operator context and its connect step. The
// library's export (U_GetDllForm) and the in-process tests both call it.
#pragma once

#include "frame/Module.h"
#include "ui/DllForm.h"

#include <cstdint>

namespace dalvren {

const frame::ModuleSpec& Module();

// The export's body: texts are the host's GBK strings of arguments 6 to 20
// (texts[0] is argument 6), nil pointers allowed.
std::intptr_t GetDllForm(void* app, std::intptr_t code, std::intptr_t style, const char* const texts[15]);

// Every form code of the module with its design caption, ended by code 0.
const ui::DllFormCode* FormCodes();

}  // namespace dalvren
