// The guidance components: food hints, the special-level hint, the target picture and the hand.
#include "box/food_item.h"
#include "flow/events/box_events.h"
#include "flow/events/special_events.h"
#include "platform/animator.h"
#include "platform/application.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/ui/rect_transform.h"
#include "ui/hand_movement.h"
#include "ui/target_image_shower.h"
#include "ui/tutorial_regular_lvl.h"
#include "ui/tutorial_special_lvl.h"

// --- TutorialRegularLvl ---------------------------------------------------------------------------

void TutorialRegularLvl::VisitFields(FieldVisitor& v) {
    v.Field("FoodItemSet1", FoodItemSet1);
    v.Field("FoodItemSet2", FoodItemSet2);
    v.Field("FoodItemSet3", FoodItemSet3);
    v.Field("FoodItemSet4", FoodItemSet4);
}

// A selected food may bring up a hint; a spawned one hides them all, whichever food it is.
void TutorialRegularLvl::OnActivate() {
    Listen<&TutorialRegularLvl::CheckFoodItemSet>(FoodPlacerEvents::s_SelectedFoodItem_event);
    Listen<&TutorialRegularLvl::DisableTutorail>(FoodPlacerEvents::s_FoodItemSpawned_event);
}

void TutorialRegularLvl::OnFirstFrame() { animator = gameObject().GetComponent<Animator>(); }

void TutorialRegularLvl::HideAll() {
    for (const Ref<GameObject>* hint : {&FoodItemSet1, &FoodItemSet2, &FoodItemSet3, &FoodItemSet4}) SetShown(*hint, false);
}

void TutorialRegularLvl::CheckFoodItemSet(FoodItem* foodItem) {
    if (!foodItem) return;
    // Ties a food type to its hint, its once-only flag and its animation state. The hint and the
    // flag are references to the component's own fields, so setting `applied` through a const row
    // still lasts after this call, although the table is rebuilt each time.
    struct Row {
        FoodItemType type;
        Ref<GameObject>& hint;
        bool& applied;
        const char* state;
    };
    // The state names are the animation contract, spelled exactly so (the blank included).
    const Row rows[] = {{FoodItemType::Taco, FoodItemSet1, FIS1ApplyOnce, "TutorialRgLvl_ FIS 1"},
                        {FoodItemType::PinkJuice, FoodItemSet2, FIS2ApplyOnce, "TutorialRgLvl_FIS 2"},
                        {FoodItemType::Yogart, FoodItemSet3, FIS3ApplyOnce, "TutorialRgLvl_FIS 3"},
                        {FoodItemType::Blackberry, FoodItemSet4, FIS4ApplyOnce, "TutorialRgLvl_FIS 4"}};
    const FoodItemType type = foodItem->Data().Type;
    for (const Row& row : rows) {
        // A food without a row, or one whose hint was already given, changes nothing: a hint of
        // another food that is still up stays up.
        if (row.type != type || row.applied) continue;
        // Selecting a taco and then a yoghurt without a drop in between swaps the hints, so two
        // never show together.
        HideAll();
        SetShown(row.hint, true);
        row.applied = true;
        // A selection can come before the first frame has found the animator, so it is looked up
        // again here. Without one the hint still shows and counts as given.
        if (!animator) animator = gameObject().GetComponent<Animator>();
        if (animator) animator->Play(row.state);
        return;
    }
}

void TutorialRegularLvl::DisableTutorail(FoodItem* spawned) {
    (void)spawned;
    HideAll();
}

// --- TutorialSpecialLvl ---------------------------------------------------------------------------

void TutorialSpecialLvl::VisitFields(FieldVisitor& v) { v.Field("specialItemsTuts", specialItemsTuts); }

void TutorialSpecialLvl::OnActivate() {
    // Once shown, the hint stays given: coming back active does not offer it again.
    if (!m_shown) { Listen<&TutorialSpecialLvl::EnableTutorail>(InsideBoxPlacementCollidersEvents::s_EnablePlacementStarted_event); }
    // Heard even after the hint was given, so that a hint still up when the component comes back
    // active can be taken down.
    Listen<&TutorialSpecialLvl::DisableTutorial>(SpecialItemPlacerEvents::s_SpecialItemPicked_event);
}

