#include "app/window_module.h"

// The browser build links its front end in (app/web/).
#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

int RunWindowModule(const RunOptions& options) {
    std::error_code ec;
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    const fs::path dir = ec ? fs::path(".") : exe.parent_path();
    std::string reasons;
    for (const fs::path& candidate : {dir / TIFFIN_WINDOW_MODULE, dir.parent_path() / "lib" / "tiffin" / TIFFIN_WINDOW_MODULE}) {
        if (!fs::exists(candidate, ec)) continue;
        // Stays loaded to the end of the process: its objects may be in use until exit.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            reasons += std::string("\n  ") + dlerror();
            continue;
        }
        if (auto entry = reinterpret_cast<WindowEntry>(dlsym(module, TIFFIN_WINDOW_ENTRY))) return entry(options);
        reasons += "\n  " + candidate.string() + " has no " TIFFIN_WINDOW_ENTRY;
    }
    std::fprintf(stderr, "tiffin: cannot load the window (%s beside %s)%s\n(--headless plays without it)\n", TIFFIN_WINDOW_MODULE,
                 dir.c_str(), reasons.c_str());
    return exit_code::kFailure;
}
#endif
