#pragma once
// The sane bounds of what asset files may ask for, in one table: the validator refuses values
// beyond them with the file and pointer, and the readers declare their fields' ranges from it.
// They are far wider than any shipped content needs and tight enough that nothing the game does
// with a value in bounds can stall, overflow or lose the player's progress.
#include <cstddef>

#include "platform/range.h"
#include "platform/ui/text_label.h"

namespace limits {

// A closed span of numbers: the same type as the ranges that fields declare, so that a reader
// passes a bound of this table straight to a field.
using Span = Range;

// --- the world ---------------------------------------------------------------------------------
// Positions in world units (a box is about 2 wide; the kitchen about 30 across).
inline constexpr Span kPosition{-1000.0, 1000.0};
// Scales of an object, per axis (0 hides it; negative mirrors it).
inline constexpr Span kScale{-1000.0, 1000.0};
// Sizes of colliders, meshes and volumes in world units.
inline constexpr Span kSize{0.0, 1000.0};
// Euler angles in degrees.
inline constexpr Span kAngle{-36000.0, 36000.0};
// Any fractional number a component field holds: nothing in a scene is sensibly this far out.
inline constexpr Span kAnyNumber{-1.0e6, 1.0e6};

// --- the interface -----------------------------------------------------------------------------
// Positions and sizes on a canvas, in canvas units (a reference screen is about 1080 x 1920).
inline constexpr Span kCanvasPosition{-20000.0, 20000.0};
inline constexpr Span kCanvasSize{-20000.0, 20000.0};
// Font sizes in canvas units.
inline constexpr Span kFontSize{1.0, 400.0};

// Text from content, in characters (code points). The renderer truncates any label at
// TextLabel::kMaxRenderedChars, far above these, so that no label can stall a frame.
inline constexpr size_t kNameChars = 40;  // day, reward and object names shown to the player
inline constexpr size_t kCaptionChars = 80;  // a reward's caption
inline constexpr size_t kLabelChars = 200;  // any authored label or hint
static_assert(kLabelChars <= TextLabel::kMaxRenderedChars, "authored text must fit under the renderer's cap");

// --- the day -----------------------------------------------------------------------------------
// Boxes in one day: as many as the showcase has desks for.
inline constexpr int kMaxBoxesPerDay = 6;

// --- animation ---------------------------------------------------------------------------------
// Clip lengths in seconds.
inline constexpr Span kClipSeconds{0.0, 600.0};

}  // namespace limits
