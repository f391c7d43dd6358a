/*
 * Walks one asset folder and its subfolders for JSON files, turning file system failures into
 * asset errors instead of exceptions, and sorts what it found.
 */
#include "content/asset_files.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

std::vector<std::string> ListJsonFiles(const fs::path& assetsDir, const std::string& folder, AssetErrors& errors) {
    std::vector<std::string> files;
    const fs::path dir = assetsDir / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    const auto relative = [&assetsDir](const fs::path& p) { return p.lexically_relative(assetsDir).generic_string(); };
    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
    // A failed step sets ec and ends the loop; the files found before it are still returned, next
    // to the error added below.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        if (entry.path().extension() != ".json") continue;
        std::error_code fileEc;
        const bool regular = entry.is_regular_file(fileEc);
        if (fileEc) {
            errors.Add(relative(entry.path()), "", "cannot read: " + fileEc.message());
            continue;
        }
        if (regular) files.push_back(relative(entry.path()));
    }
    if (ec) errors.Add(folder, "", "cannot list: " + ec.message());
    // Directory order is unspecified, so sorting keeps the result the same on different machines.
    std::sort(files.begin(), files.end());
    return files;
}
