/*
 * Draws label text into GL textures with SDL_ttf and keeps them for reuse. The constructor looks
 * for a font file and opens it; without one, Get returns null and labels are simply not drawn. Get
 * stamps the entry it returns with the current frame number, and EndFrame advances that number and
 * frees what has gone unused, so it belongs once at the end of a frame. Get, EndFrame and the
 * destructor call GL and need the context current.
 */
#include "platform/sdl/text_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/log.h"
#include "platform/ui/text_label.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxPixelSize = 512;  // a scene cannot ask for a texture the size of a wall
constexpr int kMaxTextureRows = 4096;  // what every GLES 3 device can hold
constexpr int64_t kKeepFrames = 180;  // textures unused this long are freed
// A soft limit: it is checked in EndFrame, so the cache can grow past it within a frame.
constexpr size_t kMaxCached = 1024;

// Bold reads better on small phone labels; the regular face is the fallback.
constexpr const char* kFontFiles[] = {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"};

std::string FindUnder(const fs::path& dir, const char* file) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return {};
    // The error_code forms keep an unreadable directory from throwing; a failed step ends the
    // search here.
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename() == file && it->is_regular_file(ec)) return it->path().string();
    return {};
}

}  // namespace

// A TIFFIN_FONT that is no regular file only logs a warning, and the search goes on through the
// font directories.
std::string TextRenderer::FindFont() {
    if (const char* env = std::getenv("TIFFIN_FONT"); env && *env) {
        std::error_code ec;
        if (fs::is_regular_file(env, ec)) return env;
        Log::Warning(std::string("TIFFIN_FONT names no font file: ") + env);
    }
    // The XDG base directories: user fonts first, then the system's (the standard's default list).
    std::vector<fs::path> dirs;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) dirs.push_back(fs::path(home) / "fonts");
    else if (const char* h = std::getenv("HOME"); h && *h) dirs.push_back(fs::path(h) / ".local" / "share" / "fonts");
    const char* env = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(env && *env ? env : "/usr/local/share:/usr/share");
    for (std::string d; std::getline(list, d, ':');)
        if (!d.empty()) dirs.push_back(fs::path(d) / "fonts");
    // Files are the outer loop, so a bold face in the last directory still wins over a regular one
    // in the first.
    for (const char* file : kFontFiles)
        for (const fs::path& dir : dirs)
            if (std::string found = FindUnder(dir, file); !found.empty()) return found;
    return {};
}

TextRenderer::TextRenderer() {
    if (TTF_Init() != 0) {
        Log::Warning(std::string("SDL_ttf cannot start; labels are not drawn: ") + TTF_GetError());
        return;
    }
    m_ttfStarted = true;
    m_path = FindFont();
    if (m_path.empty()) {
        Log::Warning("No DejaVu Sans font found (Debian package fonts-dejavu-core); labels are not drawn");
        return;
    }
    m_size = 32;
    m_font = TTF_OpenFont(m_path.c_str(), m_size);
    if (!m_font) Log::Warning("Cannot open the font " + m_path + ": " + TTF_GetError());
}

TextRenderer::~TextRenderer() {
    // Textures go first, then the font, which has to be closed before TTF_Quit shuts the library
    // down.
    for (auto& [key, t] : m_cache) glDeleteTextures(1, &t.id);
    if (m_font) TTF_CloseFont(m_font);
    if (m_ttfStarted) TTF_Quit();
}

bool TextRenderer::HasGlyph(uint32_t codepoint) const { return m_font && TTF_GlyphIsProvided32(m_font, codepoint); }

// The result points into the cache and EndFrame may erase it, so ask again each frame rather than
// keep it. Null means there is nothing to draw.
const TextRenderer::Texture* TextRenderer::Get(const std::string& whole, int pixelSize, int wrapWidth, TextAlign align) {
    if (!m_font || whole.empty() || pixelSize <= 0) return nullptr;
    // Clamped before the key is built, so sizes 600 and 900 share the entry for 512.
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    wrapWidth = std::max(wrapWidth, 0);
    // However long the text, laying it out costs a bounded part of a frame.
    const std::string_view text = FirstCharacters(whole, TextLabel::kMaxRenderedChars);
    if (text.size() < whole.size() && m_warnedCut.insert(std::hash<std::string_view>{}(whole)).second)
        Log::Warning("A label of " + std::to_string(CharacterCount(whole)) + " characters is drawn cut at " +
                     std::to_string(TextLabel::kMaxRenderedChars) + ": \"" + std::string(FirstCharacters(whole, 24)) + "...\"");
    // Size 32 wrapped at 200 gives a key starting "32|200|", then the alignment's number and the
    // text. The text comes last, so a '|' inside it cannot be mistaken for a separator. It is the
    // cut text: long labels that differ only after the cut share a texture.
    std::string key = std::to_string(pixelSize) + '|' + std::to_string(wrapWidth) + '|' + std::to_string(static_cast<int>(align)) + '|';
    key += text;
    if (auto it = m_cache.find(key); it != m_cache.end()) {
        it->second.lastUsed = m_frame;
        return &it->second;
    }
    // m_size follows the font only when the change succeeds, so a failed one is tried again at the
    // next cache miss.
    if (pixelSize != m_size && TTF_SetFontSize(m_font, pixelSize) == 0) m_size = pixelSize;
    TTF_SetFontWrappedAlign(m_font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                    : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                : TTF_WRAPPED_ALIGN_CENTER);
    // The text shaders read only the texture's alpha and take the colour from a uniform, so one
    // texture serves any label colour.
    const SDL_Color white{255, 255, 255, 255};
    // A string_view need not end in a null, which the C call below relies on.
    const std::string shaped(text);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(m_font, shaped.c_str(), white, static_cast<Uint32>(wrapWidth));
    if (!rendered) return nullptr;  // text SDL_ttf cannot shape (broken UTF-8): nothing to draw
    // RGBA32 means the bytes R, G, B, A in memory on either endianness, as GL_RGBA with
    // GL_UNSIGNED_BYTE reads them.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;

    Texture t;
    // A column of one word per line can outgrow any texture: what lies below its widget anyway is cut.
    t.size = {rgba->w, std::min(rgba->h, kMaxTextureRows)};
    t.lastUsed = m_frame;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Surface rows may be padded; GL wants the row length in pixels, hence the pitch over 4 bytes.
    // It is context state, so it goes back to 0 after the upload.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.size.x, t.size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    return &m_cache.emplace(std::move(key), t).first->second;
}

void TextRenderer::EndFrame() {
    ++m_frame;
    const bool crowded = m_cache.size() > kMaxCached;
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // The counter has already moved on, so a texture used in the frame just ended has idle 1
        // and survives even a crowded cache. One last used at frame 10 is kept at 190 (idle 180)
        // and freed at 191.
        const int64_t idle = m_frame - it->second.lastUsed;
        if (idle > kKeepFrames || (crowded && idle > 1)) {
            glDeleteTextures(1, &it->second.id);
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
}
