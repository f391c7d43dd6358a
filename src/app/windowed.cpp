#include "app/windowed.h"

#include "app/day_watcher.h"
#include "app/stop_signals.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>

#include <SDL.h>

#include "app/autoplay_bot.h"
#include "app/session_tape.h"
#include "app/sound_cue_events.h"
#include "content/asset_errors.h"
#include "content/sound_library.h"
#include "flow/events/all_events.h"
#include "flow/player_settings.h"
#include "platform/application.h"
#include "platform/compat.h"
#include "platform/feedback/feedback_queue.h"
#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/screen.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/feedback_effects.h"
#include "platform/sdl/haptics.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_input.h"
#include "platform/trace.h"
#include "publisher/offline_publisher_kit.h"

namespace fs = std::filesystem;

namespace {

constexpr double kOffscreenFrame = kHeadlessFrameTime;

// While the bot plays, the window's keyboard still reaches the game (M while watching it); the
// window's pointer does not.
class BotWithKeyboard final : public InputSource {
public:
    BotWithKeyboard(std::shared_ptr<InputSource> bot, std::shared_ptr<InputSource> window)
            : m_bot(std::move(bot)), m_window(std::move(window)) {}
    void Poll(int64_t frame, const InputState& previous, InputState& next) override {
        InputState window = next;
        m_window->Poll(frame, previous, window);
        m_bot->Poll(frame, previous, next);
        next.keysDown.insert(next.keysDown.end(), window.keysDown.begin(), window.keysDown.end());
    }

private:
    std::shared_ptr<InputSource> m_bot, m_window;
};
constexpr float kBannerPoints = 50.0f;  // what the offline kit reports for its banner

// The sounds file. The assets have been checked by then (or are checked beside it): a sound that
// still fails to read is only silent.
SoundBank ReadSounds(const std::string& assetsDir) {
    AssetErrors ignored;
    return LoadSoundBank(assetsDir, ignored);
}

}  // namespace

