#pragma once
// The shipped project's layer and tag names, applied once for the whole test run: scene files and
// layer masks name them, and they are the same for every test.
#include <gtest/gtest.h>

#include "content/project_settings.h"

inline void UseShippedProjectNames() {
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
