/*
 * Seals written bytes with a trailing 64-bit checksum and, on opening, verifies it before reading
 * the content in front of it.
 */
#include "content/kept_bytes.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {
uint64_t Checksum(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }
}  // namespace

std::string KeptWriter::Finish() && {
    Put(Checksum(m_out));
    return std::move(m_out);
}

std::optional<KeptReader> KeptReader::Open(std::string_view bytes, std::string_view kind, std::string_view key) {
    uint64_t sum = 0;
    if (bytes.size() < sizeof sum) return std::nullopt;
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof sum);
    std::memcpy(&sum, bytes.data() + body.size(), sizeof sum);
    if (sum != Checksum(body)) return std::nullopt;
    // The reader views the caller's bytes, which must outlive it. Kind and key come in
    // KeptWriter's constructor order.
    KeptReader in(body);
    std::string text;
    if (!in.Text(text) || text != kind || !in.Text(text) || text != key) return std::nullopt;
    return in;
}
