// The lunch box, its food and slots, and the ratings that scene files may name.
#include "box/box_slot.h"
#include "box/food_item.h"
#include "box/food_item_collision.h"
#include "box/lunch_box.h"
#include "box/lunch_box_nutrition.h"
#include "box/lunch_box_part.h"
#include "box/over_flow_collider.h"
#include "box/perfection_checker.h"
#include "box/placement.h"
#include "box/placement_point.h"
#include "box/placements_handler.h"
#include "box/tidy_packing.h"
#include "content/component_registry.h"

// Adds the box and food component types to the registry it is given, which AddBuiltComponent asks
// for a component by the type string of a node. When the registry has none for that string, the
// builder throws "unknown component type" and the build stops.
void RegisterBoxComponents(ComponentRegistry& r) {
    r.Register<FoodItem>();
    r.Register<FoodItemCollision>();
    r.Register<LunchBox>();
    r.Register<TidyPacking>();
    r.Register<LunchBoxNutrition>();
    r.Register<LunchBoxPart>();
    r.Register<Placement>();
    r.Register<PlacementPoint>();
    r.Register<PlacementsHandler>();
    r.Register<OverFlowCollider>();
    r.Register<PerfectionChecker>();
    r.Register<BoxSlot>();
}
