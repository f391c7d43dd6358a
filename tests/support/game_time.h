#pragma once
// The one way tests advance game time: frames of the game's own headless frame time, and a span of
// seconds played as the whole number of frames nearest to it.
#include <cmath>

#include "platform/engine.h"

inline constexpr double kTestFrame = kHeadlessFrameTime;

// The number of headless frames that play `seconds` of game time.
inline int FramesIn(double seconds) { return static_cast<int>(std::lround(seconds / kTestFrame)); }

inline void PlayFrames(Engine& engine, int n) { engine.RunFrames(n, kTestFrame); }
inline void PlaySeconds(Engine& engine, double seconds) { PlayFrames(engine, FramesIn(seconds)); }
