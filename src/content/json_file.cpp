/*
 * Loads one asset file as parsed JSON, turning each refusal into an entry in the error list and an
 * empty result.
 */
#include "content/json_file.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
constexpr std::uintmax_t kMaxAssetBytes = std::uintmax_t{16} * 1024 * 1024;
}

std::optional<nlohmann::json> ReadJsonFile(const fs::path& root, const std::string& relative, AssetErrors& errors) {
    const fs::path rel(relative);
    // Normalising first resolves inner steps: "a/../b.json" becomes "b.json" and passes, while
    // "a/../../b.json" becomes "../b.json" and is refused.
    if (relative.empty() || rel.is_absolute() || rel.lexically_normal().string().starts_with("..")) {
        errors.Add(relative, "", "path must be relative and stay inside the assets directory");
        return std::nullopt;
    }
    const fs::path full = root / rel;
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) {
        errors.Add(relative, "", "file not found");
        return std::nullopt;
    }
    // If the size cannot be read, file_size returns the largest uintmax_t, so that case is refused
    // here too.
    if (fs::file_size(full, ec) > kMaxAssetBytes) {
        errors.Add(relative, "", "file is larger than 16 MiB");
        return std::nullopt;
    }
    std::ifstream in(full, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    // A failed open sets failbit without eofbit and ends here.
    if (!in.good() && !in.eof()) {
        errors.Add(relative, "", "cannot be read");
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(buf.str());
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers too large for a double.
        errors.Add(relative, "", std::string("not valid JSON: ") + e.what());
        return std::nullopt;
    }
}

// One pass over the key keeps the escapes apart: "/" becomes "~1", but a literal "~1" becomes
// "~01".
std::string PointerToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}
