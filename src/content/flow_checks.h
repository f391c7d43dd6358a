#pragma once
// Checks of a scene document that every value passes by its type and still breaks the game: a
// button bound twice to the same operation (one press would run it twice: the day's coins granted
// twice, a day skipped), an additive load of the bootstrap, of a day scene or of a scene the build
// list does not have, positions and sizes beyond the sane bounds of content/limits.h, and text
// longer than its kind allows or larger than its widget. Each problem names the file and pointer.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/asset_errors.h"
#include "platform/scene.h"

// A scene document ({"objects": [...]}) or a prefab (one object).
void CheckSceneFlow(const nlohmann::json& doc, const std::string& file, const std::vector<BuildEntry>& buildList, AssetErrors& errors);

// How many lines `text` takes wrapped at `width` canvas units in a font of `fontSize`, estimated
// from the font's average advance (the validator has no font), and its height in canvas units.
struct TextExtent {
    int lines = 0;
    float height = 0.0f;
};
TextExtent EstimateText(const std::string& text, float fontSize, float width);
