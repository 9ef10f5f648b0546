/*
 * Wraps a shared library as an object that can be asked for its titles and codes and told to open
 * a form. load resolves the entry points once and copies the code table and caption, which the
 * queries then read. open turns the caller's texts into the fixed argument list of the library's
 * function.
 */
#include "Plugin.h"

#include "text/text.h"

#include <dlfcn.h>

#include <algorithm>

namespace host {

std::unique_ptr<Plugin> Plugin::load(const std::string& path, std::string* error)
{
    // Kept mapped after dlclose: objects of the plug-in may outlive the host's
    // last call (they go with the application object at the very end).
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        *error = "cannot load " + path + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    std::unique_ptr<Plugin> plugin(new Plugin);
    plugin->path_ = path;
    // Stored before the first lookup, so that the early return below closes the handle through the
    // destructor.
    plugin->handle_ = handle;
    plugin->getDllForm_ = reinterpret_cast<ui::GetDllFormFunc>(dlsym(handle, "GetDllForm"));
    if (!plugin->getDllForm_) {
        *error = path + " has no export GetDllForm";
        return nullptr;
    }
    if (auto codes = reinterpret_cast<ui::GetDllFormCodesFunc>(dlsym(handle, "GetDllFormCodes"))) {
        // A null table counts as an empty one.
        for (const ui::DllFormCode* c = codes(); c && c->code != 0; ++c)
            plugin->codes_.push_back(*c);
    }
    if (auto caption = reinterpret_cast<ui::GetDllCaptionFunc>(dlsym(handle, "GetDllCaption"))) {
        if (const char* text = caption())
            plugin->caption_ = text;
    }
    return plugin;
}

Plugin::~Plugin()
{
    if (handle_)
        dlclose(handle_);
}

std::string Plugin::name() const
{
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept. "dir/libA.so.2" shrinks to
    // "libA.so.2", "A.so.2" and, cut at the first dot, "A".
    std::string n = path_.substr(path_.find_last_of('/') + 1);
    if (n.starts_with("lib"))
        n.erase(0, 3);
    if (const size_t dot = n.find('.'); dot != std::string::npos)
        n.erase(dot);
    return n;
}

std::string Plugin::caption() const
{
    return caption_.empty() ? name() : caption_;
}

std::string Plugin::codeCaption(std::intptr_t code) const
{
    for (const ui::DllFormCode& c : codes_)
        if (c.code == code && c.caption)
            return c.caption;
    return {};
}

bool Plugin::hasCode(std::intptr_t code) const
{
    return codes_.empty()
        || std::any_of(codes_.begin(), codes_.end(), [code](const ui::DllFormCode& c) { return c.code == code; });
}

std::intptr_t Plugin::open(ui::Application& app, std::intptr_t code, const CallArgs& args) const
{
    // gbk owns the bytes that a points to, so these pointers hold only until open returns. Slots
    // match the argument numbers, and a missing text stays nullptr.
    std::array<std::string, 21> gbk;
    std::array<const char*, 21> a{};
    for (size_t i = 6; i <= 20; ++i) {
        if (args.texts[i]) {
            gbk[i] = text::utf8ToGbk(*args.texts[i]);
            a[i] = gbk[i].c_str();
        }
    }
    return getDllForm_(&app, 0, code, 0, args.normal ? 1 : 0, a[6], a[7], a[8], a[9], a[10], a[11],
                       a[12], a[13], a[14], a[15], a[16], a[17], a[18], a[19], a[20]);
}

}  // namespace host
