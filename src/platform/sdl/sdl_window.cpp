#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>

#include <SDL.h>

#include "platform/screen.h"

namespace {

// Offscreen there is no desktop to fit (SDL reports a made-up one): half the reference phone.
constexpr glm::ivec2 kOffscreenSize{540, 1170};

void RequestContext(bool multisampledWindow) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own buffers
    // The renderer multisamples its own buffers and only copies the result to the window.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisampledWindow ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

#if defined(__SANITIZE_ADDRESS__)
#define TIFFIN_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIFFIN_LEAK_CHECKED 1
#endif
#endif

// Under the leak checker only. SDL unloads the GL driver when the window closes, and what the
// driver still holds from its own globals then looks leaked at exit (the globals are gone), with
// stacks in an unmapped library that no suppression could name. Kept mapped to the end, the
// driver's globals are scanned like ours, and a real leak of its own would carry its name.
void KeepGlDriverLoaded() {
#ifdef TIFFIN_LEAK_CHECKED
    std::vector<std::string> driver;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* path = info->dlpi_name;
            if (!path || !*path) return 0;
            const char* slash = std::strrchr(path, '/');
            const std::string name = slash ? slash + 1 : path;
            for (const char* part : {"_dri.so", "libgallium", "libLLVM", "libGLX_mesa", "libEGL_mesa", "libglapi"}) {
                if (name.find(part) == std::string::npos) continue;
                static_cast<std::vector<std::string>*>(out)->push_back(path);
                break;
            }
            return 0;
        },
        &driver);
    // Not inside the walk: the loader's lock is held there. NOLOAD only marks what is mapped.
    for (const std::string& path : driver) dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace

float SdlWindow::DpiFor(glm::ivec2 drawable) {
    const float scale = std::min(static_cast<float>(drawable.x) / kPhonePixels.x, static_cast<float>(drawable.y) / kPhonePixels.y);
    // A minimised or tiny window keeps a usable density.
    return std::max(kPhoneDpi * scale, 16.0f);
}

glm::ivec2 SdlWindow::FitToDesktop(glm::ivec2 usable, glm::ivec2 proportions) {
    if (proportions.x <= 0 || proportions.y <= 0) proportions = kPhonePixels;
    // Most of the desktop's height, the screen's width to height, never wider than the desktop.
    int height = static_cast<int>(usable.y * 0.9f);
    int width = static_cast<int>(static_cast<int64_t>(height) * proportions.x / proportions.y);
    if (width > usable.x) {
        width = usable.x;
        height = static_cast<int>(static_cast<int64_t>(width) * proportions.y / proportions.x);
    }
    return {std::max(width, 90), std::max(height, 195)};
}

SdlWindow::SdlWindow(const WindowConfig& config) {
    // Touches are read as touches; SDL's imitation mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Closing the window is the quit; no signal handler of SDL's should race the store flush.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw WindowError(std::string("cannot start SDL video: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    m_offscreen = driver && std::strcmp(driver, "offscreen") == 0;

    glm::ivec2 size = config.size;
    if (size.x <= 0 || size.y <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        if (m_offscreen || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
            size = kOffscreenSize;
            if (config.proportions.x > 0 && config.proportions.y > 0)
                size.x = kOffscreenSize.y * config.proportions.x / config.proportions.y;
        } else {
            size = FitToDesktop({usable.w, usable.h}, config.proportions);
        }
    }

    RequestContext(false);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    m_window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (!m_window) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError("cannot open a window: " + why);
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError("cannot make an OpenGL ES 3.0 context: " + why);
    }
    KeepGlDriverLoaded();
    // Adaptive vsync where the driver has it, plain vsync otherwise; neither is an error.
    if (config.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!config.vsync) SDL_GL_SetSwapInterval(0);
    SyncScreen();
}

SdlWindow::~SdlWindow() {
    SDL_GL_DeleteContext(m_context);
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

uint32_t SdlWindow::id() const { return SDL_GetWindowID(m_window); }

glm::ivec2 SdlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return {w, h};
}

glm::ivec2 SdlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {w, h};
}

void SdlWindow::SyncScreen() const {
    const glm::ivec2 d = drawableSize();
    Screen::Set(d.x, d.y, DpiFor(d));
}

void SdlWindow::Swap() const { SDL_GL_SwapWindow(m_window); }
