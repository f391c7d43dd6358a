#include "box/food_item.h"

#include "box/placement.h"
#include "platform/feedback/feedback_player.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/physics.h"

namespace {
const FoodItemData kNoData{};
}

const FoodItemData* FoodItem::ResolvedData() const {
    // A record set in code wins; one named in a file is looked up once it is first needed, so the
    // catalogue may be installed after the scene was built.
    if (m_FoodItemData && m_FoodItemData->Type == m_DataType) return m_FoodItemData;
    const DataResolver& resolve = ResolverSlot();
    m_FoodItemData = resolve ? resolve(m_DataType) : nullptr;
    return m_FoodItemData;
}

const FoodItemData& FoodItem::Data() const {
    const FoodItemData* d = ResolvedData();
    return d ? *d : kNoData;
}

void FoodItem::SetData(const FoodItemData* data) {
    m_FoodItemData = data;
    m_DataType = data ? data->Type : FoodItemType::none;
}

void FoodItem::VisitFields(FieldVisitor& v) {
    v.Field("m_FoodItemData", m_DataType);
    v.Field("foodEnabled_FB", foodEnabled_FB);
}

void FoodItem::OnFirstFrame() {
    m_Rigidbody = gameObject().GetComponent<Rigidbody>();
    if (foodEnabled_FB) foodEnabled_FB->PlayFeedbacks();
}

void FoodItem::ChangeState(FoodItemState state, float delay) { StartRoutine(DelayChangeState(state, delay)); }

void FoodItem::SetMyPlacement(Placement* placement) { MyPlacement = placement; }

Routine FoodItem::DelayChangeState(FoodItemState state, float delay) {
    co_await Wait(delay);
    if (State == state) co_return;
    State = state;
    // Templates hang kinematic where the placer put them until now; from here physics drops the
    // item into the box. Nothing ever makes it kinematic again.
    if (state == FoodItemState::Placed && m_Rigidbody) m_Rigidbody->SetKinematic(false);
}
