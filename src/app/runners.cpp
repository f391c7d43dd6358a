/*
 * Runs the game without a window, and carries the commands that show, reset or validate what is on
 * disk. A headless run first takes over a replay's options if one is asked for and opens the
 * trace, then either plays the tape or steps the engine at a fixed frame time until a stop
 * condition holds. Each command's main work goes through one guard that turns exceptions into exit
 * codes. The trace is closed after that, because a failed write can still change the code.
 * Progress is printed as one line of JSON, from a live store or from entries read off the disk.
 */
#include <algorithm>
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/asset_stamp.h"
#include "app/autoplay_bot.h"
#include "app/day_watcher.h"
#include "app/game_app.h"
#include "app/session_tape.h"
#include "app/stop_signals.h"
#include "content/asset_errors.h"
#include "content/day_rewards.h"
#include "flow/counters.h"
#include "flow/events/all_events.h"
#include "flow/reward_collection.h"
#include "flow/simple_save_system.h"
#include "platform/application.h"
#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/trace.h"

namespace {

// These keys lead the printed progress, in this order; other saved keys follow in the order the
// store lists them.
constexpr const char* kProgressKeys[] = {"GlobalLevelNumber", "DayNumber", "SceneIndex", "Coins", "MiniLevelNumber"};

// Saved entries read as a store, for the readers of its keys; it is never written.
class SavedEntries final : public KeyValueStore {
public:
    explicit SavedEntries(std::vector<std::pair<std::string, int>> entries) : m_entries(std::move(entries)) {}
    int GetInt(std::string_view key, int defaultValue) const override {
        for (const auto& [k, v] : m_entries)
            if (k == key) return v;
        return defaultValue;
    }
    bool HasKey(std::string_view key) const override {
        return std::any_of(m_entries.begin(), m_entries.end(), [key](const auto& e) { return e.first == key; });
    }
    // Writes are dropped without a word, and FlushIfDirty answers false because nothing here can
    // become dirty.
    void SetInt(std::string_view, int) override {}
    void DeleteAll() override {}
    void Flush() override {}
    bool FlushIfDirty() override { return false; }
    std::vector<std::pair<std::string, int>> Entries() const override { return m_entries; }

private:
    std::vector<std::pair<std::string, int>> m_entries;
};

// "CollectionCount" and "Collection1".. are shown as one "Collection" of names.
bool IsCollectionEntryKey(const std::string& key) {
    const std::string_view prefix = reward_collection::kEntryKeyPrefix;
    // The count key is tested by itself because letters follow the prefix in it, and the digit
    // test below would refuse it. With the prefix "Collection", "Collection12" passes and
    // "Collection1a" does not.
    if (key == reward_collection::kCountKey) return true;
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return false;
    return key.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// The claimed rewards by the names their popups show, in the order claimed; a key no day of these
// assets names (a reward since renamed) shows as its number.
nlohmann::ordered_json CollectionJson(const KeyValueStore& store, const std::string& assetsDir) {
    // Made an array from the start, so that a save with no claims prints [] and not null.
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    const std::vector<int32_t> claimed = reward_collection::Claimed(store);
    if (claimed.empty()) return names;  // nothing to name: the days need not be read
    AssetErrors errors;  // unreadable days only lose their names here
    std::vector<GameReward> rewards;
    try {
        rewards = ReadGameRewards(assetsDir, errors);
    } catch (const std::exception&) {}  // a broken catalogue: numbers only
    for (const int32_t key : claimed) {
        // The save holds just a number for a reward, so the names are put through RewardKey until
        // one gives that number. Should two names share a key, the first in the list is shown.
        const auto it = std::find_if(rewards.begin(), rewards.end(),
                                     [key](const GameReward& r) { return reward_collection::RewardKey(r.name) == key; });
        if (it != rewards.end()) names.push_back(it->name);
        else names.push_back(std::to_string(key));
    }
    return names;
}

// Builds the object in three passes: the known keys in their fixed order, the rest without the
// collection's keys, then the reward names. With Coins 40 and DayNumber 3 saved and nothing
// claimed, the line is {"DayNumber":3,"Coins":40,"Collection":[]}. An empty store gives {}.
std::string ProgressJson(const KeyValueStore& store, const std::string& assetsDir) {
    const std::vector<std::pair<std::string, int>> entries = store.Entries();
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const char* key : kProgressKeys)
        for (const auto& [k, value] : entries)
            if (k == key) j[key] = value;
    for (const auto& [key, value] : entries)
        if (!j.contains(key) && !IsCollectionEntryKey(key)) j[key] = value;
    if (!entries.empty()) j["Collection"] = CollectionJson(store, assetsDir);  // no save, nothing to list
    return j.dump();
}

}  // namespace

