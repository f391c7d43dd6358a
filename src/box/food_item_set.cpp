/*
 * Runs a row of shelf models as a counter: itemIndex divides the hidden models from the shown
 * ones, and taking or giving back food moves it by one. Selection, undo and reload arrive as
 * events heard by each active set, so sets never call each other. The first frame must have filled
 * m_Items before any model can be taken.
 */
#include "box/food_item_set.h"

#include "box/food_item.h"
#include "flow/events/box_events.h"
#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/render/mesh_renderer.h"

namespace {
void ShowModel(const Ref<FoodItem>& model, bool shown) {
    if (FoodItem* m = model.Get()) m->gameObject().SetActive(shown);
}
}  // namespace

FoodItem* FoodItemSet::MyFoodItem() const { return m_MyFoodItem.Get(); }

void FoodItemSet::OnActivate() {
    Listen<&FoodItemSet::UnSelectFoodItemSet>(s_FoodItemSet_Selected_event);
    Listen<&FoodItemSet::UndoFakeRemoveFoodItem>(LunchBoxEvents::s_FoodItemRemoved_event);
    Listen<&FoodItemSet::ResetAllFakeRemoveFoodItems>(FoodPlacerEvents::s_ReloadButtonClicked_event);
}

void FoodItemSet::OnFirstFrame() {
    m_Animator = gameObject().GetComponent<Animator>();
    m_Items.clear();
    for (FoodItem* item : gameObject().GetComponentsInChildren<FoodItem>()) {
        m_Items.emplace_back(item);
        // Shelf models sit close together; their shadows would only muddy the row.
        for (MeshRenderer* r : item->gameObject().GetComponentsInChildren<MeshRenderer>(true)) r->castShadows = false;
    }
    if (m_Items.empty()) Log::Warning("FoodItemSet " + gameObject().Path() + " holds no food item");
    m_MyFoodItem = m_Items.empty() ? Ref<FoodItem>() : m_Items.front();
    numOfElements = m_NumberOfFoodItems = static_cast<int>(m_Items.size());
}

void FoodItemSet::ShowSelected(bool selected) {
    if (Animator* a = m_Animator.Get()) a->SetBool("Selected", selected);
    m_IsSelected = selected;
}

void FoodItemSet::SelectFoodItemSet() {
    if (m_IsSelected) return;
    // This set hears the event too and unselects itself, so its own selection has to be shown
    // after the raise, not before.
    s_FoodItemSet_Selected_event.Raise();
    ShowSelected(true);
}

void FoodItemSet::UnSelectFoodItemSet() {
    ShowSelected(false);
    s_FoodItemSet_UnSelected_event.Raise();
}

// With 3 models, the third call hides model 2, moves itemIndex to 3 and so reports the set empty.
void FoodItemSet::FakeRemoveFoodItem() {
    if (itemIndex < numOfElements) {
        ShowModel(m_Items[itemIndex], false);
        ++itemIndex;
    }
    if (itemIndex == numOfElements) {
        // Set before the events go out, so listeners that ask IsEmpty() get the new answer.
        isEmpty = true;
        s_FoodItemSet_Empty_event.Raise();
        s_FoodItemSet_NumOfFoods_Empty_event.Raise(this);
    }
}

void FoodItemSet::UndoFakeRemoveFoodItem(FoodItem* foodItem) {
    const FoodItem* mine = m_MyFoodItem.Get();
    // Matched by food type only: every set of that type gives one model back.
    if (!foodItem || !mine || foodItem->Data().Type != mine->Data().Type) return;
    if (itemIndex > 0) {
        // itemIndex names the next model to take, so it steps back first: from 3 to 2, then model
        // 2, the last one hidden, shows again.
        --itemIndex;
        ShowModel(m_Items[itemIndex], true);
    }
    if (itemIndex < numOfElements) isEmpty = false;
}

// Shows every model whatever itemIndex was, so the row and the counter agree again from any point.
void FoodItemSet::ResetAllFakeRemoveFoodItems() {
    for (const Ref<FoodItem>& model : m_Items) ShowModel(model, true);
    itemIndex = 0;
    isEmpty = false;
    ShowSelected(false);
    s_FoodItemSet_UnSelected_event.Raise();
}
