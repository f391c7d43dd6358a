#pragma once
// platform/sdl/ is the window, renderer, text, sound and input devices behind platform/. Only the
// windowed front end (app/windowed.*) and platform/sdl itself include its headers; the build
// grants that by linking tiffin_platform_sdl, which defines TIFFIN_LAYER_SDL for them.
#ifndef TIFFIN_LAYER_SDL
#error "platform/sdl/ is only for the windowed front end: game code sees the platform through platform/ headers"
#endif