void PrintAssetErrors(const AssetErrors& errors) {
    for (const AssetError& e : errors.list()) std::fprintf(stderr, "tiffin: bad asset: %s\n", e.ToString().c_str());
}

// Folds the trace's result into the run's code. A failed write turns kOk into kFailure, but an
// earlier error such as kAssets is kept, so that the exit code still tells of the first failure.
int CloseTrace(const RunOptions& options, int code) {
    std::string why;
    if (Trace::Close(&why)) return code;
    std::fprintf(stderr, "tiffin: cannot write the trace file %s: %s\n", options.tracePath.c_str(), why.c_str());
    return code == exit_code::kOk ? exit_code::kFailure : code;
}

// Maps what the run throws to an exit code: 3 for bad assets, 4 for the save data, 1 for other
// standard exceptions. Handlers are tried in order, so the general one must stay last or it could
// take the specific errors. Something thrown that is no std::exception passes through.
int RunGuarded(const std::function<int()>& run) {
    try {
        return run();
    } catch (const AssetLoadError& e) {
        PrintAssetErrors(e.errors());
        return exit_code::kAssets;
    } catch (const StorageError& e) {
        std::fprintf(stderr, "tiffin: cannot use the save data: %s\n", e.what());
        return exit_code::kStorage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tiffin: %s\n", e.what());
        return exit_code::kFailure;
    }
}

namespace {

// Plays a tape back headless; the trace and the save end as the recorded run's did.
int ReplayHeadless(const RunOptions& options, std::shared_ptr<const Tape> tape) {
    GameApp app(options);
    auto player = std::make_shared<TapePlayer>(tape);
    Input::SetSource(player);
    app.Boot();
    Engine& engine = app.engine();
    InstallStopSignals();
    while (const TapeFrame* f = player->Next()) {
        if (engine.quitRequested() || StopRequested()) break;
        // The screen change and notices were written with this frame's input, so they go in before
        // the frame runs. The recorded dt is used in place of the fixed headless one, so that game
        // time adds up as it did in the recording.
        ApplyTapeFrame(*f);
        engine.Frame(f->dt);
    }
    // Announced after the last frame and ahead of the flush, so that what the game saves in answer
    // to it is still written out.
    if (tape->quit) Application::NotifyQuitting();
    Input::SetSource(nullptr);
    engine.store().FlushAndWait();
    std::printf("Replayed %lld of %zu frames (%.2f s of game time); progress %s\n", static_cast<long long>(engine.frameCount()),
                tape->frames.size(), engine.time(), ProgressJson(engine.store(), options.assetsDir).c_str());
    // Frames left on the tape mean that a quit request or a stop signal cut the playback short.
    return player->over() ? exit_code::kOk : exit_code::kFailure;
}

}  // namespace

// Null means the tape was refused, and the reason has been printed already.
std::shared_ptr<const Tape> LoadReplay(const std::string& path, const std::string& assetsDir) {
    std::string why;
    std::optional<Tape> tape = LoadTape(path, assetsDir, why);
    if (!tape) {
        std::fprintf(stderr, "tiffin: cannot replay: %s\n", why.c_str());
        return nullptr;
    }
    return std::make_shared<const Tape>(std::move(*tape));
}

// Swaps the options for those of the recorded run and puts the tape in them. With no replay asked
// for, or a tape already loaded, it returns true and changes nothing, so a caller that has read
// the tape does not pay for reading it twice. RunHeadless answers false with kUsage.
bool PrepareReplay(RunOptions& options) {
    if (options.replayPath.empty() || options.tape) return true;
    std::shared_ptr<const Tape> tape = LoadReplay(options.replayPath, options.assetsDir);
    if (!tape) return false;
    options = ReplayOptions(options, *tape);
    // Set after the line above, which replaces the whole options value.
    options.tape = std::move(tape);
    return true;
}

