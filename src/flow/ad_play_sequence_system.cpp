/*
 * Two coroutines hand control to the publisher and get it back through one shared value,
 * GameManager's InterAdState: m_continuation writes InterAdDone and m_adDone polls for it.
 * OnCreate must run first, since it builds both functions. The overloads differ only in a wait
 * before the request.
 */
#include "flow/ad_play_sequence_system.h"

#include "flow/game_manager.h"
#include "publisher/pelra_manager.h"

void AdPlaySequenceSystem::OnCreate() {
    GenericSingleton::OnCreate();
    m_continuation = [] { GameManager::Instance()->ChangeInterAdState(InterAdState::InterAdDone); };
    m_adDone = [] { return GameManager::Instance()->InterAdState == InterAdState::InterAdDone; };
}

void AdPlaySequenceSystem::RequestInterstitial(const std::string& location) {
    if (PelraManager* pelra = PelraManager::Instance.Get()) {
        pelra->ShowInterstitialAd(location, m_continuation);
    } else {
        m_continuation();  // no publisher services in this run: nothing can be shown
    }
}

Routine AdPlaySequenceSystem::AdSequenceInter_ActionCompleted(std::string location, std::function<void()> completed) {
    // Set before the request: with no publisher the continuation runs inside it, and a later
    // InterAdStarted would overwrite InterAdDone and leave the wait below hanging.
    GameManager::Instance()->ChangeInterAdState(InterAdState::InterAdStarted);
    RequestInterstitial(location);
    co_await WaitUntil(m_adDone);
    GameManager::Instance()->ChangeInterAdState(InterAdState::none);
    co_await Wait(kPauseAfterAd);
    if (completed) completed();
}

Routine AdPlaySequenceSystem::AdSequenceInter_ActionCompleted(float delay, std::string location, std::function<void()> completed) {
    // Marked before the delay, so the phase already reads InterAdStarted during it.
    GameManager::Instance()->ChangeInterAdState(InterAdState::InterAdStarted);
    co_await Wait(delay);
    RequestInterstitial(location);
    co_await WaitUntil(m_adDone);
    GameManager::Instance()->ChangeInterAdState(InterAdState::none);
    co_await Wait(kPauseAfterAd);
    if (completed) completed();
}
