/*
 * Reads the project settings file into ProjectSettings and passes the layer names, tags and
 * collision table on to Layers. LoadProjectSettings parses the document once, then runs one reader
 * per section on a shared ObjectReader. The section readers return nothing: they write into the
 * settings and add problems to the shared error list, so one load can report faults from several
 * sections. Success is judged at the end by whether that list has grown. Ignored collisions are
 * looked up by layer name and therefore need the layers read first.
 */
#include "content/project_settings.h"

#include <algorithm>
#include <string_view>

#include "content/json_file.h"
#include "content/json_reader.h"
#include "flow/ad_play_sequence_system.h"
#include "platform/layers.h"

namespace {
const char* kFile = "project.json";

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// "https://", a host of letters, digits, dots and hyphens, an optional port, an optional path of
// the characters an address may carry unescaped. Checked by hand: compiling the same rule as a
// std::regex cost every launch nearly a million instructions.
bool IsHttps(std::string_view s) {
    constexpr std::string_view kScheme = "https://";
    // substr clips to the string's length, so text shorter than the scheme simply compares
    // unequal.
    if (s.substr(0, kScheme.size()) != kScheme) return false;
    s.remove_prefix(kScheme.size());
    size_t i = 0;
    while (i < s.size() && (IsAsciiAlnum(s[i]) || s[i] == '.' || s[i] == '-')) ++i;
    // The host may not be empty.
    if (i == 0) return false;
    if (i < s.size() && s[i] == ':') {
        // Remembers where the port starts. After a three-character host the colon is at 3 and
        // digits is 4; if i is still 4 after the loop, no digit followed the colon.
        const size_t digits = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == digits) return false;
    }
    if (i == s.size()) return true;
    // After the host and port only a slash may follow, so a query directly after the host is
    // refused.
    if (s[i] != '/') return false;
    constexpr std::string_view kPathMarks = "._~:/?#@!$&'()*+,;=%-";
    for (++i; i < s.size(); ++i)
        if (!IsAsciiAlnum(s[i]) && kPathMarks.find(s[i]) == std::string_view::npos) return false;
    return true;
}
}  // namespace

// Index 0 is the bootstrap scene and is not counted: entries with indices 0, 1 and 2 give 2.
int ProjectSettings::DayScenes() const {
    int n = 0;
    for (const BuildEntry& e : buildList)
        if (e.index >= 1) ++n;
    return n;
}

