/*
 * Turns reward names into numeric keys and keeps them in the save as a counted list. Claim appends
 * to that list, while IsClaimed and WornBox read it again on each call, so a chosen box takes
 * effect only while its reward is listed. The state lives entirely in the store passed in.
 */
#include "flow/reward_collection.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/key_value_store.h"

namespace reward_collection {

namespace {
std::string EntryKey(int i) { return std::string(kEntryKeyPrefix) + std::to_string(i); }
}  // namespace

int32_t RewardKey(std::string_view name) {
    // FNV-1a: the same name gives the same key on every machine and in every version.
    uint32_t h = 2166136261u;
    for (const char c : name) {
        // The cast keeps bytes above 0x7F from being sign-extended where char is signed, which
        // would change the hash.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    // Dropping the top bit keeps the key non-negative; 0 then becomes 1, because 0 stands for no
    // entry and no worn box.
    const int32_t key = static_cast<int32_t>(h & 0x7FFFFFFFu);
    return key == 0 ? 1 : key;
}

// Entries that are missing, not positive or repeated are skipped, so the result can be shorter
// than the stored count.
std::vector<int32_t> Claimed(const KeyValueStore& store) {
    const int count = std::clamp(store.GetInt(kCountKey, 0), 0, kMaxEntries);
    std::vector<int32_t> keys;
    for (int i = 1; i <= count; ++i)
        if (const int key = store.GetInt(EntryKey(i), 0); key > 0 && std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    return keys;
}

bool IsClaimed(const KeyValueStore& store, std::string_view name) {
    const std::vector<int32_t> keys = Claimed(store);
    return std::find(keys.begin(), keys.end(), RewardKey(name)) != keys.end();
}

bool Claim(KeyValueStore& store, std::string_view name) {
    if (IsClaimed(store, name)) return false;
    // The stored count, not the size of Claimed, picks the slot: with a count of 3 and entry 2
    // damaged, the new key goes to entry 4 and overwrites nothing.
    const int count = std::clamp(store.GetInt(kCountKey, 0), 0, kMaxEntries);
    if (count >= kMaxEntries) return false;
    // The entry first, then the count that makes it part of the collection.
    store.SetInt(EntryKey(count + 1), RewardKey(name));
    store.SetInt(kCountKey, count + 1);
    store.Flush();
    return true;
}

int32_t WornBoxKey(const KeyValueStore& store) { return store.GetInt(kBoxKey, 0); }

std::optional<BoxColours> WornBox(const KeyValueStore& store) {
    const int32_t key = WornBoxKey(store);
    if (key <= 0) return std::nullopt;
    const std::vector<int32_t> keys = Claimed(store);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) return std::nullopt;  // never worn unclaimed
    if (!store.HasKey(kBoxColourKey) || !store.HasKey(kBoxLidColourKey) || !store.HasKey(kBoxInsideColourKey)) return std::nullopt;
    return BoxColours{UnpackColour(store.GetInt(kBoxColourKey, 0)), UnpackColour(store.GetInt(kBoxLidColourKey, 0)),
                      UnpackColour(store.GetInt(kBoxInsideColourKey, 0))};
}

void WearBox(KeyValueStore& store, std::string_view name, const BoxColours& colours) {
    if (!IsClaimed(store, name)) return;
    store.SetInt(kBoxColourKey, PackColour(colours.colour));
    store.SetInt(kBoxLidColourKey, PackColour(colours.lid));
    store.SetInt(kBoxInsideColourKey, PackColour(colours.inside));
    store.SetInt(kBoxKey, RewardKey(name));
    store.Flush();
}

void WearLayoutColours(KeyValueStore& store) {
    // The colour keys stay behind; WornBox stops at the 0 before reading them.
    store.SetInt(kBoxKey, 0);
    store.Flush();
}

int32_t PackColour(const glm::vec3& c) {
    // Clamping keeps a channel inside its 8 bits, away from its neighbour: (1, 0.5, 0) gives 255,
    // 128, 0, packed as 0xFF8000.
    const auto channel = [](float v) { return static_cast<int32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

glm::vec3 UnpackColour(int32_t packed) {
    const auto channel = [packed](int shift) { return static_cast<float>((packed >> shift) & 0xFF) / 255.0f; };
    return {channel(16), channel(8), channel(0)};
}

}  // namespace reward_collection
