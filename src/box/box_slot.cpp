#include "box/box_slot.h"

#include <algorithm>
#include <cmath>

#include "box/food_item.h"
#include "box/praise_words.h"
#include "flow/events/placing_events.h"
#include "platform/fields.h"
#include "platform/operations.h"

namespace {

// Compares exactly, so two positions that differ by a tiny amount both stay in the list.
template <class V>
void AppendUnique(std::vector<V>& list, const V& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// Rounds halves to the even integer, as the slot grid is judged.
float RoundHalfEven(float v) { return std::nearbyint(v); }

// The entries of `from` in line with its first entry along axis `axis` (rounded), into `line`.
void CollectLine(const std::vector<glm::vec3>& from, int axis, std::vector<glm::vec3>& line) {
    // front() on an empty vector is undefined.
    if (from.empty()) return;
    // Under the default rounding mode 0.5 and -0.5 both give 0, and 1.5 gives 2. Only the first
    // entry's line is looked at; a full line elsewhere is not found.
    const float key = RoundHalfEven(from.front()[axis]);
    for (size_t i = 0; i < from.size(); ++i)
        if (i == 0 || RoundHalfEven(from[i][axis]) == key) AppendUnique(line, from[i]);
}

}  // namespace

void BoxSlot::VisitFields(FieldVisitor& v) {
    v.Field("horizontalCount", horizontalCount, Range{0, 64});
    v.Field("verticalCount", verticalCount, Range{0, 64});
}

void BoxSlot::VisitOperations(OperationVisitor& v) {
    v.Operation("CheckAndPlayPerfection", [this] { CheckAndPlayPerfection(); });
}

void BoxSlot::OnCreate() { ListenUntilDestroyed<&BoxSlot::OnFoodPlacedPosition>(FoodPlacerEvents::s_FoodSpwanedPoint_event); }

void BoxSlot::OnActivate() {
    Listen<&BoxSlot::OnFoodAdded>(LunchBoxEvents::s_FoodItemAdded_event);
    Listen<&BoxSlot::ResetOnRelease>(PlayerInputEvents::s_OnUserReleasedInp_event);
}

void BoxSlot::OnFirstFrame() {
    // Added after any words already in texts, which are kept.
    const auto& words = PraiseWords();
    texts.insert(texts.end(), words.begin(), words.end());
}

void BoxSlot::OnFoodAdded(FoodItem* item) {
    // The flag is set by the first CheckAndPlayPerfection and stays set, so food added earlier is
    // not listed.
    if (isRayhitting && item) AppendUnique(placedFoodItems, Ref<FoodItem>(item));
}

void BoxSlot::OnFoodPlacedPosition(glm::vec3 position) { AppendUnique(placedPositions, position); }

// Each release starts its own routine, and positions recorded during the wait are cleared with the
// older ones.
void BoxSlot::ResetOnRelease() { StartRoutine(DelayClear()); }

Routine BoxSlot::DelayClear() {
    co_await Wait(0.5);
    placedPositions.clear();
    horiPositions.clear();
    vertiPositions.clear();
}

// The index is static, so all BoxSlot objects share it.
void BoxSlot::Praise() { s_Perfection_event.Raise(TakePraiseWord(texts, s_TextsIndexValue)); }

void BoxSlot::CheckAndPlayPerfection() {
    isRayhitting = true;
    // A pass with nothing recorded judges nothing: a count of 0 must not praise an empty box.
    if (!placedPositions.empty()) {
        CollectLine(placedPositions, 2, horiPositions);  // a row: same depth
        // The length must match exactly; a longer line earns nothing. With horizontalCount 2 and
        // positions (0,0,1), (1,0,1), (0,0,2), the key is 1, two entries match and the row is
        // praised.
        if (static_cast<int>(horiPositions.size()) == horizontalCount) isPerfectionHorizontal = true;
        if (isPerfectionHorizontal) {
            Praise();
            isPerfectionHorizontal = false;
            horiPositions.clear();
            placedPositions.clear();
        }
    }
    if (!placedPositions.empty()) {  // a row found above leaves nothing for a column
        CollectLine(placedPositions, 0, vertiPositions);  // a column: same width position
        if (static_cast<int>(vertiPositions.size()) == verticalCount) isPerfectionVertical = true;
        if (isPerfectionVertical) {
            Praise();
            isPerfectionVertical = false;
            vertiPositions.clear();
            placedPositions.clear();
        }
    }
}