namespace {

// Layers: {"8": "FoodItem", ...}; 0 and 2 are the built-in "Default" and "Ignore Raycast".
void ReadLayers(ObjectReader& r, ProjectSettings& out) {
    // Set before the file's entries are read, so these two names exist even when "layers" is
    // missing, and an entry for "0" or "2" can replace them.
    out.layers[0] = "Default";
    out.layers[2] = "Ignore Raycast";
    const nlohmann::json* layers = r.Optional("layers");
    if (!layers || !layers->is_object()) return r.Bad("layers", "missing or not an object of layer number to name");
    for (const auto& [key, value] : layers->items()) {
        const std::string ptr = r.At("layers") + "/" + PointerToken(key);
        int index = -1;
        try {
            size_t used = 0;
            // stoi stops at the first character that is not part of the number: "8x" gives 8 with
            // used at 1, short of the key's length 2, and is refused. When it throws, for "abc" or
            // a number too large for int, index stays -1 and the range check below reports it.
            index = std::stoi(key, &used);
            if (used != key.size()) index = -1;
        } catch (...) {}
        if (index < 0 || index > 31) {
            r.in().Error(ptr, "layer number must be 0 to 31");
            continue;
        }
        if (auto name = r.in().String(value, ptr, true, "layer name must be a non-empty string")) out.layers[index] = *name;
    }
    // Names must be unique because LayerNamed returns the first match. Unnamed layers are empty
    // strings and are skipped. The built-in names take part: calling layer 8 "Default" while layer
    // 0 keeps that name is reported at "/layers/8".
    for (int a = 0; a < 32; ++a)
        for (int b = a + 1; b < 32; ++b)
            if (!out.layers[a].empty() && out.layers[a] == out.layers[b])
                r.in().Error("/layers/" + std::to_string(b), "layer name \"" + out.layers[b] + "\" is used twice");
}

void ReadTags(ObjectReader& r, ProjectSettings& out) {
    const nlohmann::json* tags = r.Optional("tags");
    if (!tags || !tags->is_array()) return r.Bad("tags", "missing or not an array of tag names");
    for (size_t i = 0; i < tags->size(); ++i)
        if (auto tag = r.in().String((*tags)[i], "/tags/" + std::to_string(i), true, "tag must be a non-empty string"))
            out.tags.push_back(*tag);
}

int LayerNamed(const ProjectSettings& settings, const std::string& name) {
    for (int l = 0; l < 32; ++l)
        if (settings.layers[l] == name) return l;
    return -1;
}

// Every layer collides with every other unless a pair is listed under "ignoreCollisions".
void ReadIgnoredCollisions(ObjectReader& r, ProjectSettings& out) {
    // Bit b of collides[a] says whether layers a and b collide, so all bits set means everything
    // collides.
    out.collides.fill(0xFFFFFFFFu);
    r.Each("ignoreCollisions", false, {}, "[layer, layer] pairs", [&](const nlohmann::json& p, const std::string& ptr) {
        constexpr std::string_view kPair = "must be a pair of layer names";
        // Checking for exactly two entries first makes p[0] and p[1] below valid.
        if (!r.in().Array(p, ptr, {2, 2}, "layer names", kPair)) return;
        const auto a = r.in().String(p[0], ptr + "/0", true, kPair), b = r.in().String(p[1], ptr + "/1", true, kPair);
        if (!a || !b) return;
        const int la = LayerNamed(out, *a), lb = LayerNamed(out, *b);
        if (la < 0 || lb < 0) return r.in().Error(ptr, "unknown layer name");
        // Both directions are cleared to keep the table symmetric. For layers 8 and 9, word 8
        // loses bit 9 and word 9 loses bit 8. A pair naming one layer twice stops that layer
        // colliding with itself.
        out.collides[la] &= ~(1u << lb);
        out.collides[lb] &= ~(1u << la);
    });
}

void ReadBuildList(ObjectReader& r, ProjectSettings& out) {
    const nlohmann::json* list = r.Optional("buildList");
    if (!list || !list->is_array() || list->empty())
        return r.Bad("buildList", "missing or empty; it lists the bootstrap scene and the day scenes");
    // The index is the position in the file, so an entry that is refused leaves a gap and the
    // entries after it keep their numbers.
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string ptr = "/buildList/" + std::to_string(i);
        if (!(*list)[i].is_object()) {
            r.in().Error(ptr, "must be an object with \"name\" and \"path\" strings");
            continue;
        }
        ObjectReader e(r.in(), (*list)[i], ptr);
        const auto name = e.String("name", std::nullopt, true), path = e.String("path", std::nullopt, true);
        // Build indices are positions in the list: 0 is the bootstrap scene.
        if (name && path) out.buildList.push_back({static_cast<int>(i), *name, *path});
    }
    for (size_t a = 0; a < out.buildList.size(); ++a)
        for (size_t b = a + 1; b < out.buildList.size(); ++b)
            if (out.buildList[a].name == out.buildList[b].name)
                r.in().Error("/buildList/" + std::to_string(b) + "/name", "scene name \"" + out.buildList[b].name + "\" is used twice");
    // Counts accepted entries, so a list holding just the bootstrap scene, or one whose day scenes
    // were all refused, is reported here.
    if (out.DayScenes() < 1) r.Bad("buildList", "needs at least one day scene after the bootstrap scene");
}

void ReadLinks(ObjectReader& r, ProjectSettings& out) {
    const nlohmann::json* links = r.Optional("links");
    if (!links) return;
    ObjectReader l(r.in(), *links, r.At("links"));
    for (const char* key : {"privacyPolicy", "termsOfUse"}) {
        // Links are optional, but String without a fallback would report a missing key, so absence
        // is checked first.
        if (!l.Has(key)) continue;
        // Empty strings are let through here because IsHttps refuses them with the same message.
        const std::optional<std::string> link = l.String(key, std::nullopt, false, "must be an https address");
        if (!link) continue;
        if (!IsHttps(*link)) {
            l.Bad(key, "must be an https address");
            continue;
        }
        (std::string(key) == "privacyPolicy" ? out.privacyPolicyLink : out.termsOfUseLink) = *link;
    }
}