void TutorialSpecialLvl::OnFirstFrame() {
    if (!specialItemsTuts.empty()) SetShown(specialItemsTuts.front(), false);
}

// The flag is set even when the list is empty. Dropping the listener keeps later boxes from
// showing the hint, and the flag keeps OnActivate from adding the listener again.
void TutorialSpecialLvl::EnableTutorail() {
    if (!specialItemsTuts.empty()) SetShown(specialItemsTuts.front(), true);
    m_shown = true;
    StopListening<&TutorialSpecialLvl::EnableTutorail>(InsideBoxPlacementCollidersEvents::s_EnablePlacementStarted_event);
}

void TutorialSpecialLvl::DisableTutorial() {
    for (const Ref<GameObject>& hint : specialItemsTuts) SetShown(hint, false);
}

// --- TargetImageShower ----------------------------------------------------------------------------

void TargetImageShower::VisitFields(FieldVisitor& v) {
    v.Field("targetImage", targetImage);
    v.Field("targetImages", targetImages);
}

// Mini-level numbers count from 1 and the list from 0, so number 2 gives targetImages[1]. A number
// outside the list, such as 3 with two pictures, falls back to targetImage; the result is null
// when the chosen picture is unset.
GameObject* TargetImageShower::Shown() const {
    if (m_miniLevel >= 1 && m_miniLevel <= static_cast<int>(targetImages.size())) return targetImages[m_miniLevel - 1].Get();
    return targetImage.Get();
}

// The state listener is added only until a picture has been shown, while the hiding listeners come
// back on each activation. The mini-level number has to arrive before Playing, since the picture
// is chosen at that moment.
void TargetImageShower::OnActivate() {
    if (!m_shownOnce) Listen<&TargetImageShower::OnMiniLvlState>(MiniLevelEvents::s_OnStateChanged_event);
    Listen<&TargetImageShower::Disable>(LunchBoxEvents::s_OnLunchBoxCompleted_event);
    Listen<&TargetImageShower::Disable>(InsideBoxPlacementCollidersEvents::s_AllPlacementsCompleted_event);
    Listen<&TargetImageShower::SetCurrentMiniLvlNum>(LevelManagerEvents::s_CurrentMiniLvlNum_event);
}

// Waiting and popup states keep the pictures hidden. The first Playing shows one and ends the
// listening, so from then on hiding is left to the two completion events.
void TargetImageShower::OnMiniLvlState(MiniLevelState state, MiniLevelType type) {
    (void)type;
    if (state == MiniLevelState::WaitingForInput || state == MiniLevelState::ShowPopups) {
        Disable();
    } else if (state == MiniLevelState::Playing) {
        if (GameObject* picture = Shown()) picture->SetActive(true);
        m_shownOnce = true;
        StopListening<&TargetImageShower::OnMiniLvlState>(MiniLevelEvents::s_OnStateChanged_event);
    }
}

// Hides every picture and not just Shown(), because the mini-level number may have moved on since
// the picture came up.
void TargetImageShower::Disable() {
    SetShown(targetImage, false);
    for (const Ref<GameObject>& picture : targetImages) SetShown(picture, false);
}

// --- HandMovement ---------------------------------------------------------------------------------

void HandMovement::VisitFields(FieldVisitor& v) {
    v.Field("HandRect", HandRect);
    v.Field("dashText", dashText);
    v.Field("hand", hand);
}

void HandMovement::OnFrame() {
    if (HandRect && Input::GetMouseButton(0)) {
        // Along with the finger, at the hand's own height.
        const glm::vec2 at = HandRect->screenPosition();
        // A hand at (100, 300) with the finger at (250, 40) goes to (250, 300).
        HandRect->SetScreenPosition({Input::mousePosition().x, at.y});
    }
    if (Application::DevKeys() && Input::GetKeyDown("space") && hand) hand->SetActive(!hand->activeSelf());
}
