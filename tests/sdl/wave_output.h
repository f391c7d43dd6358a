#pragma once
// OpenAL Soft's "wave" backend: the device writes what it mixes to a file instead of a sound card,
// in real time, a short period at a time (so that a sound is written within 6 ms of its start).
// Configured by an alsoft.conf that ALSOFT_CONF names, which the library reads once, when it first
// opens a device: so there is one for the whole test process (Shared), and every device opened
// after writes its file anew.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

class WaveOutput {
public:
    // Made before the process's first device (the test runner's main does), it is the one every
    // device writes to.
    static const WaveOutput& Shared() {
        static const WaveOutput output;
        return output;
    }

    WaveOutput() {
        std::ofstream(conf())
            << "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=44100\nperiod_size=256\n[wave]\nfile="
            << file().string() << "\n";
        setenv("ALSOFT_CONF", conf().c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    WaveOutput(const WaveOutput&) = delete;
    WaveOutput& operator=(const WaveOutput&) = delete;

    std::filesystem::path file() const { return m_dir.path() / "out.wav"; }

    // The file's samples, mixed down to mono, in -1..1; empty when there is no file (the wave
    // backend was not the one chosen).
    std::vector<float> Read(int& rate) const {
        std::ifstream in(file(), std::ios::binary);
        const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> out;
        const auto u16 = [&](size_t at) {
            return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
        };
        const auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16); };
        if (b.size() < 12 || std::string(b.data(), 4) != "RIFF") return out;
        int channels = 1, bits = 16, format = 1;
        for (size_t at = 12; at + 8 <= b.size();) {
            const std::string id(b.data() + at, 4);
            size_t size = u32(at + 4);
            const size_t body = at + 8;
            if (id == "fmt ") {
                format = u16(body);
                channels = u16(body + 2);
                rate = static_cast<int>(u32(body + 4));
                bits = u16(body + 14);
                if (format == 0xFFFE) format = u16(body + 24);  // extensible: the sub-format's first word
            } else if (id == "data") {
                size = std::min(size, b.size() - body);  // a device still open has not written the size yet
                const size_t frameBytes = static_cast<size_t>(channels * bits / 8);
                for (size_t f = body; frameBytes > 0 && f + frameBytes <= body + size; f += frameBytes) {
                    float v = 0.0f;
                    for (int c = 0; c < channels; ++c) {
                        const size_t s = f + static_cast<size_t>(c * bits / 8);
                        if (format == 3 && bits == 32) {
                            const uint32_t raw = u32(s);
                            float x;
                            std::memcpy(&x, &raw, 4);
                            v += x;
                        } else if (bits == 16) {
                            v += static_cast<float>(static_cast<int16_t>(u16(s))) / 32768.0f;
                        }
                    }
                    out.push_back(v / static_cast<float>(channels));
                }
                break;
            }
            at = body + size + (size & 1);
        }
        return out;
    }

private:
    std::filesystem::path conf() const { return m_dir.path() / "alsoft.conf"; }
    TempDir m_dir;
};
