/*
 * Start boots the app with its trace going to a string, Frames and Seconds advance it, and the
 * line helpers parse that string afresh on each call. The app is null before Start and after Stop,
 * so engine(), Frames and Seconds are valid only in between. The save folder belongs to the
 * fixture, so a test may Stop and Start again on the same save.
 */
#pragma once
// The whole game, headless, on the real assets and a real save file in a temporary directory,
// with the trace captured in memory.
#include <gtest/gtest.h>

#include "platform/engine.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "platform/trace.h"
#include "support/game_time.h"
#include "support/json_lines.h"
#include "support/temp_dir.h"

class GameFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = kTestFrame;

    void TearDown() override { Stop(); }

    void Start(AdsMode ads = AdsMode::Instant, const std::string& assetsDir = TIFFIN_SOURCE_ASSETS) {
        RunOptions o;
        o.headless = true;
        o.dataDir = data.str();
        o.assetsDir = assetsDir;
        o.ads = ads;
        trace.clear();
        // Set before the app is made, so that boot lines are captured too.
        Trace::CaptureToString(&trace);
        app = std::make_unique<GameApp>(o);
        app->Boot();
    }
    void Stop() {
        // The app goes first, so lines traced during its shutdown still reach the string.
        app.reset();
        Trace::CaptureToString(nullptr);
    }
    Engine& engine() { return app->engine(); }
    void Frames(int n) { PlayFrames(engine(), n); }
    void Seconds(double s) { PlaySeconds(engine(), s); }

    std::vector<nlohmann::json> TraceLines() const { return JsonLines(trace); }
    // The first trace line after `from` (an index) matching kind and name/key/what; -1 if none.
    int FindLine(const std::string& kind, const std::string& name, const nlohmann::json& args = nullptr, int from = 0) const {
        const auto lines = TraceLines();
        for (int i = from; i < static_cast<int>(lines.size()); ++i) {
            const auto& l = lines[i];
            if (l["kind"] != kind) continue;
            const char* field = kind == "event" ? "name" : kind == "store" ? "key" : kind == "scene" ? "what" : "text";
            if (l[field] != name) continue;
            // Args narrow events only; for other kinds they are ignored, and null matches any
            // args.
            if (!args.is_null() && kind == "event" && l["args"] != args) continue;
            return i;
        }
        return -1;
    }
    // A -1 from FindLine turns into a huge index, so at() throws.
    nlohmann::json Line(int index) const { return TraceLines().at(index); }

    TempDir data;
    std::string trace;
    std::unique_ptr<GameApp> app;
};