int RunHeadless(const RunOptions& given) {
    Log::SetConsoleLevel(given.logLevel);
    RunOptions options = given;
    // The replay is settled first because it changes the options that the app is built from. The
    // trace is opened next, so that a path that cannot be written ends the run before the app
    // exists.
    if (!PrepareReplay(options)) return exit_code::kUsage;
    const std::shared_ptr<const Tape> tape = options.tape;
    if (!options.tracePath.empty() && !Trace::Open(options.tracePath)) {
        std::fprintf(stderr, "tiffin: cannot write the trace file %s\n", options.tracePath.c_str());
        return exit_code::kFailure;
    }
    const int code = RunGuarded([&options, &tape] {
        if (tape) return ReplayHeadless(options, tape);
        int code = exit_code::kOk;
        GameApp app(options);
        if (!app.storeNotice().empty()) std::printf("%s\n", app.storeNotice().c_str());
        DayWatcher watcher;
        watcher.printProgress = options.autoplay;
        watcher.Subscribe();
        // However the run ends (a scene that cannot be built throws out of it), nothing listens on.
        struct Unwatch {
            // Locals are destroyed in reverse order. The guard object is declared after the app
            // and the watcher, so both are still alive when its destructor unsubscribes.
            DayWatcher& watcher;
            ~Unwatch() {
                watcher.Unsubscribe();
                Input::SetSource(nullptr);
            }
        } unwatch{watcher};
        std::shared_ptr<AutoplayBot> bot;
        std::shared_ptr<InputSource> source;
        if (options.autoplay) {
            bot = std::make_shared<AutoplayBot>(AutoplayBot::Options{});
            source = bot;
        }
        std::shared_ptr<TapeRecorder> recorder;
        if (!options.recordPath.empty()) {
            // The recorder wraps the bot, or a null source when nobody plays, and takes its place
            // as the input source: the bot's input passes through it and is written down on the
            // way. The app must exist by now, since its start save goes into the header.
            recorder = std::make_shared<TapeRecorder>(options.recordPath, MakeTapeHeader(options, app.startSave()), source);
            source = recorder;
        }
        Input::SetSource(source);
        app.Boot();
        Engine& engine = app.engine();
        constexpr double kFrame = kHeadlessFrameTime;
        // Without a player the run ends once the first day is loaded: there is nothing more to do.
        // The bot plays the days asked for (one by default).
        constexpr int64_t kLoadTimeoutFrames = int64_t{60} * 60;
        const int days = options.days.value_or(1);
        while (!engine.quitRequested() && !StopRequested() && !Trace::Failed()) {
            // An explicit frame limit holds for the bot as well. It is tested ahead of the frame,
            // so the run stops on reaching the limit and not one frame past it.
            if (options.frames && engine.frameCount() >= *options.frames) break;
            if (options.autoplay) {
                // Finished days are looked at before the bot's giving up, so a bot that has done
                // its days and then stalls still counts as a success.
                if (watcher.daysFinished >= days) break;
                if (bot->gaveUp()) {
                    std::fprintf(stderr, "tiffin: autoplay %s\n", bot->gaveUpReason().c_str());
                    code = exit_code::kFailure;
                    break;
                }
            } else if (!options.frames && (watcher.daysLoaded > 0 || engine.frameCount() >= kLoadTimeoutFrames)) {
                // With neither a bot nor a frame limit, 60 * 60 = 3600 frames is the longest wait
                // for a first day. Running out of them leads to the failure code in the report
                // below.
                break;
            }
            engine.Frame(kFrame);
            app.CheckScenes();
        }
        engine.store().FlushAndWait();
        // The end line must carry the number of frames written, because LoadTape compares the two.
        if (recorder) recorder->Finish(engine.frameCount(), false);

        const KeyValueStore& store = engine.store();
        std::printf("Tiffin %s, headless, seed %u, ads %s\n", TIFFIN_VERSION, options.seed, ToString(options.ads));
        std::printf("Save data: %s (%s)\n", options.dataDir.c_str(), app.firstRun() ? "first run, progress created" : "progress found");
        if (watcher.daysLoaded > 0) {
            std::printf("Day %d loaded (scene %s) after %.2f s of game time, frame %lld\n", watcher.firstDay, watcher.firstScene.c_str(),
                        watcher.firstLoadedAt, static_cast<long long>(watcher.firstLoadedFrame));
        } else {
            // A run that reached its own --frames limit keeps its code too: it ended where it was
            // told to.
            std::printf("No day loaded within %lld frames; game state %s\n", static_cast<long long>(engine.frameCount()),
                        ToString(watcher.last));
            // Stopped from outside before the day came is a stop, not a failure.
            if (!options.frames && !StopRequested()) code = exit_code::kFailure;
        }
        if (options.autoplay) { std::printf("Autoplay: %d day(s) finished in %.1f s of game time\n", watcher.daysFinished, engine.time()); }
        std::printf("Stopped after %lld frames (%.2f s); progress %s\n", static_cast<long long>(engine.frameCount()), engine.time(),
                    ProgressJson(store, options.assetsDir).c_str());
        return code;
    });
    return CloseTrace(options, code);
}

