// What the page test checks the picture against: where the current lunch box's parts and the food
// placed in it appear on the screen, and in which colour they are drawn. The page calls
// tiffin_probe() (with the loop paused, so that it matches the frame on the canvas) and compares
// the screenshot's pixels there, the way the offscreen test compares its own picture. "slots" and
// "slotsUsed" count the current box's slots and those that food was placed on.
#include <string>

#include <emscripten.h>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "box/food_item.h"
#include "box/lunch_box.h"
#include "box/placement.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render/mesh_renderer.h"
#include "platform/screen.h"

namespace {

// Lightness apart: a shaded surface keeps its hue.
glm::vec3 Chroma(glm::vec3 c) { return c / std::max(c.r + c.g + c.b, 1e-3f); }
bool Saturated(glm::vec3 c) { return glm::distance(Chroma(c), glm::vec3(1.0f / 3.0f)) > 0.08f; }

// Screen points in pixels from the top left, with the colour wanted there; parts off screen or
// without a clear colour are left out.
nlohmann::json Points(const Camera& camera, const std::vector<MeshRenderer*>& parts, bool topCentre) {
    nlohmann::json out = nlohmann::json::array();
    for (MeshRenderer* r : parts) {
        const glm::vec3 want(r->EffectiveColor());
        if (!r->isActiveAndEnabled() || !Saturated(want)) continue;
        const Bounds b = r->bounds();
        const glm::vec3 at = topCentre ? glm::vec3(b.center().x, b.max.y - 0.02f * b.size().y, b.center().z)
                                       : glm::vec3(b.center().x, b.max.y, b.min.z + 0.1f * b.size().z);
        const glm::vec3 s = camera.WorldToScreenPoint(at);
        if (s.z <= 0.0f || s.x < 0 || s.y < 0 || s.x >= Screen::width() || s.y >= Screen::height()) continue;
        out.push_back({{"x", s.x}, {"y", Screen::height() - 1 - s.y}, {"rgb", {want.r, want.g, want.b}}});
    }
    return out;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* tiffin_probe() {
    static std::string text;
    nlohmann::json j{{"screen", {Screen::width(), Screen::height()}},
                     {"box", nlohmann::json::array()},
                     {"food", nlohmann::json::array()},
                     {"slots", 0},
                     {"slotsUsed", 0}};
    const Engine* engine = Engine::TryGet();
    const Camera* camera = Camera::main();
    if (engine && camera) {
        std::vector<MeshRenderer*> food;
        for (FoodItem* item : engine->FindObjectsOfType<FoodItem>())
            if (item->State == FoodItemState::Placed)
                for (MeshRenderer* r : item->gameObject().GetComponentsInChildren<MeshRenderer>()) food.push_back(r);
        if (LunchBox* box = engine->FindObjectOfType<LunchBox>()) {
            std::vector<MeshRenderer*> parts;
            for (MeshRenderer* r : box->gameObject().GetComponentsInChildren<MeshRenderer>())
                if (!r->gameObject().GetComponentInParent<FoodItem>()) parts.push_back(r);
            j["box"] = Points(*camera, parts, false);
            int slots = 0, used = 0;
            for (const Placement* p : box->gameObject().GetComponentsInChildren<Placement>(true)) {
                ++slots;
                if (p->State == PlacementState::Used) ++used;
            }
            j["slots"] = slots;
            j["slotsUsed"] = used;
        }
        j["food"] = Points(*camera, food, true);
    }
    text = j.dump();
    return text.c_str();
}
