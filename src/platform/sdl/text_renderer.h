#pragma once
#include "platform/sdl/sdl_only.h"
// Text for the interface: SDL2_ttf renders each distinct label once into a texture, white on
// transparent, which the overlay tints with the label's colour. The font is DejaVu Sans from the
// system's fonts (Debian's fonts-dejavu-core), found under the XDG data directories; TIFFIN_FONT
// names another file. Without a font the interface still draws, without its words.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <GLES3/gl3.h>
#include <glm/vec2.hpp>

struct _TTF_Font;

enum class TextAlign : int32_t { Left = 0, Center = 1, Right = 2 };

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool available() const { return m_font != nullptr; }
    const std::string& fontPath() const { return m_path; }

    struct Texture {
        GLuint id = 0;
        glm::ivec2 size{0, 0};  // pixels
        int64_t lastUsed = 0;
    };
    // The text at `pixelSize`, wrapped at `wrapWidth` pixels (0: one line per line of the text),
    // lines aligned as asked. Null for empty text or without a font. Valid until EndFrame.
    const Texture* Get(const std::string& text, int pixelSize, int wrapWidth, TextAlign align);
    // Whether the font can draw this character (the pointer's hand, for one).
    bool HasGlyph(uint32_t codepoint) const;

    // Frees the textures not used for a while: counters change every frame.
    void EndFrame();
    size_t cachedCount() const { return m_cache.size(); }

    // The font file the game uses, or "" when the system has none.
    static std::string FindFont();

private:
    _TTF_Font* m_font = nullptr;
    bool m_ttfStarted = false;
    std::string m_path;
    int m_size = 0;
    int64_t m_frame = 0;
    std::unordered_map<std::string, Texture> m_cache;
    std::unordered_set<size_t> m_warnedCut;  // texts already said to be cut, by hash
};
