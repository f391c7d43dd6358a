#pragma once
// The headless world the component tests play in: an engine with a physics world, the shipped
// project's layer and tag names, and frames of the game's own headless frame time.
//
// Derive from it (`class BoxWorld : public ::testing::Test, public HeadlessWorld`), or hold one as
// a member declared after the data its objects point to, so that the world goes first:
//   FoodItemData apple;
//   HeadlessWorld world;
//   Engine& engine = world.engine;
#include <gtest/gtest.h>

#include "content/project_settings.h"
#include "platform/engine.h"
#include "platform/physics.h"

class HeadlessWorld {
public:
    static constexpr double kFrame = kHeadlessFrameTime;

    HeadlessWorld() {
        // Scene files and layer masks name the shipped layers; they are the same for every test.
        static const bool applied = [] {
            ProjectSettings settings;
            AssetErrors errors;
            const bool ok = LoadProjectSettings(TIFFIN_SOURCE_ASSETS, settings, errors);
            if (ok) ApplyProjectNames(settings);
            else ADD_FAILURE() << errors.Joined();
            return ok;
        }();
        (void)applied;
    }

    void Frames(int n) { engine.RunFrames(n, kFrame); }
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    Engine engine;
    PhysicsScene physics;
};
