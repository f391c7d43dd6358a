#pragma once
// Reading asset JSON files safely: size-limited, parse errors turned into asset errors.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/asset_errors.h"

// Reads `relative` under `root`. Refuses paths that climb out of the assets directory.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& root, const std::string& relative, AssetErrors& errors);

// A key as one token of a JSON pointer ("a/b" becomes "a~1b").
std::string PointerToken(std::string_view key);
