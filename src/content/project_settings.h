#pragma once
// assets/project.json: layers, tags, the layer collision matrix, the build list, links and the
// pacing of interstitials.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "content/asset_errors.h"
#include "platform/scene.h"

struct ProjectSettings {
    std::array<std::string, 32> layers;
    std::vector<std::string> tags;
    // collides[i] has bit j set when layer i collides with layer j (symmetric).
    std::array<uint32_t, 32> collides{};
    std::vector<BuildEntry> buildList;
    std::string privacyPolicyLink;
    std::string termsOfUseLink;
    // The offline publisher kit's pacing of interstitials, in seconds of game time ("ads"): none
    // before the first, and at least the interval between one closing and the next showing, and
    // only at the listed locations (breaks between boxes).
    double firstInterstitialAfter = 180.0;
    double minSecondsBetweenInterstitials = 180.0;
    std::vector<std::string> interstitialLocations{"boxFinished", "nextBoxTransition", "unlockedItem", "boxClaimed"};

    int DayScenes() const;  // build indices 1..N
};

// Reads and validates project.json; every problem goes into `errors`.
bool LoadProjectSettings(const std::filesystem::path& assetsDir, ProjectSettings& out, AssetErrors& errors);

// Makes the settings' layer and tag names the running project's (scene files refer to them).
void ApplyProjectNames(const ProjectSettings& settings);
