#pragma once
// The outlines of a special box and the layers they are grouped in.
//
// An outline is a target volume inside the box: a PlacementCollider, a PlacementLayerCode naming
// its layer and a SpecialItemMarker saying which kind of item is drawn there. Items carry a
// PlacementLayerCode too; an item may go only onto an outline whose code equals its own.
#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/enum_names.h"
#include "platform/ref.h"

class FieldVisitor;

// Two codes are the same layer when their values are equal.
struct SIPLayerCode {
    int32_t Code = 0;
    bool operator==(const SIPLayerCode& o) const { return Code == o.Code; }
};

enum class PlacementColliderState : int32_t {
    none = 0,
    ItemNotPlaced = 1,  // nothing sets it
    ItemPlaced = 2,  // an item is on its way in, or has arrived
};
TIFFIN_ENUM_NAMES(PlacementColliderState, none, ItemNotPlaced, ItemPlaced)

class PlacementCollider : public Component {
    TIFFIN_COMPONENT(PlacementCollider)

    PlacementColliderState State = PlacementColliderState::none;

    // Sets State when it differs; nothing else.
    void ChangeState(PlacementColliderState state);
};

class PlacementLayerCode : public Component {
    TIFFIN_COMPONENT(PlacementLayerCode)

    SIPLayerCode layerCode;
    const SIPLayerCode& LayerCode() const { return layerCode; }

    void VisitFields(FieldVisitor& v) override;
};

enum class SIPLayerState : int32_t {
    none = 0,
    LayerNotCompleted = 1,
    LayerCompleted = 2,
};
TIFFIN_ENUM_NAMES(SIPLayerState, none, LayerNotCompleted, LayerCompleted)

// One layer of a special box, edited inside the layer driver's list, bottom layer first.
struct SIPLayer {
    SIPLayerCode LayerCode;
    SIPLayerState State = SIPLayerState::none;
    SIPLayerState state = SIPLayerState::none;  // copy for inspection, always equal to State
    // In the order the layer driver waits for them.
    std::vector<Ref<PlacementCollider>> PlacementColliders;

    // Only the layer driver moves a layer on; nothing is raised, the driver polls State.
    void ChangeLayerState(SIPLayerState layerState);

    void VisitFields(FieldVisitor& v);
};
