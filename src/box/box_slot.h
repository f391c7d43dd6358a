#pragma once
// A second praise rating that judges where food was put: a full row (same depth) or a full column
// (same width position) of recorded slot positions earns a word. Nothing in the game starts the
// check; scene content binds CheckAndPlayPerfection (a control or a clip event) where it wants it.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "flow/events/box_events.h"
#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;
class FoodItem;
class OperationVisitor;

class BoxSlot : public Component, public BoxSlotEvents {
    TIFFIN_COMPONENT(BoxSlot)

    int horizontalCount = 0;  // row length that earns praise
    int verticalCount = 0;  // column length that earns praise
    std::vector<std::string> texts;
    std::vector<Ref<FoodItem>> placedFoodItems;
    std::vector<glm::vec3> placedPositions;  // distinct slot positions, in order of arrival
    std::vector<glm::vec3> horiPositions;
    std::vector<glm::vec3> vertiPositions;
    bool isRayhitting = false;
    bool isPerfectionHorizontal = false;
    bool isPerfectionVertical = false;
    // Its own index into the praise words, apart from PerfectionChecker's.
    static inline int s_TextsIndexValue = 0;

    void CheckAndPlayPerfection();

    void OnFoodAdded(FoodItem* item);
    void OnFoodPlacedPosition(glm::vec3 position);
    void ResetOnRelease();

    void VisitFields(FieldVisitor& v) override;
    void VisitOperations(OperationVisitor& v) override;

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFirstFrame() override;

private:
    Routine DelayClear();
    void Praise();
};