// Prints the saved progress, or with `reset` deletes it and prints what is left. When reading, the
// JSON goes to stdout and remarks on damaged keys to stderr, so the output can be parsed even if
// the save is damaged.
int RunProgress(const std::string& dataDir, const std::string& assetsDir, bool reset) {
    return RunGuarded([&] {
        if (!reset) {
            // Reading progress never writes: a missing directory stays missing, a read-only save reads.
            const SqliteStore::Saved saved = SqliteStore::ReadSaved(dataDir);
            std::printf("%s\n", ProgressJson(SavedEntries(saved.entries), assetsDir).c_str());
            // What the game will mend at its next start, key by key, in plain words.
            for (const std::string& damaged : saved.damaged)
                std::fprintf(stderr, "tiffin: %s: the game drops it and gives the key its default\n", damaged.c_str());
            // These entries could be read, but their values may still be refused; an empty answer
            // from ValueProblem means the value is accepted.
            for (const auto& [key, value] : saved.entries)
                if (const std::string problem = SimpleSaveSystem::ValueProblem(key, value); !problem.empty())
                    std::fprintf(stderr, "tiffin: save key \"%s\" %s: the game gives it its default\n", key.c_str(), problem.c_str());
            return exit_code::kOk;
        }
        Log::SetConsoleLevel(LogType::Log);
        // An engine with just a store and one object is enough to run the save component's own
        // DeleteSavedData, so this command needs no second list of what a reset covers.
        Engine engine;
        engine.SetStore(
            std::make_unique<SqliteStore>(dataDir, [](const std::string& w) { std::fprintf(stderr, "tiffin: %s\n", w.c_str()); }));
        GameObject& go = engine.CreateObject("SimpleSaveSystem");
        go.AddComponent<SimpleSaveSystem>().DeleteSavedData();
        // Waited for here, so that kOk is returned only after the flush is over.
        engine.store().FlushAndWait();
        std::printf("%s\n", ProgressJson(engine.store(), assetsDir).c_str());
        return exit_code::kOk;
    });
}

// Checks the assets and, with `stampBesideBinary`, leaves a stamp of them for later launches. The
// exit code follows the check alone: a stamp that cannot be written costs a note and still gives
// kOk, while bad assets give kAssets and store no stamp.
int RunValidate(const std::string& assetsDir, bool stampBesideBinary) {
    return RunGuarded([&assetsDir, stampBesideBinary] {
        // Taken before the check, so that a file changed while it runs is not vouched for.
        const std::string stamp = stampBesideBinary ? TakeAssetStamp(assetsDir) : std::string();
        AssetErrors errors;
        if (ValidateAssets(assetsDir, errors)) {
            std::printf("%s: all asset files are valid\n", assetsDir.c_str());
            // Best effort: where it cannot be written (a read-only install), launches validate.
            if (const std::string file = BinaryStampFile(); stampBesideBinary && !StoreAssetStamp(file, stamp))
                std::fprintf(stderr, "tiffin: note: the assets' stamp could not be written to %s: launches will validate them\n",
                             file.empty() ? "the game binary's folder" : file.c_str());
            return exit_code::kOk;
        }
        PrintAssetErrors(errors);
        std::fprintf(stderr, "tiffin: %zu error(s) in %s\n", errors.list().size(), assetsDir.c_str());
        return exit_code::kAssets;
    });
}
