/*
 * Turns placing requests into food items and guards the two buttons that take food back. A
 * selection event stores the set; a slot or floor request then goes through Spawn, which copies
 * the templates matching the set's food type, and each copy is put in the Placed state and handed
 * to AfterSpawn. AfterSpawn closes canSpawn through a short routine, so requests arriving
 * meanwhile yield nothing. Undo and reload clicks end in RaiseUndo and RaiseReload, at once or
 * after an interstitial, and both test m_boxClosing at the moment of raising.
 */
#include "placing/food_placer.h"

#include <algorithm>

#include "box/food_item.h"
#include "box/food_item_set.h"
#include "box/placement.h"
#include "flow/ad_play_sequence_system.h"
#include "flow/game_manager.h"
#include "flow/simple_save_system.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/operations.h"
#include "platform/ui/text_label.h"

namespace {
constexpr auto kSpawnFree = static_cast<void (FoodPlacer::*)(glm::vec3, glm::quat)>(&FoodPlacer::SpawnAndPlace);
constexpr auto kSpawnOnSlot = static_cast<void (FoodPlacer::*)(Placement*, glm::quat)>(&FoodPlacer::SpawnAndPlace);

// An interstitial sequence is under way from the moment it marks its start until it has cleared
// the phase again; starting a second one inside that window strands one of the two.
bool InterstitialUnderWay() { return GameManager::Instance()->InterAdState != InterAdState::none; }
}  // namespace

void FoodPlacerData::VisitFields(FieldVisitor& v) {
    v.Field("FoodItemType", FoodItemType);
    v.Field("FoodItem_Prefab", FoodItem_Prefab);
}

void FoodPlacer::VisitFields(FieldVisitor& v) {
    v.Records("foodPlacerData", foodPlacerData);
    v.Field("undoUIGobj", undoUIGobj);
    v.Field("reloadUIGobj", reloadUIGobj);
    v.Field("canSpawn", canSpawn);
    v.Field("minAudioPitch", minAudioPitch, kPitch);
    v.Field("maxAudioPitch", maxAudioPitch, kPitch);
    v.Field("pitchIncrementPerSpawn", pitchIncrementPerSpawn);
    v.Field("currentAudioPitch", currentAudioPitch, kPitch);
    v.Field("foodItemSpawned_FB", foodItemSpawned_FB);
    v.Field("foodItemLaid_FB", foodItemLaid_FB);
    v.Field("perfection_FB", perfection_FB);
    v.Field("perfection_text", perfection_text);
}

void FoodPlacer::VisitOperations(OperationVisitor& v) {
    v.Operation("UndoButtonClicked", [this] { UndoButtonClicked(); });
    v.Operation("ReloadButtonclicked", [this] { ReloadButtonclicked(); });
}

void FoodPlacer::OnActivate() {
    Listen<&FoodPlacer::Set_Selected_FoodItemSet>(FoodPlacerRaycastEvents::s_OnFoodItemSet_Selected_event);
    Listen<kSpawnFree>(PlacementProjectionEvents::s_OnPlaceFoodItem_event);
    Listen<kSpawnOnSlot>(PlacementProjectorEvents::s_OnPlaceFoodItem_event);
    Listen<&FoodPlacer::ResetAudioPitch>(PlayerInputEvents::s_OnUserReleasedInp_event);
    Listen<&FoodPlacer::PlayerPerfectionFB>(PerfectionCheckerEvents::s_Perfection_event);
    Listen<&FoodPlacer::OnMiniLvlState>(MiniLevelEvents::s_OnStateChanged_event);
    Listen<&FoodPlacer::OnLunchBoxState>(LunchBoxEvents::s_OnStateChanged_event);
}

void FoodPlacer::OnDeactivate() {
    // Deactivation stops the routines, and with them the one that would reopen the gate.
    if (m_gateRoutines > 0) {
        // A count above zero shows that a routine closed the gate; a canSpawn set to false by
        // other means has no routine behind it and stays false.
        m_gateRoutines = 0;
        canSpawn = true;
    }
    // ReloadAfterRunningAd is stopped as well and can't clear its flag; left true, it would keep
    // later reloads from waiting for an interstitial.
    m_reloadWaiting = false;
}

void FoodPlacer::OnFirstFrame() { currentAudioPitch = minAudioPitch; }

FoodItemSet* FoodPlacer::Selected_FoodItemSet() const { return m_Selected_FoodItemSet.Get(); }

