/*
 * Turns game events into the day's score and keeps the coin and gem counts that other code adds
 * to. Each manager writes its sum to a pair of fields, which stay equal while changes go through
 * these methods. Subscriptions last from OnActivate to OnDeactivate, so a deactivated manager
 * misses resets as well as points.
 */
#include "flow/counters.h"

void ScoreManager::UpdateScore(int amount) {
    CurrentScore = SaturatingAdd(CurrentScore, amount);
    m_CurrentScore = CurrentScore;
    // Raised after both fields are written, so a listener reads the new score.
    s_ScoreUpdated_event.Raise();
}
// Raises no event, so score listeners are not told of the return to 0.
void ScoreManager::ResetScore() { CurrentScore = m_CurrentScore = 0; }
void ScoreManager::OnFoodItemAdded(FoodItem* item) {
    (void)item;
    UpdateScore(GainSmall_Score);
}

void ScoreManager::OnPerfection(std::string praise) {
    (void)praise;
    // With 2 per food, three foods and one praise word give 3 * 2 + 15 = 21.
    UpdateScore(GainBig_Score);
}

void ScoreManager::OnActivate() {
    LevelLoadSystemEvents::s_LoadLevelCompleted_Event.Subscribe<&ScoreManager::ResetScore>(this);
    LunchBoxEvents::s_FoodItemAdded_event.Subscribe<&ScoreManager::OnFoodItemAdded>(this);
    PerfectionCheckerEvents::s_Perfection_event.Subscribe<&ScoreManager::OnPerfection>(this);
}

void ScoreManager::OnDeactivate() {
    LevelLoadSystemEvents::s_LoadLevelCompleted_Event.Unsubscribe<&ScoreManager::ResetScore>(this);
    LunchBoxEvents::s_FoodItemAdded_event.Unsubscribe<&ScoreManager::OnFoodItemAdded>(this);
    PerfectionCheckerEvents::s_Perfection_event.Unsubscribe<&ScoreManager::OnPerfection>(this);
}

void CoinManager::UpdateCoins(int amount) {
    // A negative amount subtracts; at the int maximum, adding 5 leaves the count unchanged.
    CurrentCoins = SaturatingAdd(CurrentCoins, amount);
    m_CurrentCoins = CurrentCoins;
}
void CoinManager::ResetCoins() { CurrentCoins = m_CurrentCoins = 0; }
void CoinManager::OnActivate() { LevelLoadSystemEvents::s_LoadLevelCompleted_Event.Subscribe<&CoinManager::ResetCoins>(this); }
void CoinManager::OnDeactivate() { LevelLoadSystemEvents::s_LoadLevelCompleted_Event.Unsubscribe<&CoinManager::ResetCoins>(this); }

void GemManager::UpdateGems(int amount) {
    CurrentGems = SaturatingAdd(CurrentGems, amount);
    m_CurrentGems = CurrentGems;
    s_GemsUpdated_event.Raise();
}
void GemManager::ResetGems() { CurrentGems = m_CurrentGems = 0; }
void GemManager::OnActivate() { LevelLoadSystemEvents::s_LoadLevelCompleted_Event.Subscribe<&GemManager::ResetGems>(this); }
void GemManager::OnDeactivate() { LevelLoadSystemEvents::s_LoadLevelCompleted_Event.Unsubscribe<&GemManager::ResetGems>(this); }
