#pragma once
// Hides a helper volume's mesh in play (it is there to be seen while the scene is made).
#include "platform/component.h"
#include "platform/ref.h"

class MeshRenderer;

class TurnOffMeshRenderer : public Component {
    TIFFIN_COMPONENT(TurnOffMeshRenderer)

    Ref<MeshRenderer> meshRenderer;

protected:
    void OnActivate() override;
};
