/*
 * Changes the state of outlines and layers; a request for the current state is ignored, so a
 * repeated call on an outline logs nothing.
 */
#include "special/placement_collider.h"

#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/log.h"

void PlacementCollider::ChangeState(PlacementColliderState state) {
    if (State == state) return;
    State = state;
    Log::Info("Outline " + gameObject().Path() + " " + ToString(state));
}

void PlacementLayerCode::VisitFields(FieldVisitor& v) { v.Field("layerCode", layerCode.Code); }

void SIPLayer::ChangeLayerState(SIPLayerState layerState) {
    if (State == layerState) return;
    State = state = layerState;
}

void SIPLayer::VisitFields(FieldVisitor& v) {
    v.Field("LayerCode", LayerCode.Code);
    v.Field("State", State);
    // The visitor may just have written State, so the copy has to follow it here.
    state = State;
    v.Field("PlacementColliders", PlacementColliders);
}
