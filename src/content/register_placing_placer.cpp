// The food placer and the placing markers that scene files may name.
#include "content/component_registry.h"
#include "placing/food_placer.h"
#include "placing/placement_projection.h"
#include "placing/placement_projections.h"
#include "placing/placement_projector.h"
#include "placing/placement_projectors.h"

void RegisterPlacingPlacerComponents(ComponentRegistry& r) {
    r.Register<FoodPlacer>();
    r.Register<PlacementProjections>();
    r.Register<PlacementProjection>();
    r.Register<PlacementProjectors>();
    r.Register<PlacementProjector>();
}
