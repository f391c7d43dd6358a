#include "app/asset_stamp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kStampFile = "assets.stamp";
constexpr const char* kBinaryStampSuffix = ".assets.stamp";
constexpr const char* kHeader = "tiffin asset stamp 2";

// The game binary by size and time: its rules are what the assets passed, and reading all of it at
// every launch would cost more than the check it saves.
bool AppendBinary(std::ostringstream& out, const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) return false;
    const auto time = fs::last_write_time(file, ec);
    if (ec) return false;
    // Some standard libraries count file times in 128 bits, which streams do not print.
    out << size << ' ' << static_cast<long long>(time.time_since_epoch().count()) << " <game>\n";
    return true;
}

// An asset file by the hash of its bytes: an edit that keeps the size and the time still shows.
bool AppendFile(std::ostringstream& out, const fs::path& file, const std::string& label, XXH3_state_t& state, std::vector<char>& buffer) {
    std::FILE* f = std::fopen(file.string().c_str(), "rb");
    if (!f) return false;
    XXH3_64bits_reset(&state);
    size_t size = 0;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) {
        XXH3_64bits_update(&state, buffer.data(), n);
        size += n;
    }
    const bool read = !std::ferror(f);
    std::fclose(f);
    if (!read) return false;
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(XXH3_64bits_digest(&state)));
    out << size << ' ' << hash << ' ' << label << '\n';
    return true;
}

}  // namespace

std::string TakeAssetStamp(const std::string& assetsDir) {
    std::error_code ec;
    const fs::path root = fs::canonical(assetsDir, ec);
    if (ec) return {};
    std::ostringstream out;
    out << kHeader << '\n' << TIFFIN_VERSION << '\n' << root.generic_string() << '\n';
    // New rules in a rebuilt game may refuse what the old one accepted.
    if (const fs::path exe = fs::canonical("/proc/self/exe", ec); ec || !AppendBinary(out, exe)) return {};
    std::vector<std::string> files;
    // Symbolic links to folders are not followed (a loop must not hang the launch): assets with
    // one are never trusted and are validated at every launch.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec) && fs::is_directory(it->path(), ec)) return {};  // what it holds is not stamped
        // The iterator's paths all start with the canonical root: the name below it is plain text.
        if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(root).generic_string());
        if (ec) return {};
    }
    if (ec) return {};
    std::sort(files.begin(), files.end());
    XXH3_state_t state;
    std::vector<char> buffer(size_t{64} * 1024);
    for (const std::string& rel : files)
        if (!AppendFile(out, root / rel, rel, state, buffer)) return {};
    return out.str();
}
std::string DataDirStampFile(const std::string& dataDir) { return (fs::path(dataDir) / kStampFile).string(); }

std::string BinaryStampFile() {
    std::error_code ec;
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    return ec ? std::string() : exe.string() + kBinaryStampSuffix;
}

bool AssetStampMatches(const std::string& file, const std::string& stamp) {
    if (stamp.empty() || file.empty()) return false;
    return ReadWholeFile(file) == stamp;
}

bool StoreAssetStamp(const std::string& file, const std::string& stamp) {
    if (stamp.empty()) return false;
    return WriteWholeFile(file, stamp);  // whole or not at all: a torn stamp never matches
}

std::string ReadWholeFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream stored;
    stored << in.rdbuf();
    return stored.str();
}

bool WriteWholeFile(const std::string& file, const std::string& bytes) {
    if (file.empty()) return false;
    const std::string temp = file + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << bytes;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (!ec) return true;
    fs::remove(temp, ec);
    return false;
}

void DropAssetStamps(const std::string& dataDir, const std::string& stamp) {
    std::error_code ec;
    fs::remove(DataDirStampFile(dataDir), ec);
    if (const std::string beside = BinaryStampFile(); AssetStampMatches(beside, stamp)) fs::remove(beside, ec);
}