template <size_t N>
bool Listed(const std::array<std::string_view, N>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Where interstitials may show: breaks only; a location met while a box is being packed is refused.
void ReadInterstitialLocations(ObjectReader& a, ProjectSettings& out) {
    // An absent key keeps the default locations, whereas an empty array replaces them with none.
    if (!a.Has("interstitialLocations")) return;
    // Collected separately so that the file's list replaces the defaults instead of adding to
    // them.
    std::vector<std::string> locations;
    a.Each("interstitialLocations", false, {}, "location names", [&](const nlohmann::json& e, const std::string& ptr) {
        const std::optional<std::string> name = a.in().String(e, ptr, true, "must be a location name");
        if (!name) return;
        // Tested before the general check so that a known packing location gets the more exact
        // message.
        if (Listed(AdPlaySequenceSystem::kPackingLocations, *name))
            return a.in().Error(ptr, "\"" + *name + "\" comes while a box is being packed; interstitials show only at breaks");
        if (!Listed(AdPlaySequenceSystem::kBreakLocations, *name))
            return a.in().Error(ptr, "unknown interstitial location \"" + *name + "\"");
        if (std::find(locations.begin(), locations.end(), *name) != locations.end())
            return a.in().Error(ptr, "location \"" + *name + "\" is listed twice");
        locations.push_back(*name);
    });
    out.interstitialLocations = std::move(locations);
}

// { "interstitialLocations": ["boxFinished", ...], "firstInterstitialAfterSeconds": 180,
//   "minSecondsBetweenInterstitials": 180 }
void ReadAds(ObjectReader& r, ProjectSettings& out) {
    const nlohmann::json* ads = r.Optional("ads");
    if (!ads) return;
    if (!ads->is_object()) return r.Bad("ads", "must be an object");
    ObjectReader a(r.in(), *ads, r.At("ads"));
    a.ReportUnknownKeys({"interstitialLocations", "firstInterstitialAfterSeconds", "minSecondsBetweenInterstitials"},
                        "unknown key of the ads settings");
    ReadInterstitialLocations(a, out);
    constexpr std::string_view kMessage = "must be a number of seconds from 0 to 3600";
    // The current value, still the default after the reset in LoadProjectSettings, serves twice:
    // as the fallback for a missing key, and through value_or for a value that was reported as
    // wrong.
    out.firstInterstitialAfter =
        a.Number("firstInterstitialAfterSeconds", kSeconds, out.firstInterstitialAfter, kMessage).value_or(out.firstInterstitialAfter);
    out.minSecondsBetweenInterstitials = a.Number("minSecondsBetweenInterstitials", kSeconds, out.minSecondsBetweenInterstitials, kMessage)
                                             .value_or(out.minSecondsBetweenInterstitials);
}

}  // namespace

// Returns true only if this call reported nothing. When the file cannot be read or is not an
// object, out is left untouched; when a section has problems, out holds whatever could be read, so
// callers must check the result before using it.
bool LoadProjectSettings(const std::filesystem::path& assetsDir, ProjectSettings& out, AssetErrors& errors) {
    auto doc = ReadJsonFile(assetsDir, kFile, errors);
    if (!doc) return false;
    JsonReader in(kFile, errors);
    // Errors already in the list from other files must not make this load fail, so only growth
    // after this mark counts.
    const size_t before = in.Mark();
    if (!doc->is_object()) {
        in.Error("", "must be an object");
        return false;
    }
    // The readers append to the tags and the build list, so a reused object would otherwise keep
    // entries from an earlier load.
    out = ProjectSettings{};
    ObjectReader r(in, *doc, "");
    ReadLayers(r, out);
    ReadTags(r, out);
    ReadIgnoredCollisions(r, out);  // names layers: after them
    ReadBuildList(r, out);
    ReadLinks(r, out);
    ReadAds(r, out);
    return !in.FailedSince(before);
}

// LoadProjectSettings does not do this itself; a caller has to call it after a successful load for
// the names, tags and collision table to reach Layers.
void ApplyProjectNames(const ProjectSettings& settings) {
    Layers::SetNames(settings.layers);
    Layers::SetTags(settings.tags);
    Layers::SetCollisionMatrix(settings.collides);
}
