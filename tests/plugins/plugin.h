// A plug-in loaded with dlopen and called as the host calls it.
#pragma once

#include "text/text.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

using GetDllFormFn = std::intptr_t (*)(void*, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                       const char*, const char*, const char*, const char*, const char*,
                                       const char*, const char*, const char*, const char*, const char*,
                                       const char*, const char*, const char*, const char*, const char*);

// Holds one dlopen handle for its whole life: the constructor takes it and the destructor gives it
// back. Windows the plug-in made run its code, so they must be gone before this object is
// destroyed. Copying is deleted because two owners would close the same handle twice.
class Plugin {
public:
    explicit Plugin(const char* path)
    {
        handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            throw std::runtime_error(dlerror());
        fn_ = reinterpret_cast<GetDllFormFn>(dlsym(handle_, "GetDllForm"));
        if (!fn_)
            throw std::runtime_error("GetDllForm not exported");
    }
    ~Plugin() { dlclose(handle_); }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // The string arguments 6 to 20 in UTF-8; nullopt passes a nil pointer.
    struct Args {
        // Sized 21 so that an index is the argument's own number; call() reads entries 6 to 20
        // only.
        std::array<std::optional<std::string>, 21> s;
        std::intptr_t style = 0;
    };

    std::intptr_t call(ui::Application& app, std::intptr_t code, const Args& a)
    {
        // Owns the converted bytes that p points into, so the plug-in's pointers hold only until
        // call() returns.
        std::array<std::string, 21> gbk;
        // Value-initialised, so an argument left as nullopt reaches the plug-in as a null pointer.
        std::array<const char*, 21> p{};
        for (size_t i = 6; i <= 20; ++i) {
            if (a.s[i]) {
                gbk[i] = text::utf8ToGbk(*a.s[i]);
                p[i] = gbk[i].c_str();
            }
        }
        return fn_(&app, 0, code, 0, a.style, p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15],
                   p[16], p[17], p[18], p[19], p[20]);
    }

private:
    void* handle_;
    GetDllFormFn fn_;
};
