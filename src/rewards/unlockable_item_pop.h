#pragma once
// One reward of a day's unlock popups: what it shows, from which mini-level its progress shows and
// at which one it unlocks. A plain record in the poper's list; only its state changes in play. It
// starts at none with every scene load, or Claimed when the reward is in the player's collection
// (kept in the save under its Name, the name its popup shows).
#include <cstdint>
#include <string>

#include "flow/events/rewards_events.h"
#include "platform/enum_names.h"
#include "platform/ref.h"

class FieldVisitor;
class GameObject;

enum class UnlockableItemType : int32_t { FoodItem = 0, LunchBox = 1, SpecialCharacter = 2 };
TIFFIN_ENUM_NAMES(UnlockableItemType, FoodItem, LunchBox, SpecialCharacter)
enum class UnlockableItemPopState : int32_t { none = 0, locked = 1, Unlocked = 2, Claimed = 3 };
TIFFIN_ENUM_NAMES(UnlockableItemPopState, none, locked, Unlocked, Claimed)

struct UnlockableItemPop : UnlockableItemPopEvents {
    std::string Name;  // the name the popup shows; the reward's identity in the collection
    Ref<GameObject> Item;  // shown only while its popup is open
    int ShowFrom = 0;
    int UnlockAtLvl = 0;
    bool ShowAtEveryLvl = false;
    bool ShowProgressBar = false;
    UnlockableItemType ItemType = UnlockableItemType::FoodItem;
    UnlockableItemPopState State = UnlockableItemPopState::none;
    UnlockableItemPopState state_Visulize = UnlockableItemPopState::none;

    void ChangeState(UnlockableItemPopState state);
    void VisitFields(FieldVisitor& v);
};
