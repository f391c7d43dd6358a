/*
 * Keeps the score, coins and gems of a day by listening to game events. Food landing in the box
 * adds to both the score and a subtotal for the box in play; undo lowers both, reload takes the
 * subtotal off the score, and finishing the box clears the subtotal so that those points can no
 * longer be taken back. Praise goes to the score alone. KeepThroughReload has to run before the
 * load completes, because ResetScore consumes what it stored.
 */
#include "flow/counters.h"

#include <algorithm>

#include "box/food_item_set.h"
#include "platform/game_object.h"

void ScoreManager::UpdateScore(int amount) {
    CurrentScore = std::max(0, SaturatingAdd(CurrentScore, amount));
    m_CurrentScore = CurrentScore;
    s_ScoreUpdated_event.Raise();
}
void ScoreManager::ResetScore() {
    CurrentScore = m_CurrentScore = 0;
    m_boxFoodPoints = 0;
    m_lastEmptiedSet = nullptr;
    m_praisedSets.clear();
    // Used up here: the next completed load without a new KeepThroughReload starts from 0 again.
    if (m_kept) {
        CurrentScore = m_CurrentScore = m_kept->score;
        m_praisedSets = std::move(m_kept->praisedSets);
        m_kept.reset();
        s_ScoreUpdated_event.Raise();
    }
}

// With a score of 31 and three items in the box (6 points), 25 is kept.
void ScoreManager::KeepThroughReload() { m_kept = Kept{std::max(0, CurrentScore - m_boxFoodPoints), m_praisedSets}; }

void ScoreManager::OnFoodItemAdded(FoodItem* item) {
    (void)item;
    m_boxFoodPoints = SaturatingAdd(m_boxFoodPoints, GainSmall_Score);
    UpdateScore(GainSmall_Score);
}

void ScoreManager::OnFoodItemRemoved(FoodItem* item) {
    (void)item;
    m_boxFoodPoints = std::max(0, m_boxFoodPoints - GainSmall_Score);
    UpdateScore(-GainSmall_Score);
}

// Reload empties the box in play without a removal event per item.
void ScoreManager::OnReload() {
    const int taken = m_boxFoodPoints;
    m_boxFoodPoints = 0;
    if (taken > 0) UpdateScore(-taken);
}

// A finished box keeps its food, and its points, for good.
void ScoreManager::OnBoxCompleted() { m_boxFoodPoints = 0; }

// The praise that follows is for this set (it comes a moment after the set's last item).
void ScoreManager::OnSetEmptied(FoodItemSet* set) { m_lastEmptiedSet = set; }

void ScoreManager::OnPerfection(std::string praise) {
    (void)praise;
    // With no set emptied since the last reset there is no path to check, so the praise scores
    // each time. A path already listed returns before the 15 points and the score event.
    if (m_lastEmptiedSet) {
        std::string path = m_lastEmptiedSet->gameObject().Path();
        if (std::find(m_praisedSets.begin(), m_praisedSets.end(), path) != m_praisedSets.end()) return;
        m_praisedSets.push_back(std::move(path));
    }
    UpdateScore(GainBig_Score);
}

void ScoreManager::OnActivate() {
    Listen<&ScoreManager::ResetScore>(LevelLoadSystemEvents::s_LoadLevelCompleted_Event);
    Listen<&ScoreManager::OnFoodItemAdded>(LunchBoxEvents::s_FoodItemAdded_event);
    Listen<&ScoreManager::OnFoodItemRemoved>(LunchBoxEvents::s_FoodItemRemoved_event);
    Listen<&ScoreManager::OnBoxCompleted>(LunchBoxEvents::s_OnLunchBoxCompleted_event);
    Listen<&ScoreManager::OnReload>(FoodPlacerEvents::s_ReloadButtonClicked_event);
    Listen<&ScoreManager::OnSetEmptied>(FoodItemSetEvents::s_FoodItemSet_NumOfFoods_Empty_event);
    Listen<&ScoreManager::OnPerfection>(PerfectionCheckerEvents::s_Perfection_event);
}

void CoinManager::UpdateCoins(int amount) {
    // Raises no event, unlike the score and the gems, so a display has to read CurrentCoins
    // itself.
    CurrentCoins = SaturatingAdd(CurrentCoins, amount);
    m_CurrentCoins = CurrentCoins;
}
void CoinManager::ResetCoins() { CurrentCoins = m_CurrentCoins = 0; }
void CoinManager::OnActivate() { Listen<&CoinManager::ResetCoins>(LevelLoadSystemEvents::s_LoadLevelCompleted_Event); }

void GemManager::UpdateGems(int amount) {
    CurrentGems = SaturatingAdd(CurrentGems, amount);
    m_CurrentGems = CurrentGems;
    s_GemsUpdated_event.Raise();
}
void GemManager::ResetGems() { CurrentGems = m_CurrentGems = 0; }
void GemManager::OnActivate() { Listen<&GemManager::ResetGems>(LevelLoadSystemEvents::s_LoadLevelCompleted_Event); }
