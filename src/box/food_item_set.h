#pragma once
// One food set on the shelf: a small stack of identical food models (the set object's food item
// descendants). Placing food takes models from the selected set (hides them, never destroys them),
// undo gives the last one back and reload gives them all back. At most one set is selected.
//
// Invariants: 0 <= ItemIndex() <= numOfElements; models [0, ItemIndex()) are hidden, the rest shown.
// Nothing here is authored: the models, their count and the animator are read on the first frame.
#include <vector>

#include "flow/events/placing_events.h"
#include "platform/component.h"
#include "platform/ref.h"

class Animator;
class FoodItem;

class FoodItemSet : public Component, public FoodItemSetEvents {
    TIFFIN_COMPONENT(FoodItemSet)

    bool m_IsSelected = false;
    Ref<Animator> m_Animator;  // the set's own; its bool "Selected" shows the selection
    int numOfElements = 0;  // fixed on the first frame

    bool IsSelected() const { return m_IsSelected; }
    const std::vector<Ref<FoodItem>>& Items() const { return m_Items; }
    // The first model: its food type is the set's.
    FoodItem* MyFoodItem() const;
    // Models already taken, which is also the index of the next one to take.
    int ItemIndex() const { return itemIndex; }
    bool IsEmpty() const { return isEmpty; }
    int NumberOfFoodItems() const { return m_NumberOfFoodItems; }

    // Every active set unselects itself (each announcing it) before this one shows "Selected".
    void SelectFoodItemSet();
    // Announces the unselection even when the set was not selected.
    void UnSelectFoodItemSet();
    // Takes one model; the last one makes the set empty. Callers check IsEmpty() first.
    void FakeRemoveFoodItem();
    // Undo: gives a model back when the removed item is of this set's food type.
    void UndoFakeRemoveFoodItem(FoodItem* foodItem);
    // Reload: full, unselected and not empty again.
    void ResetAllFakeRemoveFoodItems();

protected:
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    void ShowSelected(bool selected);

    std::vector<Ref<FoodItem>> m_Items;
    Ref<FoodItem> m_MyFoodItem;
    int itemIndex = 0;
    bool isEmpty = false;
    int m_NumberOfFoodItems = 0;
};
