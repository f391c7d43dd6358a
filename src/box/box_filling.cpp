/*
 * Simulates filling a box by slot rules, to find the first item that does not fit or to list where
 * each item goes. ChooseSlots is the stateless rule; PackedBox keeps the slot states and covered
 * cells between items, so each placement limits the later ones. FirstFillProblem and PackTidily
 * each build a fresh PackedBox and feed it the sets in order. Free-laid food bypasses Place and is
 * matched against the cells outside the slots.
 */
#include "box/box_filling.h"

std::vector<size_t> ChooseSlots(std::span<const SlotState> slots, PlacementType footprint, bool canStack, int count) {
    std::vector<size_t> chosen;
    for (size_t k = 0; k < slots.size() && static_cast<int>(chosen.size()) < count; ++k)
        if (slots[k].type == footprint && slots[k].free) chosen.push_back(k);
    // Stacking is tried only when no free slot matched, so the two are never mixed: three items
    // with one free slot left get that one index back, not two more on top.
    if (!chosen.empty() || !canStack || count < 1) return chosen;
    for (size_t k = 0; k < slots.size(); ++k)
        if (slots[k].type == footprint && slots[k].takesOnTop) return {k};
    return chosen;
}

namespace {

// The floor of a box during packing: which cells an item covers, and what each slot holds.
class PackedBox {
public:
    // Keeps a view of the slots, not a copy, so the caller's array must outlive the box.
    PackedBox(glm::ivec2 cells, std::span<const LayoutSlot> slots)
            : m_cells(cells),
              m_slots(slots),
              m_covered(static_cast<size_t>(cells.x) * static_cast<size_t>(cells.y), false),
              m_state(slots.size()) {
        for (size_t k = 0; k < slots.size(); ++k) m_state[k] = {slots[k].type, true, false};
    }

    // Places one item by the shared rule; false when it finds no slot. `where` gets the slot and
    // whether the item went on top.
    bool Place(const FillSet& set, PackedItem* where = nullptr) {
        const std::vector<size_t> chosen = ChooseSlots(m_state, set.footprint, set.canStack, 1);
        if (chosen.empty()) return false;
        SlotState& slot = m_state[chosen.front()];
        // Read before the state changes below: a slot that is still free here means the item lies
        // on the floor of the box.
        if (where) {
            where->slot = static_cast<int>(chosen.front());
            where->onTop = !slot.free;
        }
        if (slot.free) {
            Cover(m_slots[chosen.front()]);
            slot.free = false;
            slot.takesOnTop = set.canStack;  // one more on top of food that stacks
        } else {
            // A slot holds two items at most; the second closes it even if its own food stacks.
            slot.takesOnTop = false;
        }
        return true;
    }

    // Floor cells that no slot covers, row by row from the near left corner.
    std::vector<glm::ivec2> FreeCells() const {
        std::vector<glm::ivec2> out;
        for (int z = 0; z < m_cells.y; ++z)
            for (int x = 0; x < m_cells.x; ++x)
                if (!UnderASlot(x, z)) out.push_back({x, z});
        return out;
    }

    // Counts by layout, not by what is packed: cells under a slot that stayed empty are still not
    // floor.
    int CellsWithoutSlots() const {
        int n = 0;
        for (int x = 0; x < m_cells.x; ++x)
            for (int z = 0; z < m_cells.y; ++z) n += UnderASlot(x, z) ? 0 : 1;
        return n;
    }

private:
    static glm::ivec2 Size(const LayoutSlot& s) { return glm::ivec2(FootprintSize(s.type)); }
    // Cells run depth first: in a box 3 wide and 4 deep, (2, 1) is 2 * 4 + 1 = 9. Both coordinates
    // must lie inside the box.
    size_t Index(int x, int z) const { return static_cast<size_t>(x) * static_cast<size_t>(m_cells.y) + static_cast<size_t>(z); }

    bool UnderASlot(int x, int z) const {
        for (const LayoutSlot& s : m_slots) {
            const glm::ivec2 size = Size(s);
            if (x >= s.at.x && x < s.at.x + size.x && z >= s.at.y && z < s.at.y + size.y) return true;
        }
        return false;
    }

    // Marks the slot's cells as covered; other slots over them are no longer free.
    void Cover(const LayoutSlot& s) {
        const glm::ivec2 size = Size(s);
        for (int x = s.at.x; x < s.at.x + size.x; ++x)
            for (int z = s.at.y; z < s.at.y + size.y; ++z) m_covered[Index(x, z)] = true;
        // Slots already used are skipped, so they keep their takesOnTop.
        for (size_t k = 0; k < m_slots.size(); ++k)
            if (m_state[k].free && Overlaps(m_slots[k])) m_state[k].free = false;
    }

    bool Overlaps(const LayoutSlot& s) const {
        const glm::ivec2 size = Size(s);
        for (int x = s.at.x; x < s.at.x + size.x; ++x)
            for (int z = s.at.y; z < s.at.y + size.y; ++z)
                if (m_covered[Index(x, z)]) return true;
        return false;
    }

    glm::ivec2 m_cells;
    std::span<const LayoutSlot> m_slots;
    std::vector<bool> m_covered;
    std::vector<SlotState> m_state;
};

}  // namespace

std::optional<FillProblem> FirstFillProblem(glm::ivec2 cells, std::span<const LayoutSlot> slots, std::span<const FillSet> sets) {
    PackedBox box(cells, slots);
    int freeFood = 0;
    for (size_t s = 0; s < sets.size(); ++s) {
        if (sets[s].footprint == PlacementType::none) {
            freeFood += sets[s].count;
            continue;
        }
        for (int n = 0; n < sets[s].count; ++n)
            if (!box.Place(sets[s])) return FillProblem{.kind = FillProblem::Kind::NoSlotLeft, .set = s, .item = n + 1};
    }
    // Checked after all the sets, so a missing slot is reported ahead of a short floor. With 8
    // cells outside the slots, 9 free-laid items fail.
    const int freeCells = box.CellsWithoutSlots();
    if (freeFood > freeCells) return FillProblem{.kind = FillProblem::Kind::NotEnoughFloor, .freeFood = freeFood, .freeCells = freeCells};
    return std::nullopt;
}

std::vector<PackedItem> PackTidily(glm::ivec2 cells, std::span<const LayoutSlot> slots, std::span<const FillSet> sets) {
    PackedBox box(cells, slots);
    const std::vector<glm::ivec2> floor = box.FreeCells();
    size_t nextCell = 0;
    std::vector<PackedItem> out;
    for (size_t s = 0; s < sets.size(); ++s) {
        for (int n = 0; n < sets[s].count; ++n) {
            PackedItem item{.set = s};
            if (sets[s].footprint == PlacementType::none) {
                // Leaves only this set; later ones are still tried. nextCell runs on across sets,
                // so no two free-laid items share a cell.
                if (nextCell >= floor.size()) break;
                item.cell = floor[nextCell++];
            } else if (!box.Place(sets[s], &item)) {
                break;
            }
            out.push_back(item);
        }
    }
    return out;
}
