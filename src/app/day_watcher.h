/*
 * Listens to three game events and turns them into counters, start times and progress lines. The
 * handlers are static functions that get the watcher back through a void pointer, so the object
 * must stay at its address while subscribed. A day load starts the day's clock and box count, a
 * box waiting for input starts the box's clock and item count, and the completion handlers report
 * against those starts.
 */
#pragma once
// Watches the game from outside it, for the runners: which day is loaded, how many are finished,
// and (for autoplay) one progress line per box and per day.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "box/food_item.h"
#include "box/lunch_box.h"
#include "flow/counters.h"
#include "flow/events/all_events.h"
#include "flow/level_manager.h"
#include "platform/engine.h"
#include "platform/key_value_store.h"
#include "special/inside_box_placement_colliders.h"

// Watches the game from outside, for the run's progress lines, summary and stop condition.
struct DayWatcher {
    int daysLoaded = 0;
    // Goes up when the following day loads, not at DayCompleted: after three loads daysLoaded is 3
    // and this is 2.
    int daysFinished = 0;
    // The -1 here and in firstLoadedFrame lasts until the first NewDayLoaded, so a reader can tell
    // that no day has loaded yet.
    double firstLoadedAt = -1.0;
    int64_t firstLoadedFrame = -1;
    GameState last = GameState::None;
    double dayStarted = 0.0, boxStarted = 0.0;
    int boxesDone = 0, itemsInBox = 0, dayNumber = 1, firstDay = 1;
    std::string firstScene;
    bool printProgress = false;

    static void OnState(void* self, GameState s) {
        auto* w = static_cast<DayWatcher*>(self);
        w->last = s;
        Engine& e = Engine::Get();
        // The post-increment tests the old count, so only the first load records the first*
        // fields; each later one counts the day before it as finished.
        if (s == GameState::NewDayLoaded) {
            if (w->daysLoaded++ == 0) {
                w->firstLoadedAt = e.time();
                w->firstLoadedFrame = e.frameCount();
                w->firstDay = e.store().GetInt("DayNumber", 1);
                w->firstScene = e.scenes().activeScene() ? e.scenes().activeScene()->name() : "?";
            } else {
                ++w->daysFinished;
            }
            w->dayStarted = e.time();
            w->boxesDone = 0;
            w->dayNumber = e.store().GetInt("DayNumber", 1);
        } else if (s == GameState::DayCompleted && w->printProgress) {
            std::printf("Day %d finished: %d boxes packed in %.1f s of game time, %d coins earned\n", w->dayNumber, w->boxesDone,
                        e.time() - w->dayStarted, CoinManager::Instance()->CurrentCoins);
            // Piped output is usually block-buffered; flushing lets a reader see the line at once.
            std::fflush(stdout);
        }
    }
    // The items that landed in the special box being finished.
    static int SpecialItemsPlaced() {
        LevelManager* lm = Engine::Get().FindObjectOfType<LevelManager>();
        const MiniLevel* level = lm ? lm->CurrentMiniLevel() : nullptr;
        // Without a level manager, a current level or a lunch box there is nothing to count, so
        // the answer is 0.
        if (!level || !level->LunchBox) return 0;
        int placed = 0;
        for (const auto* driver : level->LunchBox->gameObject().GetComponentsInChildren<InsideBoxPlacementColliders>(true))
            placed += static_cast<int>(driver->placedItems.size());
        return placed;
    }
    static void OnMiniLevel(void* self, MiniLevelState s, MiniLevelType type) {
        auto* w = static_cast<DayWatcher*>(self);
        Engine& e = Engine::Get();
        if (s == MiniLevelState::WaitingForInput) {
            w->boxStarted = e.time();
            w->itemsInBox = 0;
        } else if (s == MiniLevelState::Completed) {
            ++w->boxesDone;
            // For a special box the count of spawned items is replaced, not added to, by what its
            // colliders hold.
            if (type == MiniLevelType::SpecialLevel) w->itemsInBox = SpecialItemsPlaced();
            if (w->printProgress) {
                std::printf("Day %d, box %d packed: %d items in %.1f s\n", w->dayNumber, w->boxesDone, w->itemsInBox,
                            e.time() - w->boxStarted);
                std::fflush(stdout);
            }
        }
    }
    static void OnSpawned(void* self, FoodItem*) { ++static_cast<DayWatcher*>(self)->itemsInBox; }

    // Listens until Unsubscribe, or until the watcher goes.
    void Subscribe() {
        m_listening.push_back(GameManagerEvents::s_OnStateChanged_event.Listen<&OnState>(this));
        m_listening.push_back(MiniLevelEvents::s_OnStateChanged_event.Listen<&OnMiniLevel>(this));
        m_listening.push_back(FoodPlacerEvents::s_FoodItemSpawned_event.Listen<&OnSpawned>(this));
    }
    void Unsubscribe() { m_listening.clear(); }

private:
    // Holds the subscriptions that keep the handlers attached; clearing or destroying the vector
    // ends them.
    std::vector<Subscription> m_listening;
};
