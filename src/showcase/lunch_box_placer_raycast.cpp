/*
 * Turns a held finger into a box sent to a place. The input event runs the whole check each time:
 * ray, tag, then the state of place and placer; a failed test ends it with nothing changed. The
 * placer must sit on the same object.
 */
#include "showcase/lunch_box_placer_raycast.h"

#include "flow/events/placing_events.h"
#include "flow/events/tags_and_layers.h"
#include "platform/camera.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "showcase/lunch_box_place_point.h"
#include "showcase/lunch_box_placer.h"

void LunchBoxPlacerRaycast::VisitFields(FieldVisitor& v) { v.Field("m_RayDistance", m_RayDistance); }

void LunchBoxPlacerRaycast::OnActivate() {
    Listen<&LunchBoxPlacerRaycast::RaycastToSetPlacePointForLunchBox>(PlayerInputEvents::s_OnUserTapandHoldingInp_event);
}

void LunchBoxPlacerRaycast::OnFirstFrame() { lunchBoxPlacer_ref = gameObject().GetComponent<LunchBoxPlacer>(); }

void LunchBoxPlacerRaycast::RaycastToSetPlacePointForLunchBox() {
    const Camera* camera = Camera::main();
    LunchBoxPlacer* placer = lunchBoxPlacer_ref.Get();
    if (!camera || !placer) return;
    // The default ray layers: everything but "Ignore Raycast".
    uint32_t mask = Physics::kAllLayers;
    // A negative index cannot be shifted by, so mask then keeps all layers. An index of 2 would
    // clear bit 2, the value 4.
    if (const int ignore = Layers::NameToLayer(TagsAndLayers::IgnoreRaycast_layer); ignore >= 0) mask &= ~(1u << ignore);
    RaycastHit hit;
    if (!Physics::Raycast(camera->ScreenPointToRay(Input::mousePosition()), hit, m_RayDistance, mask)) return;
    if (hit.gameObject().tag != TagsAndLayers::LunchBoxPlacePoint) return;
    auto* point = hit.gameObject().GetComponent<LunchBoxPlacePoint>();
    // SetPlacePointForLunchBox does not look at the place's state or for a box in flight, so both
    // are settled here.
    if (!point || placer->PlacingLunchBox || point->State != LunchBoxPlacePointState::untriggered || !placer->BoxLeftToSend()) return;
    placer->SetPlacePointForLunchBox(point);
    point->ChangeState(LunchBoxPlacePointState::triggered);
    s_Selected_event.Raise();
}
