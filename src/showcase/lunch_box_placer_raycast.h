#pragma once
// The tap of the showcase: while the finger is held, a ray from the main camera under it looks
// for a free place point; when one is hit, no box is in flight and a box is left, the next box is
// sent there, the point is taken and s_Selected_event is raised.
#include "flow/events/showcase_events.h"
#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;
class LunchBoxPlacer;

class LunchBoxPlacerRaycast : public Component, public LunchBoxPlacerRaycastEvents {
    TIFFIN_COMPONENT(LunchBoxPlacerRaycast)

    float m_RayDistance = 100.0f;
    Ref<LunchBoxPlacer> lunchBoxPlacer_ref;  // on the same object, found on the first frame

    void RaycastToSetPlacePointForLunchBox();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;
};
