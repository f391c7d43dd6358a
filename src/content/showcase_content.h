#pragma once
// What every day scene has around its boxes beyond the play itself: the camera rig with its four
// views, the kitchen and school sceneries with the aspect table, the background, the showcase set
// (a place point with a character for each box of the day, the "tap here" hint) and the developer
// keys' moments. Made as object trees for the day builder.
#include <string>

#include <nlohmann/json.hpp>

#include "content/scene_doc.h"

#include "content/asset_errors.h"

// The main camera of a day: it follows the rig's live view (the brain blends between them) and
// draws over the background camera's picture.
scene_doc::Node DayMainCamera(scene_doc::Node camera);
// The background: an orthographic camera of its own and a sprite that fills its view.
scene_doc::Node DayBackground();
// The rig: an animator with one state per view ("PlaceFood", "PlaceFoodIpad", "WinBoxClose",
// "ShowCase") and the switcher that plays them.
scene_doc::Node CameraRig();
// Wraps the play days' scenery (`kitchen`, the objects under the environment that are not lights)
// into "Kitchen" beside the school, with the environment manager and the aspect table.
void AddSceneries(scene_doc::Node& environment);
// An asset error of the day `file` when its showcase has no room for all of its boxes.
void CheckShowcaseRoom(int boxes, const std::string& file, AssetErrors& errors);
// The lens the aspect table gives a screen of `aspect` (width over height): the camera's own
// field of view, which views without a lens of their own keep. Where no row holds the aspect the
// camera keeps the lens a day builds it with, the tall phone's.
float ScreenFitLens(float aspect);
// The showcase set: a desk, a place point and a pupil for each of `boxes` boxes (as many as fit).
scene_doc::Node ShowcaseSet(int boxes);
// The developer keys' moments and their effects.
scene_doc::Node VideoMoments();

// What the showcase needs of any scene document with boxes: every box carries its resting offset,
// and there are at least as many place points as boxes.
void ValidateShowcase(const nlohmann::json& doc, const std::string& file, AssetErrors& errors);

// Rests a box on its place point: its base reaches 0.12 below its origin.
inline constexpr float kBoxRestHeight = 0.12f;
