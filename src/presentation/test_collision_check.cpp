/*
 * Hides the mesh of a placement point when it enters the trigger and shows it again when it
 * leaves, logging both.
 */
#include "presentation/test_collision_check.h"

#include "flow/events/tags_and_layers.h"
#include "platform/game_object.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render/mesh_renderer.h"

namespace {

// The filter goes by layer, so other colliders passing through neither lose their mesh nor write
// to the log.
bool OnPlacementPointLayer(const Collider& c) { return c.gameObject().layer() == Layers::NameToLayer(TagsAndLayers::PlacementPoint_layer); }

}  // namespace

void TestCollisionCheck::OnTriggerEnter(Collider& other) {
    if (!OnPlacementPointLayer(other)) return;
    if (auto* mesh = other.gameObject().GetComponent<MeshRenderer>()) mesh->SetEnabled(false);
    Log::Info("Touching");
}

void TestCollisionCheck::OnTriggerExit(Collider& other) {
    if (!OnPlacementPointLayer(other)) return;
    if (auto* mesh = other.gameObject().GetComponent<MeshRenderer>()) mesh->SetEnabled(true);
    Log::Info("Not Touching");
}
