#pragma once
// How a regular box looks packed by the rule the day validator and the bot share (box_filling.h),
// written by the content beside the box: one food template and its resting pose per item. A day
// resumed after a restart shows its earlier boxes so, closed and packed, for the showcase.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/component.h"
#include "platform/prefab.h"

class FieldVisitor;
class LunchBox;

struct TidyPackedItem {
    PrefabRef FoodItem_Prefab;
    glm::vec3 position{0.0f};  // resting, in the box's food holder
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    void VisitFields(FieldVisitor& v);
};

class TidyPacking : public Component {
    TIFFIN_COMPONENT(TidyPacking)

    std::vector<TidyPackedItem> items;

    // Fills the box on this object, never played in this run, with its food at rest (hidden, as
    // a closed box keeps it) and marks it finished. Gives how many items it packed; a box that
    // already holds food or was played is left alone.
    int PackFinishedBox();

    void VisitFields(FieldVisitor& v) override;
};
