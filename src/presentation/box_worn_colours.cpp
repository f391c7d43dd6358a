/*
 * Paints the box's three groups of parts once, on the first frame, and only if the store yields a
 * worn box.
 */
#include "presentation/box_worn_colours.h"

#include "flow/reward_collection.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/render/mesh_renderer.h"

void BoxWornColours::VisitFields(FieldVisitor& v) {
    v.Field("body", body);
    v.Field("lid", lid);
    v.Field("inside", inside);
}

void BoxWornColours::OnFirstFrame() {
    const std::optional<reward_collection::BoxColours> worn = reward_collection::WornBox(Engine::Get().store());
    if (!worn) return;
    // Red, green and blue come from the worn colour and alpha from the renderer's own, so a
    // see-through part stays so.
    const auto paint = [](const std::vector<Ref<MeshRenderer>>& parts, const glm::vec3& colour) {
        for (const Ref<MeshRenderer>& r : parts)
            if (r) r->SetPropertyBlockColor("_Color", glm::vec4(colour, r->color.a));
    };
    paint(body, worn->colour);
    paint(lid, worn->lid);
    paint(inside, worn->inside);
    m_worn = true;
}
