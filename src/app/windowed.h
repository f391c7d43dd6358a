#pragma once
// Tiffin in a window: the game on SDL2 with the OpenGL ES renderer, SDL2_ttf labels and OpenAL
// sounds. The loop runs real frame time (clamped by the engine, so a stall cannot explode the
// physics) with vsync; under SDL's offscreen driver, where nothing is shown, it runs fixed 1/60 s
// frames so that screenshots and tests see the same game a headless run does.
//
//   Escape or closing the window quits (the store is flushed first; in a page Escape is left to
//   the browser, which leaves full screen with it); M switches sound off and on (the Settings
//   screen reads it, so the stored settings follow). The player's settings reach the sound and
//   the vibration every frame. Focus lost or the
//   window minimised pauses the game (the application's focus and pause notifications fire)
//   until it comes back.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "app/options.h"
#include "flow/events/game_state.h"
#include "platform/event.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sound/synth.h"

class Audio;
class AutoplayBot;
struct DayWatcher;
class FeedbackEffects;
class Haptics;
class Renderer;
class SdlInput;
class SoundCueListener;
class TapePlayer;
class TapeRecorder;
union SDL_Event;

class WindowedGame {
public:
    // Opens the window, the renderer, the sounds and the game, and boots it. Throws WindowError,
    // RenderError, AssetLoadError or StorageError.
    explicit WindowedGame(const RunOptions& options, WindowConfig window = {});
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // One turn of the loop: takes the window's events, runs a frame of `dt` seconds unless the
    // game is paused, draws it and writes a due screenshot of the series. False once the run is
    // over (window closed, quit key, the game quit, --frames reached, autoplay done or stuck).
    // Without `draw` the frame runs but leaves the picture as it was (the page test's quick frames).
    bool Step(double dt, bool draw = true);
    // Ends the run: the last frame to --screenshot, the quit notification, the store flushed.
    // Returns the exit code.
    int Finish();

    // Waits until the sounds are synthesised and on the device (they are ready a few frames into
    // the run by themselves): for a run that must be heard from its first frame.
    void FinishPreparingSounds();
    // The most time a frame has spent rendering sounds, and handing them to the device (both 0
    // where a side thread renders them).
    struct SoundFrameCost {
        double renderMs = 0.0, handOverMs = 0.0;
    };
    SoundFrameCost soundFrameWorst() const { return m_soundFrameWorst; }

    bool paused() const { return m_paused; }
    bool offscreen() const;
    GameApp& app() { return *m_app; }
    Renderer& renderer() { return *m_renderer; }
    Audio& audio() { return *m_audio; }
    SdlWindow& window() { return *m_window; }
    FeedbackEffects& effects() { return *m_effects; }
    Haptics& haptics() { return *m_haptics; }
    // The recording of this run (--record), or null.
    TapeRecorder* recorder() { return m_recorder.get(); }
    // A key press that comes from elsewhere than the keyboard (the page's buttons): it reaches
    // the game through the window's input, so a recording keeps it.
    void PressKey(std::string name);
    const DayWatcher& days() const { return *m_days; }
    int screenshotsWritten() const { return m_shots; }

private:
    void Handle(const SDL_Event& e);
    void SetPaused(bool focused, bool minimised);
    // The stored settings, applied to the sound (and read by the vibration) after each frame.
    void ApplySettings();
    void Draw();
    static void ChooseMusic(void* self, GameState state);
    void RenderSoundSlices();
    bool WriteShot(const std::string& path);

    RunOptions m_options;
    bool m_wasHeadless = true;
    std::unique_ptr<SdlWindow> m_window;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<Audio> m_audio;
    std::unique_ptr<FeedbackEffects> m_effects;
    std::future<RenderedBank> m_sounds;  // being synthesised on a side thread
    std::unique_ptr<BankRenderer> m_soundSlices;  // or here, a slice per frame, where there is none
    SoundFrameCost m_soundFrameWorst;
    std::unique_ptr<SoundCueListener> m_cues;  // sounds on events (the sounds file's cues)
    Subscription m_music;  // the scene's tune follows the game state
    std::unique_ptr<Haptics> m_haptics;
    std::shared_ptr<SdlInput> m_input;
    std::shared_ptr<AutoplayBot> m_bot;
    std::shared_ptr<TapeRecorder> m_recorder;  // --record
    std::shared_ptr<TapePlayer> m_player;  // --replay: the tape plays; the window's input is not the game's
    std::unique_ptr<GameApp> m_app;
    std::unique_ptr<struct DayWatcher> m_days;

    bool m_quit = false;
    bool m_focused = true;
    bool m_minimised = false;
    bool m_paused = false;
    bool m_drawn = false;
    double m_nextShotAt = 0.0;
    int m_shots = 0;
    int m_exitCode = exit_code::kOk;
};

// Plays in a window until it is closed; the exit code of the tiffin command. The desktop's loop
// is in run_windowed.cpp; the browser's (run_web.cpp) returns at once and plays on in the page's
// animation frames.
int RunWindowed(const RunOptions& options);

// Runs `run` turning what escapes it into the command's exit code and message (RunGuarded, and a
// window or renderer that cannot start).
int GuardWindowed(const std::function<int()>& run);
