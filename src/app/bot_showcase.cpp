// The bot at the day-end showcase: as a player, it waits until the view is at rest, a box is shown
// waiting and none is flying, then taps the first free desk it can see (a part of it that nothing
// in front hides), and so on until every box is on show.
#include "app/autoplay_bot.h"

#include <array>

#include "box/lunch_box.h"
#include "flow/events/tags_and_layers.h"
#include "flow/game_manager.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/ui/event_system.h"
#include "platform/virtual_camera.h"
#include "showcase/lunch_box_place_point.h"

namespace {

constexpr int kWaitAfterTapFrames = 30;

// Where on a desk's volume a finger may go: the middle, then its back, front and sides.
constexpr std::array<glm::vec2, 7> kSpots{{{0, 0}, {0, 0.6f}, {0, 0.9f}, {0, -0.5f}, {-0.5f, 0.6f}, {0.5f, 0.6f}, {0, 0.3f}}};

// Whether the first thing under `at` is `volume`: the desk is not hidden there.
bool SeenAt(const Collider& volume, glm::vec2 at) {
    const Camera* camera = Camera::main();
    uint32_t mask = Physics::kAllLayers;
    if (const int ignore = Layers::NameToLayer(TagsAndLayers::IgnoreRaycast_layer); ignore >= 0) mask &= ~(1u << ignore);
    RaycastHit hit;
    return camera && Physics::Raycast(camera->ScreenPointToRay(at), hit, 1e6f, mask) && hit.collider == &volume;
}

}  // namespace

bool AutoplayBot::PlayShowcase(InputState& next) {
    if (!GameManager::HasInstance() || GameManager::Instance()->State != GameState::ShowCaseLunchBoxes) {
        m_showcaseStarted = -1.0;
        return false;
    }
    Engine& engine = Engine::Get();
    if (m_showcaseStarted < 0.0) m_showcaseStarted = engine.time();
    if (m_held) {
        Release(next);
        return true;
    }
    // A player waits for the view to come to rest before picking a desk.
    for (const CameraBrain* brain : engine.FindObjectsOfType<CameraBrain>())
        if (brain->IsBlending()) return true;
    // What a player sees: a box waiting on the teacher's desk, and none on its way.
    bool waiting = false;
    for (const LunchBox* box : engine.FindObjectsOfType<LunchBox>()) {
        if (box->PlaceState == LunchBoxShowCaseState::AddedPlacePoint) return true;
        waiting |= box->PlaceState == LunchBoxShowCaseState::NoPlacePoint;
    }
    if (!waiting) return true;
    for (const LunchBoxPlacePoint* point : engine.FindObjectsOfType<LunchBoxPlacePoint>()) {
        if (point->State != LunchBoxPlacePointState::untriggered) continue;
        const auto* volume = point->gameObject().GetComponent<BoxCollider>();
        if (!volume) continue;
        for (const glm::vec2 spot : kSpots) {
            const glm::vec3 local = volume->center + glm::vec3(spot.x, 0.45f, spot.y) * volume->size * 0.5f;
            glm::vec2 at;
            if (!ToScreen(point->transform().TransformPoint(local), at) || EventSystem::IsPointerOverWidget(at) || !SeenAt(*volume, at))
                continue;
            TapScreen(at, next);
            Wait(kWaitAfterTapFrames);
            return true;
        }
    }
    if (engine.time() - m_showcaseStarted > m_options.giveUpAfterSeconds) {
        m_gaveUp = true;
        m_reason =
            "found no free desk to tap in the showcase after " + std::to_string(static_cast<int>(m_options.giveUpAfterSeconds)) + " s";
        Log::Error("Autoplay " + m_reason);
    }
    return true;
}
