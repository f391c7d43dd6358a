#pragma once
// A regular lunch box wears the colours of the claimed box the player picked in the Collection:
// its walls and base, its lid and its floor take that box's colours when the box first shows.
// Without a pick (or when the pick is no claimed box) the layout's own colours stay.
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"

class FieldVisitor;
class MeshRenderer;

class BoxWornColours : public Component {
    TIFFIN_COMPONENT(BoxWornColours)

    std::vector<Ref<MeshRenderer>> body;  // walls, base and dividers
    std::vector<Ref<MeshRenderer>> lid;
    std::vector<Ref<MeshRenderer>> inside;  // the floor the food stands on

    // Whether the box wears a claimed box's colours (set on its first frame).
    bool Worn() const { return m_worn; }

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;

private:
    bool m_worn = false;
};
