#pragma once
// One piece of food: a display model on the shelf, or an item the placer created and dropped into
// the box. Every item points at the shared, read-only record of its kind (FoodItemData).
//
//   item.SetData(&catalogue.Get(FoodItemType::Banana));  // or "m_FoodItemData": "Banana" in a file
//   item.ChangeState(FoodItemState::Placed, 0.5f);         // hangs kinematic for 0.5 s, then falls
#include <cstdint>
#include <functional>

#include "box/food_item_data.h"
#include "platform/component.h"
#include "platform/enum_names.h"
#include "platform/ref.h"

class FeedbackPlayer;
class FieldVisitor;
class Placement;
class Rigidbody;

enum class FoodItemState : int32_t {
    none = 0,  // not placed yet; every item starts here, shelf models stay here
    Placed = 1,  // settled into the box and moved by physics
};
TIFFIN_ENUM_NAMES(FoodItemState, none, Placed)

class FoodItem : public Component {
    TIFFIN_COMPONENT(FoodItem)

    // Read by all; written only by the routine ChangeState starts.
    FoodItemState State = FoodItemState::none;
    // The slot the item was dropped on; empty for free-laid food and shelf models.
    Ref<Placement> MyPlacement;

    Ref<Rigidbody> m_Rigidbody;  // found on the first frame
    Ref<FeedbackPlayer> foodEnabled_FB;  // optional; played once on the first frame

    // The kind's record. Never null: an item without one reads an empty record (type none,
    // no footprint, no calories), so steps that need real data simply match nothing.
    const FoodItemData& Data() const;
    bool HasData() const { return ResolvedData() != nullptr; }
    // Code that builds items sets the record directly; it must outlive the item (catalogue data).
    void SetData(const FoodItemData* data);
    // The kind named in scene files; resolved to a record through the installed resolver.
    FoodItemType DataType() const { return m_DataType; }

    // Starts DelayChangeState and returns at once; the change never lands inside this call.
    void ChangeState(FoodItemState state, float delay);
    void SetMyPlacement(Placement* placement);

    // Installed by the content layer once the food catalogue is loaded: turns the kind a scene
    // file names into its record (nullptr for an unknown kind).
    using DataResolver = std::function<const FoodItemData*(FoodItemType)>;
    static void SetDataResolver(DataResolver resolver) { ResolverSlot() = std::move(resolver); }

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;

private:
    Routine DelayChangeState(FoodItemState state, float delay);
    const FoodItemData* ResolvedData() const;
    static DataResolver& ResolverSlot() {
        static DataResolver resolver;
        return resolver;
    }

    FoodItemType m_DataType = FoodItemType::none;
    mutable const FoodItemData* m_FoodItemData = nullptr;
};
