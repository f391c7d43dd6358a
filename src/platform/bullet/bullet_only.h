#pragma once
// platform/bullet/ is the Bullet physics world behind platform/physics.h. Only platform/ itself
// (physics.cpp) includes its headers; the build grants that by linking tiffin_platform_bullet,
// which defines TIFFIN_LAYER_BULLET for it.
#ifndef TIFFIN_LAYER_BULLET
#error "platform/bullet/ is behind platform/: include platform/physics.h instead"
#endif
