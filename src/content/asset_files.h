#pragma once
// The JSON files of one asset folder (controllers/, prefabs/), found the same way for the game and
// for `tiffin validate`: whatever the folder holds (symlink loops, unreadable entries), the walk
// reports it as an asset error naming the file and goes on.
#include <filesystem>
#include <string>
#include <vector>

#include "content/asset_errors.h"

// Paths of the regular ".json" files below assetsDir/folder, relative to assetsDir with '/'
// separators, sorted. A missing folder has none.
std::vector<std::string> ListJsonFiles(const std::filesystem::path& assetsDir, const std::string& folder, AssetErrors& errors);
