#include "content/project_settings.h"

#include <regex>

#include "content/json_file.h"
#include "platform/layers.h"

namespace {
const char* kFile = "project.json";

bool IsHttps(const std::string& s) {
    static const std::regex re(R"(^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~:/?#@!$&'()*+,;=%-]*)?$)");
    return std::regex_match(s, re);
}
}  // namespace

int ProjectSettings::DayScenes() const {
    int n = 0;
    for (const BuildEntry& e : buildList)
        if (e.index >= 1) ++n;
    return n;
}

bool LoadProjectSettings(const std::filesystem::path& assetsDir, ProjectSettings& out, AssetErrors& errors) {
    const size_t before = errors.list().size();
    auto doc = ReadJsonFile(assetsDir, kFile, errors);
    if (!doc) return false;
    const nlohmann::json& j = *doc;
    if (!j.is_object()) {
        errors.Add(kFile, "", "must be an object");
        return false;
    }
    out = ProjectSettings{};

    // Layers: {"8": "FoodItem", ...}; 0 and 2 are the built-in "Default" and "Ignore Raycast".
    out.layers[0] = "Default";
    out.layers[2] = "Ignore Raycast";
    if (!j.contains("layers") || !j["layers"].is_object()) {
        errors.Add(kFile, "/layers", "missing or not an object of layer number to name");
    } else {
        for (const auto& [key, value] : j["layers"].items()) {
            const std::string ptr = "/layers/" + key;
            int index = -1;
            try { size_t used = 0; index = std::stoi(key, &used); if (used != key.size()) index = -1; } catch (...) {}
            if (index < 0 || index > 31) { errors.Add(kFile, ptr, "layer number must be 0 to 31"); continue; }
            if (!value.is_string() || value.get<std::string>().empty()) { errors.Add(kFile, ptr, "layer name must be a non-empty string"); continue; }
            out.layers[index] = value.get<std::string>();
        }
        for (int a = 0; a < 32; ++a)
            for (int b = a + 1; b < 32; ++b)
                if (!out.layers[a].empty() && out.layers[a] == out.layers[b])
                    errors.Add(kFile, "/layers/" + std::to_string(b), "layer name \"" + out.layers[b] + "\" is used twice");
    }

    if (!j.contains("tags") || !j["tags"].is_array()) {
        errors.Add(kFile, "/tags", "missing or not an array of tag names");
    } else {
        for (size_t i = 0; i < j["tags"].size(); ++i) {
            const auto& t = j["tags"][i];
            if (!t.is_string() || t.get<std::string>().empty()) errors.Add(kFile, "/tags/" + std::to_string(i), "tag must be a non-empty string");
            else out.tags.push_back(t.get<std::string>());
        }
    }

    // Every layer collides with every other unless a pair is listed under "ignoreCollisions".
    out.collides.fill(0xFFFFFFFFu);
    if (j.contains("ignoreCollisions")) {
        const auto& pairs = j["ignoreCollisions"];
        if (!pairs.is_array()) errors.Add(kFile, "/ignoreCollisions", "must be an array of [layer, layer] pairs");
        else
            for (size_t i = 0; i < pairs.size(); ++i) {
                const std::string ptr = "/ignoreCollisions/" + std::to_string(i);
                const auto& p = pairs[i];
                if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) { errors.Add(kFile, ptr, "must be a pair of layer names"); continue; }
                int la = -1, lb = -1;
                for (int l = 0; l < 32; ++l) {
                    if (out.layers[l] == p[0].get<std::string>()) la = l;
                    if (out.layers[l] == p[1].get<std::string>()) lb = l;
                }
                if (la < 0 || lb < 0) { errors.Add(kFile, ptr, "unknown layer name"); continue; }
                out.collides[la] &= ~(1u << lb);
                out.collides[lb] &= ~(1u << la);
            }
    }

    if (!j.contains("buildList") || !j["buildList"].is_array() || j["buildList"].empty()) {
        errors.Add(kFile, "/buildList", "missing or empty; it lists the bootstrap scene and the day scenes");
    } else {
        const auto& list = j["buildList"];
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string ptr = "/buildList/" + std::to_string(i);
            const auto& e = list[i];
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("path") || !e["path"].is_string()) {
                errors.Add(kFile, ptr, "must be an object with \"name\" and \"path\" strings");
                continue;
            }
            // Build indices are positions in the list: 0 is the bootstrap scene.
            out.buildList.push_back({static_cast<int>(i), e["name"].get<std::string>(), e["path"].get<std::string>()});
        }
        for (size_t a = 0; a < out.buildList.size(); ++a)
            for (size_t b = a + 1; b < out.buildList.size(); ++b)
                if (out.buildList[a].name == out.buildList[b].name)
                    errors.Add(kFile, "/buildList/" + std::to_string(b) + "/name", "scene name \"" + out.buildList[b].name + "\" is used twice");
        if (out.DayScenes() < 1) errors.Add(kFile, "/buildList", "needs at least one day scene after the bootstrap scene");
    }

    if (j.contains("links")) {
        const auto& links = j["links"];
        for (const char* key : {"privacyPolicy", "termsOfUse"}) {
            if (!links.contains(key)) continue;
            const std::string ptr = std::string("/links/") + key;
            if (!links[key].is_string() || !IsHttps(links[key].get<std::string>())) { errors.Add(kFile, ptr, "must be an https address"); continue; }
            (std::string(key) == "privacyPolicy" ? out.privacyPolicyLink : out.termsOfUseLink) = links[key].get<std::string>();
        }
    }
    if (j.contains("ads")) {
        // { "firstInterstitialAfterSeconds": 120, "minSecondsBetweenInterstitials": 60 }
        const auto& ads = j["ads"];
        if (!ads.is_object()) errors.Add(kFile, "/ads", "must be an object");
        else
            for (const auto& [key, value] : ads.items()) {
                const std::string ptr = "/ads/" + key;
                double* field = key == "firstInterstitialAfterSeconds" ? &out.firstInterstitialAfter
                                : key == "minSecondsBetweenInterstitials" ? &out.minSecondsBetweenInterstitials
                                                                          : nullptr;
                if (!field) errors.Add(kFile, ptr, "unknown key of the ads settings");
                else if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 3600)
                    errors.Add(kFile, ptr, "must be a number of seconds from 0 to 3600");
                else *field = value.get<double>();
            }
    }
    return errors.list().size() == before;
}

void ApplyProjectNames(const ProjectSettings& settings) {
    Layers::SetNames(settings.layers);
    Layers::SetTags(settings.tags);
    Layers::SetCollisionMatrix(settings.collides);
}
