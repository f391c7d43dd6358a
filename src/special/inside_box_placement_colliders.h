#pragma once
// The layer driver of a special box: when the box has opened it shows the outlines of the bottom
// layer, waits until each of them has its item (strictly in list order: an outline filled early is
// confirmed, and hidden, only after the ones before it), closes the layer, lets an interstitial
// play after every third layer, and goes on with the next; after the last layer it raises
// s_AllPlacementsCompleted_event, which finishes the box.
//
// The sequence runs once per box; it needs at least one layer, or it never finishes.
#include <vector>

#include "flow/events/box_events.h"
#include "flow/events/lunch_box_state.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "special/placement_collider.h"

class FeedbackPlayer;
class FieldVisitor;
class SpecialItem;

class InsideBoxPlacementColliders : public Component, public InsideBoxPlacementCollidersEvents {
    TIFFIN_COMPONENT(InsideBoxPlacementColliders)

    // An interstitial is offered after every this many completed layers.
    static constexpr int kLayersPerAdvert = 3;
    static constexpr float kAdvertDelay = 0.75f;

    std::vector<SIPLayer> itemLayers;  // bottom layer first
    int currentIndex = 0;
    int tempPlacementColliderIndex = 0;
    std::vector<Ref<SpecialItem>> placedItems;  // landed here, without duplicates
    Ref<GameObject> specialItemsHolder;
    Ref<FeedbackPlayer> placementsCompleted_FB;

    // An item has landed on one of this box's outlines: keep it once, under the holder.
    void AddPlacedItems(SpecialItem* item);

    void OnBoxStateChanged(LunchBoxState state);
    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    Routine EnablePlacements();
};
