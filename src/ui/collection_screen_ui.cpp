/*
 * Draws the collection from the key-value store, which holds what is claimed and which box is
 * worn; the entries only supply names, colours and the objects to switch. Refresh does all the
 * showing and hiding, and runs on activation, on opening and after each change of worn box, so the
 * screen needs no state of its own.
 */
#include "ui/collection_screen_ui.h"

#include "flow/reward_collection.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/operations.h"

void CollectionEntry::VisitFields(FieldVisitor& v) {
    v.Field("Name", Name);
    v.Field("ItemType", ItemType);
    v.Field("Day", Day);
    v.Field("Picture", Picture);
    v.Field("Silhouette", Silhouette);
    v.Field("NameText", NameText);
    v.Field("DayText", DayText);
    v.Field("WornMark", WornMark);
    v.Field("colour", colour);
    v.Field("lidColour", lidColour);
    v.Field("insideColour", insideColour);
}

void CollectionScreenUI::VisitFields(FieldVisitor& v) { v.Records("entries", entries); }

void CollectionScreenUI::VisitOperations(OperationVisitor& v) {
    v.Operation("Open", [this] { Open(); });
    v.Operation("Close", [this] { Close(); });
    v.Operation("WearBox", this, &CollectionScreenUI::WearBox);
    v.Operation("WearLayoutColours", [this] { WearLayoutColours(); });
}

void CollectionScreenUI::OnActivate() { Refresh(); }

void CollectionScreenUI::Open() {
    gameObject().SetActive(true);
    // Repeats the refresh for the case where the object was already active when Open was called.
    Refresh();
    Log::Info("Collection opened");
}

void CollectionScreenUI::Close() {
    gameObject().SetActive(false);
    Log::Info("Collection closed");
}

void CollectionScreenUI::Refresh() {
    const KeyValueStore& store = Engine::Get().store();
    // 0 stands for no worn box.
    const int worn = reward_collection::WornBox(store) ? reward_collection::WornBoxKey(store) : 0;
    for (const CollectionEntry& e : entries) {
        const bool claimed = reward_collection::IsClaimed(store, e.Name);
        SetShown(e.Picture, claimed);
        SetShown(e.NameText, claimed);
        SetShown(e.Silhouette, !claimed);
        SetShown(e.DayText, !claimed);
        // The worn box is stored as a key, so the entry's name is turned into its key to compare.
        // The mark also needs the claim.
        SetShown(e.WornMark, claimed && worn == reward_collection::RewardKey(e.Name));
    }
}

void CollectionScreenUI::WearBox(int entry) {
    // The index comes from the button binding; with 10 entries, 0 to 9 pass and anything else is
    // ignored.
    if (entry < 0 || entry >= static_cast<int>(entries.size())) return;
    const CollectionEntry& e = entries[entry];
    KeyValueStore& store = Engine::Get().store();
    // Only claimed entries of type LunchBox can be worn; for others the store stays unchanged.
    if (e.ItemType != "LunchBox" || !reward_collection::IsClaimed(store, e.Name)) return;
    // The conversion to vec3 drops alpha, so only red, green and blue are passed on.
    reward_collection::WearBox(store, e.Name, {glm::vec3(e.colour), glm::vec3(e.lidColour), glm::vec3(e.insideColour)});
    Log::Info("The day's boxes wear \"" + e.Name + "\"");
    // Moves the worn mark from the previous box to this one.
    Refresh();
}

void CollectionScreenUI::WearLayoutColours() {
    reward_collection::WearLayoutColours(Engine::Get().store());
    Log::Info("The day's boxes wear their own colours");
    Refresh();
}
