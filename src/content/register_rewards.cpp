// The reward popups' components, the day's progress bar and the guidance hints that scene files
// may name.
#include "content/component_registry.h"
#include "rewards/unlockable_lunch_box.h"
#include "rewards/unlockable_poper.h"
#include "rewards/unlockable_progress_bar.h"
#include "rewards/unlockable_reward.h"
#include "ui/hand_movement.h"
#include "ui/level_progress_bar.h"
#include "ui/narrative_pb_slot.h"
#include "ui/narrative_progress_bar.h"
#include "ui/target_image_shower.h"
#include "ui/tutorial_regular_lvl.h"
#include "ui/tutorial_special_lvl.h"

// Registers the reward, progress and hint types for scenes and prefabs alike: both go through
// BuildNode with the registry of their build context, so one entry here serves both.
void RegisterRewardComponents(ComponentRegistry& r) {
    r.Register<UnlockablePoper>();
    r.Register<UnlockableProgressBar>();
    // UnlockableFoodItem has no include of its own name; it arrives through another header, so
    // check for such types before dropping an include.
    r.Register<UnlockableFoodItem>();
    r.Register<UnlockableLunchBox>();
    r.Register<UnlockableSpecialCharacter>();
    r.Register<NarrativeProgressBar>();
    r.Register<NarrativePBSlot>();
    r.Register<LevelProgressBar>();
    r.Register<TutorialRegularLvl>();
    r.Register<TutorialSpecialLvl>();
    r.Register<TargetImageShower>();
    r.Register<HandMovement>();
}