FeedbackSound* FoodPlacer::foodSpawnSound() const { return foodItemSpawned_FB ? foodItemSpawned_FB->SoundStep(0) : nullptr; }

void FoodPlacer::Set_Selected_FoodItemSet(FoodItemSet* set) {
    m_Selected_FoodItemSet = set;
    s_SelectedFoodItem_event.Raise(set ? set->MyFoodItem() : nullptr);
}

std::vector<FoodItem*> FoodPlacer::Spawn(const glm::vec3& position, const glm::quat& placeRot) {
    FoodItemSet* set = m_Selected_FoodItemSet.Get();
    if (set == nullptr || set->IsEmpty() || !canSpawn) return {};
    const FoodItem* model = set->MyFoodItem();
    if (model == nullptr) return {};
    const ::FoodItemType type = model->Data().Type;

    // Copy first and take the model only when food was really made: a type missing from the
    // table must not quietly empty the shelf.
    std::vector<FoodItem*> items;
    for (const FoodPlacerData& row : foodPlacerData) {
        // There is no break after a match, so several rows of the same type each yield an item
        // from a single request.
        if (row.FoodItemType != type) continue;
        GameObject* copy = Prefabs::Instantiate(row.FoodItem_Prefab, position, placeRot);
        if (copy == nullptr) {
            Log::Warning("FoodPlacer: no food template \"" + row.FoodItem_Prefab.name + "\" for " + ToString(type));
            continue;
        }
        FoodItem* item = copy->GetComponent<FoodItem>();
        if (item == nullptr) {
            Log::Warning("FoodPlacer: food template \"" + row.FoodItem_Prefab.name + "\" has no FoodItem");
            Engine::Get().Destroy(*copy);
            continue;
        }
        items.push_back(item);
    }
    // One model leaves the shelf per request, however many rows matched: two rows of the type give
    // two items for one model.
    if (!items.empty()) set->FakeRemoveFoodItem();
    return items;
}

// Called per item once Spawn has returned the whole batch, so closing the gate here can't cut
// short a request with several matching rows.
void FoodPlacer::AfterSpawn(FoodItem& item, FeedbackPlayer* feedback) {
    s_FoodItemSpawned_event.Raise(&item);
    StartRoutine(DisableSpawnAndEnable());
    if (feedback) feedback->PlayFeedbacks();
    IncrementAudioPitch();
}

void FoodPlacer::SpawnAndPlace(glm::vec3 position, glm::quat placeRot) {
    for (FoodItem* item : Spawn(position + glm::vec3(0.0f, kFreeDropHeight, 0.0f), placeRot)) {
        item->ChangeState(FoodItemState::Placed, kPlacedDelay);
        AfterSpawn(*item, foodItemLaid_FB ? foodItemLaid_FB.Get() : foodItemSpawned_FB.Get());
    }
}

void FoodPlacer::SpawnAndPlace(Placement* placement, glm::quat placeRot) {
    if (placement == nullptr) return;
    const glm::vec3 slotPosition = placement->transform().position();
    for (FoodItem* item : Spawn(slotPosition + glm::vec3(0.0f, kSlotDropHeight, 0.0f), placeRot)) {
        item->ChangeState(FoodItemState::Placed, kPlacedDelay);
        // Item and slot are linked before AfterSpawn raises its event, so listeners find the slot
        // Used and the item recorded on it.
        item->SetMyPlacement(placement);
        placement->ChangeState(PlacementState::Used);
        placement->AddFoodItem(item);
        AfterSpawn(*item, foodItemSpawned_FB.Get());
        s_FoodSpwanedPoint_event.Raise(slotPosition);
    }
}

// One routine runs per item, so two items of one request can bring the count to 2. The first to
// finish opens the gate; the count only tells OnDeactivate whether a reopening is still pending.
Routine FoodPlacer::DisableSpawnAndEnable() {
    canSpawn = false;
    ++m_gateRoutines;
    co_await Wait(kSpawnGateSeconds);
    --m_gateRoutines;
    canSpawn = true;
}

void FoodPlacer::IncrementAudioPitch() {
    // Runs after the play, so each creation sounds at the pitch the one before it prepared.
    if (FeedbackSound* sound = foodSpawnSound()) sound->minPitch = sound->maxPitch = currentAudioPitch;
    // With the defaults (0.5, step 0.125, limit 3.0) the values written to the sound are 0.5,
    // 0.625, 0.75 and so on, reaching 3.0 at the 21st creation and staying there. Food laid
    // without a slot advances the pitch too, although the sound changed is that of
    // foodItemSpawned_FB.
    currentAudioPitch = std::min(maxAudioPitch, currentAudioPitch + pitchIncrementPerSpawn);
}

