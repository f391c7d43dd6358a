#pragma once
// The game's one seeded random generator. Integers in a half-open range, floats in a closed range.
#include <cstdint>
#include <random>

class Random {
public:
    explicit Random(uint32_t seed = 1) : m_gen(seed) {}
    void Seed(uint32_t seed) { m_gen.seed(seed); }
    // [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(minInclusive + static_cast<int64_t>(Next64() % span));
    }
    // [minInclusive, maxInclusive]
    float Range(float minInclusive, float maxInclusive) {
        const double u = static_cast<double>(m_gen()) / static_cast<double>(std::mt19937::max());
        return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * u);
    }

private:
    uint64_t Next64() { return (static_cast<uint64_t>(m_gen()) << 32) | m_gen(); }
    std::mt19937 m_gen;
};
