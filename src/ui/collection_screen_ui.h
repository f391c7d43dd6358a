#pragma once
// The Collection: every reward of the ten days, the claimed ones in colour with their names, the
// rest as silhouettes with the day they unlock at. It opens over whichever screen called it (the
// win screen, the start screen) and closing it shows that screen again, untouched. A claimed lunch
// box is picked here for the day's boxes to wear from the next box on; "Plain boxes" goes back to
// each layout's own colours.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;
class OperationVisitor;

// One reward as the collection shows it (made by the content from the day files).
struct CollectionEntry {
    std::string Name;  // the name its popup shows
    std::string ItemType;  // "FoodItem", "LunchBox" or "SpecialCharacter"
    int Day = 0;
    Ref<GameObject> Picture;
    Ref<GameObject> Silhouette;
    Ref<GameObject> NameText;
    Ref<GameObject> DayText;
    Ref<GameObject> WornMark;  // boxes: shown on the box the day's boxes wear
    glm::vec4 colour{1.0f}, lidColour{1.0f}, insideColour{1.0f};  // boxes only

    void VisitFields(FieldVisitor& v);
};

class CollectionScreenUI : public Component {
    TIFFIN_COMPONENT(CollectionScreenUI)

    std::vector<CollectionEntry> entries;

    // Bound to the buttons that open and close it.
    void Open();
    void Close();
    // A claimed box's card: the day's boxes wear its colours. An unclaimed one does nothing.
    void WearBox(int entry);
    void WearLayoutColours();

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnActivate() override;

private:
    void Refresh();
};