WindowedGame::WindowedGame(const RunOptions& options, WindowConfig window) : m_options(options) {
    // A chosen screen: a window of its proportions (the picture is drawn at its full size).
    if (options.screen && (window.size.x <= 0 || window.size.y <= 0)) window.proportions = {options.screen->width, options.screen->height};
    // The assets are checked while the window and its GL context come up: neither touches the
    // other, and a first launch's full validation takes about as long.
    std::future<CheckedAssets> assets = std::async(compat::kBackgroundLaunch, [&options] { return CheckAssets(options); });
    // The sounds are synthesised on the side too, and reach the device once they are ready (a
    // frame or a few into the loading screen).
    SoundBank sounds = ReadSounds(options.assetsDir);
    std::vector<SoundCue> cues = std::move(sounds.cues);
    if constexpr (compat::kBackgroundLaunch == std::launch::async) {
        m_sounds = std::async(std::launch::async, [bank = std::move(sounds)] { return RenderBank(bank, Audio::kSampleRate); });
    } else {
        // Without a second thread they are rendered a slice per frame behind the loading screen,
        // the day's tune and the first moments' sounds first.
        std::vector<std::string> first = {"day"};
        for (const SoundCue& cue : cues) first.push_back(cue.sound);
        m_soundSlices = std::make_unique<BankRenderer>(sounds, Audio::kSampleRate, first);
    }
    std::optional<Trace::Quiet> quiet(std::in_place);  // the devices' notes are this machine's, not the run's
    m_window = std::make_unique<SdlWindow>(window);
    CheckedAssets checked = assets.get();  // rethrows a broken asset's error
    RenderSettings settings;
    m_renderer = std::make_unique<Renderer>(settings);
    m_audio = std::make_unique<Audio>(options.mute);
    m_haptics = std::make_unique<Haptics>();
    quiet.reset();
    m_effects = std::make_unique<FeedbackEffects>(m_audio.get());
    m_cues = std::make_unique<SoundCueListener>(std::move(cues));
    m_effects->onHaptic = [this](float strength, float seconds) {
        if (m_app && player_settings::IsOn(m_app->engine().store(), player_settings::kVibration_Key)) m_haptics->Buzz(strength, seconds);
    };
    m_input = std::make_shared<SdlInput>();

    m_window->SyncScreen();
    m_app = std::make_unique<GameApp>(options, std::move(checked));
    // The interstitial on screen takes the presses that start while it shows; one on its close
    // button closes it early.
    Input::SetCover([](glm::vec2 at) {
        if (!OfflinePublisherKit::IsInterstitialShowing()) return false;
        if (InterstitialCloseButton().Contains(at)) OfflinePublisherKit::CloseInterstitial();
        return true;
    });
    // Switched only once nothing above can throw: the destructor switches them back.
    m_wasHeadless = Application::IsHeadless();
    Application::SetHeadless(false);
    FeedbackQueue::Get().SetEnabled(true);
    if (!m_app->storeNotice().empty()) std::printf("%s\n", m_app->storeNotice().c_str());
    std::shared_ptr<InputSource> source = m_input;
    if (options.tape) {
        m_player = std::make_shared<TapePlayer>(options.tape);
        source = m_player;
    } else if (options.autoplay) {
        m_bot = std::make_shared<AutoplayBot>(AutoplayBot::Options{});
        source = std::make_shared<BotWithKeyboard>(m_bot, m_input);
    }
    if (!options.recordPath.empty()) {
        m_recorder = std::make_shared<TapeRecorder>(options.recordPath, MakeTapeHeader(options, m_app->startSave()), source);
        source = m_recorder;
    }
    Input::SetSource(source);
    ApplySettings();
    m_days = std::make_unique<DayWatcher>();
    m_days->printProgress = options.autoplay;
    m_days->Subscribe();
    m_music = GameManagerEvents::s_OnStateChanged_event.Listen<&WindowedGame::ChooseMusic>(this);
    if (options.screenshotEvery > 0.0 && !options.screenshotDir.empty()) {
        std::error_code ec;
        fs::create_directories(options.screenshotDir, ec);
    }
    try {
        m_app->Boot();
    } catch (...) {
        m_music.Reset();
        m_cues.reset();
        m_days->Unsubscribe();
        Input::SetSource(nullptr);
        FeedbackQueue::Get().SetEnabled(false);
        Application::SetHeadless(m_wasHeadless);
        throw;
    }
}

WindowedGame::~WindowedGame() {
    m_music.Reset();
    m_cues.reset();
    if (m_days) m_days->Unsubscribe();
    // The game goes first: its objects may still be read by the effects while it is torn down.
    m_app.reset();
    Input::SetSource(nullptr);
    FeedbackQueue::Get().Drain();
    FeedbackQueue::Get().SetEnabled(false);
    Application::SetHeadless(m_wasHeadless);
    m_effects.reset();
    m_haptics.reset();
    m_audio.reset();
    m_renderer.reset();
    m_window.reset();
    Screen::ResetToDefault();
}

bool WindowedGame::offscreen() const { return m_window->offscreen(); }

void WindowedGame::SetPaused(bool focused, bool minimised) {
    if (m_player) return;  // a replay pauses where the recorded run did, not where this window does
    if (focused != m_focused) Application::NotifyFocus(focused);
    m_focused = focused;
    m_minimised = minimised;
    const bool paused = !focused || minimised;
    if (paused == m_paused) return;
    m_paused = paused;
    if (paused) m_input->ReleaseAll();
    m_audio->SetPaused(paused);
    Application::NotifyPause(paused);
}

