#pragma once
// What one launch read from the assets, kept as bytes for the next launch to take up instead of
// reading and checking the files again. The bytes are this machine's and this build's layout, not
// a file format: they open only under the key they were written with (the assets' stamp, which
// also names the build), and only whole (a checksum over all of them), so that a stale, cut short
// or damaged copy gives nothing and the files are read as ever.
//
//   KeptWriter out("tiffin food 1", stamp);  out.Put(count);  ...  file = out.Finish();
//   if (std::optional<KeptReader> in = KeptReader::Open(file, "tiffin food 1", stamp)) ...
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

class KeptWriter {
public:
    KeptWriter(std::string_view kind, std::string_view key) {
        Text(kind);
        Text(key);
    }
    // A flag as one byte, 0 or 1.
    void Put(bool v) { Put(static_cast<uint8_t>(v ? 1 : 0)); }
    template <class T>
    void Put(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        m_out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void Text(std::string_view text) {
        Put(static_cast<uint64_t>(text.size()));
        m_out.append(text);
    }
    // The bytes, sealed with their checksum.
    std::string Finish() &&;

private:
    std::string m_out;
};

class KeptReader {
public:
    // Nothing unless `bytes` are whole and were written for `kind` under `key`.
    static std::optional<KeptReader> Open(std::string_view bytes, std::string_view kind, std::string_view key);

    // Each gives false, and stops every later one, where the bytes run out or hold no such value.
    bool Take(bool& v) {
        uint8_t byte = 0;
        if (!Take(byte) || byte > 1) return Fail();
        v = byte == 1;
        return true;
    }
    template <class T>
    bool Take(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (m_failed || m_in.size() - m_at < sizeof v) return Fail();
        std::memcpy(&v, m_in.data() + m_at, sizeof v);
        m_at += sizeof v;
        return true;
    }
    bool Text(std::string& text) {
        uint64_t size = 0;
        if (!Take(size) || size > m_in.size() - m_at) return Fail();
        text.assign(m_in.substr(m_at, size));
        m_at += size;
        return true;
    }
    // Everything was taken, and nothing failed.
    bool Done() const { return !m_failed && m_at == m_in.size(); }

private:
    explicit KeptReader(std::string_view in) : m_in(in) {}
    bool Fail() {
        m_failed = true;
        return false;
    }

    std::string_view m_in;
    size_t m_at = 0;
    bool m_failed = false;
};
