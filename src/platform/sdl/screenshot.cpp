/*
 * Saves RGBA pictures as PNG files and loads them back through stb, reporting failure by a false
 * result or an empty picture.
 */
#include "platform/sdl/screenshot.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <stb_image.h>
#include <stb_image_write.h>

bool WritePng(const std::string& path, const Picture& picture, std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // The encoder gets a bare pointer, so the buffer must hold exactly width * height * 4 bytes:
    // 16 for 2 x 2.
    if (picture.empty() || picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4)
        return fail("there is no picture to write");
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return fail("no directory " + parent.string());
    // Cleared so that an error code left by an earlier call is not reported as this write's
    // reason.
    errno = 0;
    if (!stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4))
        return fail(errno ? std::strerror(errno) : "the PNG could not be written");
    return true;
}

Picture ReadPng(const std::string& path) {
    Picture p;
    int channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (!data) return {};
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}