void WindowedGame::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: m_quit = true; return;
        case SDL_APP_WILLENTERBACKGROUND: SetPaused(false, true); return;
        case SDL_APP_DIDENTERFOREGROUND: SetPaused(true, false); return;
        case SDL_APP_LOWMEMORY: Application::NotifyLowMemory(); return;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != m_window->id()) return;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: m_quit = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: SetPaused(false, m_minimised); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: SetPaused(true, m_minimised); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: SetPaused(m_focused, true); break;
                // Shown again, the game goes on at once: the player is looking at it, whether or
                // not the window manager has handed it the focus yet.
                case SDL_WINDOWEVENT_SHOWN: SetPaused(true, false); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: SetPaused(true, false); [[fallthrough]];
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    // A chosen screen (and a replay's, which the tape sets) stays what it is.
                    if (!m_options.screen) m_window->SyncScreen();
                    m_drawn = false;
                    break;
                case SDL_WINDOWEVENT_EXPOSED: m_drawn = false; break;
                default: break;
            }
            return;
        case SDL_KEYDOWN:
#ifndef __EMSCRIPTEN__
            // In a page there is nothing to quit to: Escape is the browser's (it leaves full screen).
            if (!e.key.repeat && e.key.keysym.sym == SDLK_ESCAPE) {
                m_quit = true;
                return;
            }
#endif
            break;
        default: break;
    }
    // The window shows the game's screen scaled to it: points map onto the game's pixels.
    const glm::ivec2 target = m_options.screen ? glm::ivec2(Screen::width(), Screen::height()) : m_window->drawableSize();
    if (!m_player) m_input->Handle(e, m_window->windowSize(), target);
}

// Reads the banner and interstitial afresh on each call, so a repaint while paused or from Finish
// shows their current state.
void WindowedGame::Draw() {
    OverlayState overlay;
    overlay.bannerVisible = OfflinePublisherKit::IsBannerVisible();
    overlay.bannerHeightPoints = kBannerPoints;
    if (const auto ad = OfflinePublisherKit::CurrentInterstitial()) {
        overlay.interstitialShowing = true;
        overlay.interstitialSecondsLeft = ad->secondsLeft;
        overlay.interstitialSeconds = OfflinePublisherKit::Config().interstitialSeconds;
    }
    const glm::ivec2 drawable = m_window->drawableSize();
    // Rendering uses the game's screen size and presenting the window's drawable size; the two
    // differ when a screen was chosen.
    m_renderer->Render({Screen::width(), Screen::height()}, m_effects.get(), overlay);
    m_renderer->Present(drawable);
    m_window->Swap();
    m_drawn = true;
}

void WindowedGame::FinishPreparingSounds() {
    if (m_sounds.valid()) m_audio->Load(m_sounds.get());
    if (m_soundSlices) {
        while (m_soundSlices->Step(SIZE_MAX / 2)) {}
        m_audio->Add(m_soundSlices->TakeFinished());
        m_soundSlices.reset();
    }
}

void WindowedGame::RenderSoundSlices() {
    if (!m_soundSlices) return;
    // A couple of milliseconds a frame at most: the slices are small enough that the last one
    // started within the budget ends soon after it.
    constexpr auto kBudget = std::chrono::microseconds(1500);
    constexpr size_t kSlice = 20000;  // units of BankRenderer::Step, well under a millisecond
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    while (m_soundSlices->Step(kSlice) && Clock::now() - start < kBudget) {}
    const auto rendered = Clock::now();
    m_audio->Add(m_soundSlices->TakeFinished());
    if (m_soundSlices->done()) m_soundSlices.reset();
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    m_soundFrameWorst.renderMs = std::max(m_soundFrameWorst.renderMs, ms(rendered - start));
    m_soundFrameWorst.handOverMs = std::max(m_soundFrameWorst.handOverMs, ms(Clock::now() - rendered));
}

void WindowedGame::ChooseMusic(void* self, GameState state) {
    // A tune per scene kind: the day's while boxes are packed, the showcase's from the classroom
    // to the win screen. Loading keeps what plays, so the next day's tune crossfades in.
    Audio& audio = *static_cast<WindowedGame*>(self)->m_audio;
    if (state == GameState::NewDayLoaded) audio.SetMusic("day");
    else if (state == GameState::ShowCaseLunchBoxes || state == GameState::DayCompleted) audio.SetMusic("showcase");
}

void WindowedGame::PressKey(std::string name) { m_input->QueueKey(std::move(name)); }

