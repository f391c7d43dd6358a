/*
 * Rebuilds a finished box from recorded templates and poses: each record becomes a food object
 * under the holder, is listed in the box and hidden, and the box is then marked finished.
 */
#include "box/tidy_packing.h"

#include "box/food_item.h"
#include "box/lunch_box.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics.h"

void TidyPackedItem::VisitFields(FieldVisitor& v) {
    v.Field("FoodItem_Prefab", FoodItem_Prefab);
    v.Field("position", position);
    v.Field("rotation", rotation);
}

void TidyPacking::VisitFields(FieldVisitor& v) { v.Records("items", items); }

int TidyPacking::PackFinishedBox() {
    LunchBox* box = gameObject().GetComponent<LunchBox>();
    // Once food is packed the list is no longer empty, so a second call returns 0 and adds no
    // duplicates.
    if (!box || box->State != LunchBoxState::none || !box->foodItems.empty()) return 0;
    GameObject* holder = box->foodItems_Holder ? box->foodItems_Holder.Get() : &gameObject();
    int packed = 0;
    for (const TidyPackedItem& record : items) {
        GameObject* food = Prefabs::Instantiate(record.FoodItem_Prefab, holder->transform().TransformPoint(record.position),
                                                holder->transform().rotation() * record.rotation, holder);
        if (!food) continue;
        FoodItem* item = food->GetComponent<FoodItem>();
        // The box lists FoodItem components, so an object without one is destroyed and not
        // counted.
        if (!item) {
            Engine::Get().Destroy(*food);
            continue;
        }
        // At rest where the rule puts it, and hidden under the shut lid until the showcase opens it.
        food->transform().SetLocalPosition(record.position);
        food->transform().SetLocalRotation(record.rotation);
        // Kinematic, so gravity and contacts cannot push the food out of its recorded pose.
        if (Rigidbody* body = food->GetComponent<Rigidbody>()) body->SetKinematic(true);
        food->SetActive(false);
        box->foodItems.emplace_back(item);
        ++packed;
    }
    box->MarkFinishedBeforeThisRun();
    return packed;
}
