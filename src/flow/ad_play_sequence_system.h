#pragma once
// Runs a game action only after an interstitial has been offered at a named location: marks the
// phase in GameManager.InterAdState, asks for the advertisement, waits for its continuation,
// pauses briefly and runs the action. Callers start the routine on this persistent component so
// that it outlives them.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "flow/generic_singleton.h"
#include "platform/fields.h"

class AdPlaySequenceSystem : public GenericSingleton<AdPlaySequenceSystem> {
    TIFFIN_COMPONENT(AdPlaySequenceSystem)

    // Whether the game requests interstitials at all (scene data; never changed in play).
    bool ShowAds = true;

    static constexpr float kPauseAfterAd = 0.15f;

    // Every location the game asks at: the natural breaks of a day, and the moments while a box is
    // being packed, when a player would not accept one.
    static constexpr std::array<std::string_view, 4> kBreakLocations{"boxFinished", "nextBoxTransition", "unlockedItem", "boxClaimed"};
    static constexpr std::array<std::string_view, 5> kPackingLocations{"openBox", "undo", "reload", "twoSlotsCompleted",
                                                                       "threeItemsFinished"};

    Routine AdSequenceInter_ActionCompleted(std::string location, std::function<void()> completed);
    Routine AdSequenceInter_ActionCompleted(float delay, std::string location, std::function<void()> completed);

    void VisitFields(FieldVisitor& v) override { v.Field("ShowAds", ShowAds); }

protected:
    void OnCreate() override;

private:
    void RequestInterstitial(const std::string& location);

    // Made once and reused by every sequence.
    std::function<void()> m_continuation;
    std::function<bool()> m_adDone;
};
