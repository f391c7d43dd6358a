#pragma once
// The headless engine and world the component tests play in, playing frames and seconds of game
// time as every test does (support/game_time.h).
//
// Hold one as a member declared after the data its objects point to (the publisher kit, food
// data), so that the world goes first, and play through it:
//   FoodItemData apple;
//   HeadlessWorld world;
//   Engine& engine = world.engine;
//   ...
//   world.Seconds(0.5);
// or derive from it when the fixture holds nothing its objects use
// (`class BoxWorld : public ::testing::Test, public HeadlessWorld`).
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/sqlite/sqlite_store.h"
#include "support/game_time.h"
#include "support/shipped_names.h"
#include "support/temp_dir.h"

// An engine with the shipped project's layer and tag names, and no physics.
class HeadlessEngine {
public:
    static constexpr double kFrame = kTestFrame;

    HeadlessEngine() { UseShippedProjectNames(); }

    void Frames(int n) { PlayFrames(engine, n); }
    void Seconds(double s) { PlaySeconds(engine, s); }

    // Keeps the game's integer keys in a real save file, in a folder of the world's own that
    // outlives the engine.
    void OpenSave() { engine.SetStore(std::make_unique<SqliteStore>(saveDir.path())); }

    TempDir saveDir;
    Engine engine;
};

// The same with a physics world stepping in it: bodies fall, triggers fire, rays hit.
class HeadlessWorld : public HeadlessEngine {
public:
    PhysicsScene physics;
};
