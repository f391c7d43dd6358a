#pragma once
// What the player earns during one day: score, coins and gems, each reset to 0 whenever a scene
// load completes. Only the coins are ever saved (added to the total when the day is left).
//
// The score is the points of the food lying in the boxes plus the praise earned: undo and reload
// take back the points of the food they remove (never below 0), praise stays earned. A set earns
// its praise points once: packing it again after an undo or a reload shows the word, no points.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "flow/events/all_events.h"
#include "flow/generic_singleton.h"

// a + b, held at the ends of the int range instead of wrapping: a counter kept for years (or a
// hand-edited save) must not turn negative.
inline int SaturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

class ScoreManager : public GenericSingleton<ScoreManager>, public ScoreManagerEvents {
    TIFFIN_COMPONENT(ScoreManager)
    static constexpr int GainSmall_Score = 2;
    static constexpr int GainBig_Score = 15;

    int CurrentScore = 0;
    int m_CurrentScore = 0;
    void UpdateScore(int amount);
    // The box in play starts again through a reload of its scene: the next reset keeps what a
    // reload of the box would leave (the points of the food in other boxes and every praise
    // earned, the sets praised staying praised) instead of starting the day's score at 0.
    void KeepThroughReload();

protected:
    void OnActivate() override;

private:
    void ResetScore();
    // Points for food that lands in the box and for every praise word.
    void OnFoodItemAdded(FoodItem* item);
    void OnFoodItemRemoved(FoodItem* item);
    void OnReload();
    void OnBoxCompleted();
    void OnSetEmptied(FoodItemSet* set);
    void OnPerfection(std::string praise);

    // An identity only, never followed: the day's sets live as long as its scene, which a reset ends.
    const FoodItemSet* m_lastEmptiedSet = nullptr;
    std::vector<std::string> m_praisedSets;  // by object path, which a reload of the scene keeps
    int m_boxFoodPoints = 0;  // points of the food in the box being packed; what a reload takes back
    struct Kept {
        int score = 0;
        std::vector<std::string> praisedSets;
    };
    std::optional<Kept> m_kept;
};

class CoinManager : public GenericSingleton<CoinManager> {
    TIFFIN_COMPONENT(CoinManager)
    int CurrentCoins = 0;
    int m_CurrentCoins = 0;
    void UpdateCoins(int amount);

protected:
    void OnActivate() override;

private:
    void ResetCoins();
};

class GemManager : public GenericSingleton<GemManager>, public GemManagerEvents {
    TIFFIN_COMPONENT(GemManager)
    int CurrentGems = 0;
    int m_CurrentGems = 0;
    void UpdateGems(int amount);

protected:
    void OnActivate() override;

private:
    void ResetGems();
};
