/*
 * Finds the mesh renderer on its own object at activation and disables it; an object without one
 * is left alone.
 */
#include "presentation/turn_off_mesh_renderer.h"

#include "flow/events/tags_and_layers.h"
#include "platform/game_object.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render/mesh_renderer.h"

void TurnOffMeshRenderer::OnActivate() {
    meshRenderer = gameObject().GetComponent<MeshRenderer>();
    if (meshRenderer) meshRenderer->SetEnabled(false);
}