void FoodPlacer::ResetAudioPitch() {
    currentAudioPitch = minAudioPitch;
    if (FeedbackSound* sound = foodSpawnSound()) sound->minPitch = sound->maxPitch = minAudioPitch;
}

void FoodPlacer::PlayerPerfectionFB(const std::string& pfText) {
    if (perfection_text) perfection_text->SetText(pfText);
    if (perfection_FB) perfection_FB->PlayFeedbacks();
}

void FoodPlacer::ShowButtons(bool show) {
    SetShown(undoUIGobj, show);
    SetShown(reloadUIGobj, show);
}

void FoodPlacer::OnMiniLvlState(MiniLevelState miniLevelState, MiniLevelType miniLevelType) {
    if (miniLevelState != MiniLevelState::WaitingForInput && miniLevelState != MiniLevelState::Playing) return;
    ShowButtons(miniLevelState == MiniLevelState::Playing && miniLevelType != MiniLevelType::SpecialLevel);
}

// Any state other than Close and FinishClosed sets m_boxClosing back to false, so the next box
// accepts undo and reload again.
void FoodPlacer::OnLunchBoxState(LunchBoxState lunchBoxState) {
    if (lunchBoxState == LunchBoxState::Close) {
        ShowButtons(false);
        // The praise word belongs to the box being packed; it never hangs over what comes next.
        if (perfection_text) perfection_text->SetText("");
    }
    // From the close on, the box's food is final: an undo or reload that was waiting for an
    // interstitial would otherwise take food out of a finished box.
    m_boxClosing = lunchBoxState == LunchBoxState::Close || lunchBoxState == LunchBoxState::FinishClosed;
}

void FoodPlacer::RaiseUndo() {
    if (!m_boxClosing) s_UndoButtonClicked_event.Raise();
}

void FoodPlacer::RaiseReload() {
    if (!m_boxClosing) s_ReloadButtonClicked_event.Raise();
}

// With ads off the undo is immediate. With ads on, a click during a running interstitial is
// dropped, on level 1 too; otherwise level 1 undoes at once and other levels when the sequence
// completes.
void FoodPlacer::UndoButtonClicked() {
    AdPlaySequenceSystem* ads = AdPlaySequenceSystem::Instance();
    if (!ads->ShowAds) {
        RaiseUndo();
        return;
    }
    if (InterstitialUnderWay()) return;
    if (SimpleSaveSystem::Instance()->CurrentGlobalLvlNum() != 1) {
        // The sequence runs on the ad system and can outlast this placer, hence a Ref tested
        // before use instead of a captured this.
        Ref<FoodPlacer> self(this);
        ads->StartRoutine(ads->AdSequenceInter_ActionCompleted("undo", [self] {
            if (FoodPlacer* s = self.Get()) s->RaiseUndo();
        }));
        return;
    }
    RaiseUndo();
}

// Unlike undo, this tests the level before the running interstitial, so on level 1 a reload goes
// through at once even while one is under way.
void FoodPlacer::ReloadButtonclicked() {
    AdPlaySequenceSystem* ads = AdPlaySequenceSystem::Instance();
    if (!ads->ShowAds) {
        RaiseReload();
        return;
    }
    if (SimpleSaveSystem::Instance()->CurrentGlobalLvlNum() != 1) {
        // A reload is never dropped for an advertisement, but a second sequence must not start
        // inside a running one: the reload waits for it instead.
        if (InterstitialUnderWay()) {
            if (!m_reloadWaiting) StartRoutine(ReloadAfterRunningAd());
            return;
        }
        Ref<FoodPlacer> self(this);
        ads->StartRoutine(ads->AdSequenceInter_ActionCompleted("reload", [self] {
            if (FoodPlacer* s = self.Get()) s->RaiseReload();
        }));
        return;
    }
    RaiseReload();
}

// After the wait the reload is raised without a sequence of its own, and only if the box has not
// begun to close meanwhile.
Routine FoodPlacer::ReloadAfterRunningAd() {
    m_reloadWaiting = true;
    co_await WaitUntil([] { return !InterstitialUnderWay(); });
    m_reloadWaiting = false;
    RaiseReload();
}
