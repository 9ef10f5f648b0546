// A plug-in loaded with dlopen, and the call of its GetDllForm.
//
// Exports looked up (platform/ui/DllForm.h gives the types):
//   GetDllForm       required; the host passes its ui::Application as argument 1,
//                    the form code as 3, the style as 5 and its texts (converted
//                    from the command line's UTF-8 to GBK) as 6 to 20.
//   GetDllFormCodes  optional; a static table {code, UTF-8 caption} ended by
//                    code 0, from which the host builds the plug-in's menu.
//   GetDllCaption    optional; the plug-in's menu title (UTF-8).
// A plug-in without GetDllFormCodes gets a menu item that asks for a code;
// one without GetDllCaption a menu named after its file.
#pragma once

#include "ui/DllForm.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Application;
}

namespace host {

// Arguments 5 to 20 of a call; texts in UTF-8, a missing text is nullptr.
struct CallArgs {
    bool normal = false;
    std::array<std::optional<std::string>, 21> texts;  // indices 6 to 20
};

class Plugin {
public:
    // nullptr and the reason when the file does not load or lacks GetDllForm.
    static std::unique_ptr<Plugin> load(const std::string& path, std::string* error);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const std::string& path() const { return path_; }
    std::string name() const;  // "libCorvessa.so" -> "Corvessa"
    // The menu title: GetDllCaption's, else name().
    std::string caption() const;
    const std::vector<ui::DllFormCode>& codes() const { return codes_; }
    // The code's caption in GetDllFormCodes' table; empty for a code not there.
    std::string codeCaption(std::intptr_t code) const;
    // Whether the code is in that table; true for every code of a plug-in
    // without one.
    bool hasCode(std::intptr_t code) const;

    std::intptr_t open(ui::Application& app, std::intptr_t code, const CallArgs& args) const;

private:
    Plugin() = default;

    std::string path_;
    void* handle_ = nullptr;
    ui::GetDllFormFunc getDllForm_ = nullptr;
    std::vector<ui::DllFormCode> codes_;
    std::string caption_;
};

}  // namespace host
