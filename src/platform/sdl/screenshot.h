#pragma once
#include "platform/sdl/sdl_only.h"
// Pictures of the screen as PNG files (stb_image_write).
#include <cstdint>
#include <string>
#include <vector>

// RGBA pixels, top row first (as a picture is read, not as GL stores it).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top left.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Writes `picture` as a PNG; false (with the reason in `why`) when the file cannot be written.
bool WritePng(const std::string& path, const Picture& picture, std::string* why = nullptr);
// Reads a PNG back (for tests and tools); an empty picture when it cannot be read.
Picture ReadPng(const std::string& path);
