#pragma once
// The window's front end (SDL2 window and input, the OpenGL ES renderer, SDL2_ttf text, OpenAL
// sound) is a module beside the game binary, loaded only when a window is wanted: a headless run,
// `--version`, `--help`, `progress` and `validate` load none of those libraries, nor the dozens
// they bring along. The module calls into the game, which exports its symbols to it.
#include "app/options.h"

#ifndef TIFFIN_WINDOW_MODULE
#define TIFFIN_WINDOW_MODULE "tiffin-window.so"
#endif

// The module's one entry point, looked up by this name: plays in a window (RunWindowed).
#define TIFFIN_WINDOW_ENTRY "tiffin_window_main"
using WindowEntry = int (*)(const RunOptions& options);

// Loads the module (beside the binary, or in ../lib/tiffin/ of an installed one) and plays in a
// window. A module that cannot be loaded ends the run with exit code 1 and the loader's reason.
int RunWindowModule(const RunOptions& options);