void WindowedGame::ApplySettings() {
    const KeyValueStore& store = m_app->engine().store();
    m_audio->SetEffectsOn(player_settings::IsOn(store, player_settings::kSoundEffects_Key));
    m_audio->SetMusicOn(player_settings::IsOn(store, player_settings::kMusic_Key));
}

// A failure does not end the run, but Finish will return the failure code. Only files really
// written count in m_shots.
bool WindowedGame::WriteShot(const std::string& path) {
    std::string why;
    if (WritePng(path, m_renderer->ReadPicture(), &why)) {
        ++m_shots;
        return true;
    }
    std::fprintf(stderr, "tiffin: cannot write the screenshot %s: %s\n", path.c_str(), why.c_str());
    m_exitCode = exit_code::kFailure;
    return false;
}

bool WindowedGame::Step(double dt, bool draw) {
    for (SDL_Event e; SDL_PollEvent(&e);) Handle(e);
    if (m_quit || StopRequested() || Trace::Failed()) return false;
    Engine& engine = m_app->engine();
    if (m_paused) {
        if (!m_drawn && !m_minimised) Draw();  // keep the window's picture while it waits
        return true;
    }
    if (m_player) {
        const TapeFrame* f = m_player->Next();
        if (!f) return false;  // the tape is over
        ApplyTapeFrame(*f);
        engine.Frame(f->dt);
    } else {
        engine.Frame(offscreen() ? kOffscreenFrame : dt);
    }
    m_app->CheckScenes();
    ApplySettings();
    m_effects->Update(engine.time(), engine.deltaTime());
    if (m_sounds.valid() && m_sounds.wait_for(std::chrono::seconds(0)) != std::future_status::timeout) m_audio->Load(m_sounds.get());
    RenderSoundSlices();
    m_audio->Update(dt);
    if (draw) Draw();
    else m_drawn = false;

    if (m_options.screenshotEvery > 0.0 && !m_options.screenshotDir.empty() && engine.time() + 1e-9 >= m_nextShotAt) {
        char name[32];
        std::snprintf(name, sizeof name, "shot-%04d.png", m_shots + 1);
        if (!WriteShot((fs::path(m_options.screenshotDir) / name).string())) m_options.screenshotEvery = 0.0;  // said once is enough
        m_nextShotAt += m_options.screenshotEvery;
        if (m_nextShotAt <= engine.time()) m_nextShotAt = engine.time() + m_options.screenshotEvery;
    }

    if (engine.quitRequested()) return false;
    if (m_options.frames && engine.frameCount() >= *m_options.frames) return false;
    if (m_bot) {
        if (m_bot->gaveUp()) {
            std::fprintf(stderr, "tiffin: autoplay %s\n", m_bot->gaveUpReason().c_str());
            m_exitCode = exit_code::kFailure;
            return false;
        }
        if (m_days->daysFinished >= m_options.days.value_or(1)) return false;
    }
    return true;
}

int WindowedGame::Finish() {
    if (!m_options.screenshotPath.empty()) {
        if (!m_drawn) Draw();
        WriteShot(m_options.screenshotPath);
    }
    // A replay tells the game it quits only if the recorded run did.
    if (!m_player || m_player->tape().quit) Application::NotifyQuitting();
    m_app->engine().store().FlushAndWait();
    if (m_recorder) m_recorder->Finish(m_app->engine().frameCount(), true);
    return m_exitCode;
}

int GuardWindowed(const std::function<int()>& run) {
    return RunGuarded([&run] {
        try {
            return run();
        } catch (const WindowError& e) {
#ifdef __EMSCRIPTEN__
            // The page tells the player in plain words (shell.html); this line is for the console.
            std::fprintf(stderr, "tiffin: %s\n", e.what());
#else
            std::fprintf(stderr, "tiffin: %s (try --headless, or SDL_VIDEODRIVER=offscreen)\n", e.what());
#endif
            return exit_code::kFailure;
        } catch (const RenderError& e) {
            std::fprintf(stderr, "tiffin: the renderer cannot start: %s\n", e.what());
            return exit_code::kFailure;
        }
    });
}
