#pragma once
// A ready-made item of a special level, lying beside the box until the player picks it up and
// drops it onto an outline of its layer.
//
//   (first frame) -> Unpicked -pick-> Picked -release-> Unpicked (travels back to its start pose)
//                                     Picked -over an outline of its layer-> Placing -> Placed
// Its object carries a collider on the "SpecialItem" layer (for the pick ray), a
// PlacementLayerCode, usually a SpecialItemTransforms, and lies below a SpecialItemsSetting.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/ref.h"
#include "special/special_item_type.h"

class Collider;
class FieldVisitor;
class PlacementCollider;

class SpecialItem : public Component {
    TIFFIN_COMPONENT(SpecialItem)

    SpecialItemType type = SpecialItemType::none;
    SpecialItemState State = SpecialItemState::none;
    SpecialItemState state = SpecialItemState::none;  // copy for inspection, always equal to State
    glm::vec3 unpickedStartPosition{0.0f};  // world pose of the first frame
    glm::quat unpickedStartRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Ref<::PlacementCollider> PlacementCollider;  // the outline it was committed to
    Ref<Collider> collider;  // its own, found on the first frame
    Ref<GameObject> Parent;  // its home container, found on the first frame
    // Per item, not static. Raised before the state's own effects, with the new state.
    Event<SpecialItemState> OnStateChanged_event{"SpecialItem.OnStateChanged_event"};

    SpecialItemType Type() const { return type; }
    // The middle of what is drawn of it (its shown meshes), where a player's eye puts it.
    glm::vec3 VisibleCentre() const;

    // The only way to change the state; asking for the current state does nothing at all.
    void ChangeState(SpecialItemState newState);
    // Remembers the outline and switches its collider off, so no later ray commits to it again.
    void SetPlacementCollider(::PlacementCollider* placementCollider);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
};

// The item's size while it lies unpicked and while it is carried.
class SpecialItemTransforms : public Component {
    TIFFIN_COMPONENT(SpecialItemTransforms)

    glm::vec3 unpickedScale{1.0f};
    glm::vec3 pickedScale{1.0f};
    Ref<SpecialItem> specialItem_ref;

    void OnItemStateChanged(SpecialItemState state);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
};

// Marks the home container of a special level's items.
class SpecialItemsSetting : public Component {
    TIFFIN_COMPONENT(SpecialItemsSetting)
};

// A marker nothing looks up.
class SpecialItemsSet : public Component {
    TIFFIN_COMPONENT(SpecialItemsSet)
};

// A little random height: on its first frame its object's local y becomes a value in 0..0.125.
class Yoffset : public Component {
    TIFFIN_COMPONENT(Yoffset)

protected:
    void OnFirstFrame() override;
};

// Says which kind of item an outline expects. Only the kind is read: it is never picked up and has
// no state, so the item lists of the game never see outlines.
class SpecialItemMarker : public Component {
    TIFFIN_COMPONENT(SpecialItemMarker)

    SpecialItemType type = SpecialItemType::none;
    SpecialItemType Type() const { return type; }

    void VisitFields(FieldVisitor& v) override;
};
