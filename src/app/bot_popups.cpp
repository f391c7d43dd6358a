// The autoplay bot and the reward popups: it presses Continue and Claim as a player would, only
// once the button shows and can be pressed, and by tapping it on the screen.
#include "app/autoplay_bot.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "publisher/offline_publisher_kit.h"
#include "rewards/unlockable_poper.h"

namespace {
// A moment to look at the popup before pressing, as a person would.
constexpr int kLookFrames = 20;
}  // namespace

bool AutoplayBot::PressPopupButton(InputState& next) {
    const UnlockablePoper* poper = Engine::Get().FindObjectOfType<UnlockablePoper>();
    if (!poper) return false;
    // An advertisement on top hides the popup: wait for it to go.
    if (OfflinePublisherKit::IsInterstitialShowing()) {
        m_popupLook = 0;
        if (m_held) Release(next);
        return poper->backgroundScreen_Gobj && poper->backgroundScreen_Gobj->activeInHierarchy();
    }
    for (const Ref<Button>& ref : {poper->continue_Button, poper->claim_Button}) {
        Button* button = ref.Get();
        if (!button || !button->IsInteractable()) continue;
        const auto* rect = button->gameObject().GetComponent<RectTransform>();
        if (!rect) continue;
        if (m_held) {
            Release(next);
            return true;
        }
        if (m_popupLook < kLookFrames) {
            ++m_popupLook;
            return true;
        }
        m_popupLook = 0;
        TapScreen(rect->screenRect().center(), next);
        Wait(10);
        return true;
    }
    // While a popup is up the table is covered: nothing else to do there.
    m_popupLook = 0;
    return poper->backgroundScreen_Gobj && poper->backgroundScreen_Gobj->activeInHierarchy();
}
