/*
 * Runs a special box layer by layer: the Opened state starts EnablePlacements, one long routine
 * that shows a layer's outlines, polls them and passes the advert step before the next layer.
 * currentIndex is the layer and tempPlacementColliderIndex the outline waited for; both are
 * members, so they keep their values while the routine is suspended. AddPlacedItems keeps a
 * separate list and does not move the sequence on.
 */
#include "special/inside_box_placement_colliders.h"

#include <algorithm>

#include "flow/ad_play_sequence_system.h"
#include "flow/game_manager.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "special/special_item.h"

namespace {

void SetOutlineActive(const Ref<PlacementCollider>& outline, bool active) {
    if (PlacementCollider* o = outline.Get()) o->gameObject().SetActive(active);
}

}  // namespace

void InsideBoxPlacementColliders::VisitFields(FieldVisitor& v) {
    v.Records("itemLayers", itemLayers);
    v.Field("specialItemsHolder", specialItemsHolder);
    v.Field("placementsCompleted_FB", placementsCompleted_FB);
}

void InsideBoxPlacementColliders::OnActivate() {
    Listen<&InsideBoxPlacementColliders::OnBoxStateChanged>(LunchBoxEvents::s_OnStateChanged_event);
}

void InsideBoxPlacementColliders::OnFirstFrame() {
    // Every layer starts hidden; EnablePlacements shows each one when its turn comes.
    for (const SIPLayer& layer : itemLayers)
        for (const Ref<PlacementCollider>& outline : layer.PlacementColliders) SetOutlineActive(outline, false);
}

void InsideBoxPlacementColliders::OnBoxStateChanged(LunchBoxState state) {
    if (state == LunchBoxState::Opened) StartRoutine(EnablePlacements());
}

void InsideBoxPlacementColliders::AddPlacedItems(SpecialItem* item) {
    if (!item || std::find(placedItems.begin(), placedItems.end(), item) != placedItems.end()) return;
    placedItems.emplace_back(item);
    // Only the position is promised; the item keeps the size the outline gave it.
    if (GameObject* holder = specialItemsHolder.Get()) item->gameObject().SetParentKeepingWorldPose(holder);
}

Routine InsideBoxPlacementColliders::EnablePlacements() {
    s_EnablePlacementStarted_event.Raise();
    GameManager& gm = *GameManager::Instance();
    while (currentIndex < static_cast<int>(itemLayers.size())) {
        const int index = currentIndex;
        for (const Ref<PlacementCollider>& outline : itemLayers[index].PlacementColliders) SetOutlineActive(outline, true);

        const size_t count = itemLayers[index].PlacementColliders.size();
        for (size_t n = 0; n < count; ++n) {
            // index is copied and so fixed for this layer, while tempPlacementColliderIndex is
            // read through this at each poll; it must stay on the awaited outline until the wait
            // ends.
            co_await WaitUntil([this, index] {
                const PlacementCollider* o = itemLayers[index].PlacementColliders[tempPlacementColliderIndex].Get();
                // An outline that is gone can never be filled; count it as done rather than stop the day.
                return !o || o->State == PlacementColliderState::ItemPlaced;
            });
            ++tempPlacementColliderIndex;
            SetOutlineActive(itemLayers[index].PlacementColliders[tempPlacementColliderIndex - 1], false);
        }
        SIPLayer& layer = itemLayers[index];
        // For a layer without outlines the loop does not run, 0 equals 0 and the layer completes
        // at once.
        if (tempPlacementColliderIndex == static_cast<int>(count)) layer.ChangeLayerState(SIPLayerState::LayerCompleted);
        co_await WaitUntil([this, index] { return itemLayers[index].State == SIPLayerState::LayerCompleted; });
        Log::Info("Special layer " + std::to_string(index + 1) + " of " + std::to_string(itemLayers.size()) + " completed (code " +
                  std::to_string(layer.LayerCode.Code) + ")");

        ++currentIndex;
        tempPlacementColliderIndex = 0;
        AdPlaySequenceSystem* ads = AdPlaySequenceSystem::Instance();
        // currentIndex was raised above, so it counts the layers done: 3 and 6 are divisible by
        // kLayersPerAdvert, 4 and 5 are not. With six layers an advert therefore also comes before
        // the completion event.
        if (ads->ShowAds && currentIndex % kLayersPerAdvert == 0) {
            // On the advertisement system, so the sequence outlives this box.
            ads->StartRoutine(ads->AdSequenceInter_ActionCompleted(
                kAdvertDelay, "threeItemsFinished", [] { GameManager::Instance()->ChangeInterAdState(InterAdState::InterAdDone); }));
        } else {
            gm.ChangeInterAdState(InterAdState::InterAdDone);
        }
        co_await WaitUntil([] { return GameManager::Instance()->InterAdState == InterAdState::InterAdDone; });
        // Back to none, or the wait after the next advert layer would find the old InterAdDone and
        // go on before that advert is over.
        GameManager::Instance()->ChangeInterAdState(InterAdState::none);

        if (currentIndex == static_cast<int>(itemLayers.size())) {
            s_AllPlacementsCompleted_event.Raise();
            if (FeedbackPlayer* fb = placementsCompleted_FB.Get()) fb->PlayFeedbacks();
        }
    }
}
