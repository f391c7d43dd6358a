#pragma once
// The autoplay bot plays as a person would: it looks at the scene only through the camera (where
// the sets, the lid, the slots and the box floor are on screen) and at the widgets shown, and
// acts only through the pointer: tap a set, tap the lid, hold over free slots of the right
// footprint moving from slot to slot, drag trails of free-laid food, press the win screen's Next.
//
// It is an input source: each frame it decides from what the last frame showed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/autoplay_watchdog.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/ref.h"

class LunchBox;
class FoodItemSet;
class Placement;

class AutoplayBot final : public InputSource {
public:
    struct Options {
        double giveUpAfterSeconds = 240.0;  // per box, in game time
        double giveUpIdleAfterSeconds = 120.0;  // with no box to play and no button to press
    };
    explicit AutoplayBot(Options options);

    void Poll(int64_t frame, const InputState& previous, InputState& next) override;

    // Set when the bot could not finish a box in time; it then stops acting.
    bool gaveUp() const { return m_gaveUp; }
    const std::string& gaveUpReason() const { return m_reason; }

private:
    enum class Phase { Idle, Pressing, Holding, Releasing };

    void Decide(InputState& next);
    // The reward popups' Continue and Claim, once shown (bot_popups.cpp).
    bool PressPopupButton(InputState& next);
    bool TapScreen(glm::vec2 screen, InputState& next);
    bool PlayBox(LunchBox& box, InputState& next);
    // The day-end showcase: taps free place points while boxes wait (bot_showcase.cpp). True
    // while the showcase is on.
    bool PlayShowcase(InputState& next);
    bool SelectSet(FoodItemSet& set, InputState& next);
    bool PlaceSlotFood(LunchBox& box, FoodItemSet& set, InputState& next);
    bool LayFreeFood(LunchBox& box, FoodItemSet& set, InputState& next);
    bool ScrollShelfTowards(const glm::vec3& world, InputState& next);
    void Press(glm::vec2 at, InputState& next);
    void MoveTo(glm::vec2 at, InputState& next);
    void Release(InputState& next);
    void Wait(int frames) { m_waitFrames = frames; }
    static bool ToScreen(const glm::vec3& world, glm::vec2& screen);
    // Special boxes (bot_special.cpp): press on an item beside the box, carry it over an outline
    // of the layer shown, hold until it flies in, release.
    // A box's kind is fixed when it is built; the answer is kept per box, since looking through
    // a box's whole tree each frame was most of the bot's cost.
    bool IsSpecialBox(const LunchBox& box);
    bool PlaySpecialBox(LunchBox& box, InputState& next);

    void GiveUp(std::string reason);

    Options m_options;
    IdleWatchdog m_idle;
    bool m_held = false;
    glm::vec2 m_pointer{0.0f};
    int m_waitFrames = 0;
    bool m_gaveUp = false;
    std::string m_reason;

    // The box being played and how long it has taken.
    const LunchBox* m_box = nullptr;
    double m_boxStarted = 0.0;

    // A stroke over the slots: the points still to visit, and progress at the current one.
    std::vector<glm::vec3> m_stroke;
    size_t m_strokeAt = 0;
    int m_dwell = 0;
    int m_itemsBefore = 0;
    // A trail of free-laid food: world points to drag through.
    std::vector<glm::vec3> m_trail;
    size_t m_trailAt = 0;
    std::vector<glm::vec3> m_usedFloor;
    int m_releaseHold = 0;
    int m_scrollSteps = 0;
    int m_settleFrames = 0;
    int m_calmFrames = 0;
    int m_popupLook = 0;
    double m_showcaseStarted = -1.0;  // game time the showcase began; -1 outside it
    // The special item being carried and the outline it is meant for.
    Ref<GameObject> m_specialItem;
    Ref<GameObject> m_specialTarget;
    int m_carryFrames = 0;
    Ref<const LunchBox> m_kindOf;  // the box whose kind m_kindSpecial holds
    bool m_kindSpecial = false;
};
