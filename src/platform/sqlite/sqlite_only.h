#pragma once
// platform/sqlite/ is the SQLite key-value store behind platform/key_value_store.h. Only app/,
// which opens the save file, includes its headers; the build grants that by linking
// tiffin_platform_sqlite, which defines TIFFIN_LAYER_SQLITE for it.
#ifndef TIFFIN_LAYER_SQLITE
#error "platform/sqlite/ is behind platform/: game code uses platform/key_value_store.h"
#endif
