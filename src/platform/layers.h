#pragma once
// Physics layer and tag names of the project settings.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class Layers {
public:
    static void SetNames(const std::array<std::string, 32>& names) { Names() = names; }
    // -1 when no layer has that name. Looked up on every call: nothing is cached by callers.
    static int NameToLayer(std::string_view name) {
        const auto& n = Names();
        for (int i = 0; i < 32; ++i)
            if (!n[i].empty() && n[i] == name) return i;
        return -1;
    }
    static const std::string& LayerToName(int layer) {
        static const std::string empty;
        return layer >= 0 && layer < 32 ? Names()[layer] : empty;
    }
    // The mask of the named layers; names that are no layer add nothing.
    static uint32_t GetMask(std::initializer_list<std::string_view> names) { return MaskOf(names); }
    static uint32_t GetMask(const std::vector<std::string>& names) { return MaskOf(names); }

    // Row i: the layers that layer i collides with (symmetric). Everything collides by default.
    static void SetCollisionMatrix(const std::array<uint32_t, 32>& rows) { Matrix() = rows; }
    static const std::array<uint32_t, 32>& CollisionMatrix() { return Matrix(); }

    static void SetTags(std::vector<std::string> tags) { Tags() = std::move(tags); }
    static bool TagExists(std::string_view tag) {
        for (const auto& t : Tags())
            if (t == tag) return true;
        return tag == "Untagged";
    }

private:
    template <class Names>
    static uint32_t MaskOf(const Names& names) {
        uint32_t mask = 0;
        for (const auto& n : names)
            if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
        return mask;
    }

    static std::array<std::string, 32>& Names() {
        static std::array<std::string, 32> names = [] {
            std::array<std::string, 32> n;
            n[0] = "Default";
            n[2] = "Ignore Raycast";
            return n;
        }();
        return names;
    }
    static std::array<uint32_t, 32>& Matrix() {
        static std::array<uint32_t, 32> m = [] {
            std::array<uint32_t, 32> all;
            all.fill(0xFFFFFFFFu);
            return all;
        }();
        return m;
    }
    static std::vector<std::string>& Tags() {
        static std::vector<std::string> tags;
        return tags;
    }
};
