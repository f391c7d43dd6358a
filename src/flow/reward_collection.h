#pragma once
// The rewards the player has claimed, kept in the save so that a kill or a restart loses none:
//   "CollectionCount"      how many are kept
//   "Collection1" ...      each one's key (RewardKey of the name its popup shows), in the order claimed
//   "CollectionBox"        the claimed lunch box whose colours the day's boxes wear; absent or 0:
//                          every box keeps its layout's own colours
//   "CollectionBoxColour", "CollectionBoxLidColour", "CollectionBoxInsideColour"
//                          that box's colours, as 0xRRGGBB
// A save from before the collection has none of these keys and reads as an empty collection.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

class KeyValueStore;

namespace reward_collection {

inline constexpr std::string_view kCountKey = "CollectionCount";
inline constexpr std::string_view kEntryKeyPrefix = "Collection";  // followed by 1, 2, ...
inline constexpr std::string_view kBoxKey = "CollectionBox";
inline constexpr std::string_view kBoxColourKey = "CollectionBoxColour";
inline constexpr std::string_view kBoxLidColourKey = "CollectionBoxLidColour";
inline constexpr std::string_view kBoxInsideColourKey = "CollectionBoxInsideColour";
// More than the game could ever hand out; a damaged count reads no further.
inline constexpr int kMaxEntries = 1000;

// A reward's identity in the save: a stable hash of its name, above 0.
int32_t RewardKey(std::string_view name);

// The keys of the claimed rewards, in the order claimed.
std::vector<int32_t> Claimed(const KeyValueStore& store);
bool IsClaimed(const KeyValueStore& store, std::string_view name);
// Keeps a claimed reward (once; a second claim changes nothing) and writes the save at once.
// Returns whether it was new.
bool Claim(KeyValueStore& store, std::string_view name);

struct BoxColours {
    glm::vec3 colour{1.0f}, lid{1.0f}, inside{1.0f};
};
// The claimed box the day's boxes wear, if the player picked one.
std::optional<BoxColours> WornBox(const KeyValueStore& store);
int32_t WornBoxKey(const KeyValueStore& store);
// Picks a claimed box to wear (nothing when it is not claimed); 0 goes back to the layouts' own.
void WearBox(KeyValueStore& store, std::string_view name, const BoxColours& colours);
void WearLayoutColours(KeyValueStore& store);

// 0xRRGGBB and back, for the colours in the save.
int32_t PackColour(const glm::vec3& c);
glm::vec3 UnpackColour(int32_t packed);

}  // namespace reward_collection
