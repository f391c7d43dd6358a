// The special levels' items, outlines, layer driver and hand, as scene files name them.
#include "content/component_registry.h"
#include "special/inside_box_placement_colliders.h"
#include "special/placement_collider.h"
#include "special/special_item.h"
#include "special/special_item_mover.h"
#include "special/special_item_placer.h"
#include "special/special_item_placer_raycast.h"

// Makes the special levels' types creatable by name, and with them the fields that their
// VisitFields reports. ValueFields matches a node's values to those fields by name, and a value
// that no field takes stops the build, so renaming a field means changing the nodes that set it.
void RegisterSpecialComponents(ComponentRegistry& r) {
    r.Register<SpecialItem>();
    r.Register<SpecialItemTransforms>();
    r.Register<SpecialItemsSetting>();
    r.Register<SpecialItemsSet>();
    r.Register<SpecialItemMarker>();
    r.Register<Yoffset>();
    r.Register<PlacementCollider>();
    r.Register<PlacementLayerCode>();
    r.Register<InsideBoxPlacementColliders>();
    r.Register<SpecialItemPlacer>();
    r.Register<SpecialItemPlacerRaycast>();
    r.Register<SpecialItemMover>();
}
