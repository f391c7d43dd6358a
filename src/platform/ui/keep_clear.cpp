/*
 * Finds a free place for a widget by testing a short list of candidate spots instead of searching
 * the whole screen. Obstacles turns colliders into pixel rects; Place tests the authored rect
 * against them and the allowed rooms, then tries candidates at smaller and smaller sizes. Nothing
 * is kept between calls, so each answer follows the current camera and colliders. Rects are in
 * pixels with y growing upwards, while the distances in the fields are canvas units and must be
 * multiplied by `unit`.
 */
#include "platform/ui/keep_clear.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/screen.h"
#include "platform/ui/safe_area.h"

namespace {
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    // Strict comparisons: rects that only share an edge do not overlap, so a widget may sit right
    // against an obstacle when `gap` is 0.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The screen rect of a box collider's eight corners; none when a corner lies behind the camera.
bool Project(const Camera& camera, const BoxCollider& box, ScreenRect& out) {
    const glm::vec3 half = box.size * 0.5f;
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (int c = 0; c < 8; ++c) {
        // The three bits of `c` choose the signs: 5 (binary 101) is +x, -y, +z.
        const glm::vec3 corner = box.center + glm::vec3(c & 1 ? half.x : -half.x, c & 2 ? half.y : -half.y, c & 4 ? half.z : -half.z);
        const glm::vec3 p = camera.WorldToScreenPoint(box.transform().TransformPoint(corner));
        if (p.z <= 0.0f) return false;
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    out = {lo, hi};
    return true;
}
}  // namespace

std::vector<ScreenRect> KeepClear::Obstacles() const {
    std::vector<ScreenRect> out;
    const Camera* camera = Camera::main();
    const uint32_t mask = Layers::GetMask(layers);
    if (!camera || mask == 0) return out;
    const ScreenRect screen{glm::vec2(0.0f), Screen::size()};
    for (const BoxCollider* box : Engine::Get().FindObjectsOfType<BoxCollider>()) {
        const int layer = box->gameObject().layer();
        // The range is tested first because shifting a 32-bit value by a negative amount or by 32
        // and more is undefined.
        if (layer < 0 || layer > 31 || !(mask & (1u << layer))) continue;
        ScreenRect r;
        if (Project(*camera, *box, r) && Overlap(r, screen)) out.push_back(r);
    }
    return out;
}

KeepClear::Placed KeepClear::Place(const ScreenRect& rect, float unit) const {
    const std::vector<ScreenRect> obstacles = Obstacles();
    const ScreenRect safe = ScreenInsets::SafeRect();
    const glm::vec2 screen = Screen::size();
    std::vector<ScreenRect> rooms{{safe.min, {safe.max.x, std::min(safe.max.y, screen.y - top * unit)}}};
    if (besideTop > 0.0f && screen.x - rightColumn * unit > leftColumn * unit)
        rooms.push_back(
            {{leftColumn * unit, safe.min.y}, {screen.x - rightColumn * unit, std::min(safe.max.y, screen.y - besideTop * unit)}});
    const auto free = [&](const ScreenRect& r) {
        const bool inRoom = std::any_of(rooms.begin(), rooms.end(), [&](const ScreenRect& room) {
            // Half a pixel of slack, so that rounding does not reject a spot computed from the
            // room's own edge.
            return r.min.x >= room.min.x - 0.5f && r.max.x <= room.max.x + 0.5f && r.min.y >= room.min.y - 0.5f &&
                   r.max.y <= room.max.y + 0.5f;
        });
        return inRoom && std::none_of(obstacles.begin(), obstacles.end(), [&](const ScreenRect& o) { return Overlap(r, o); });
    };
    if (free(rect)) return {rect, 1.0f};
    const float margin = gap * unit;
    const float floor = std::clamp(smallest, 0.05f, 1.0f);
    // With `smallest` at 0.7 this tries 1, 0.9, 0.8 and 0.7; the 1e-4 keeps the last step from
    // being lost to rounding in the repeated subtraction. The first scale with a free spot wins,
    // hence the largest.
    for (float scale = 1.0f; scale >= floor - 1e-4f; scale -= 0.1f) {
        const glm::vec2 size = rect.size() * scale;
        const glm::vec2 authored = rect.center() - size * 0.5f;  // the min corner, shrunk about the middle
        // The places that touch an obstacle's edge or a room's, nearest first.
        std::vector<float> ys, xs;
        for (const ScreenRect& room : rooms) {
            ys.insert(ys.end(), {room.min.y, room.max.y - size.y});
            xs.insert(xs.end(), {room.min.x, room.max.x - size.x, room.center().x - size.x * 0.5f});
        }
        for (const ScreenRect& o : obstacles) {
            // Just above the obstacle, then just below: for one from y 500 to 600, a margin of 16
            // and a height of 100, the bottom edge goes to 616 or 384.
            ys.insert(ys.end(), {o.max.y + margin, o.min.y - margin - size.y});
            xs.insert(xs.end(), {o.max.x + margin, o.min.x - margin - size.x});
        }
        std::optional<glm::vec2> best;
        float nearest = std::numeric_limits<float>::max();
        const auto consider = [&](glm::vec2 at) {
            const float d = glm::distance(at, authored);
            // The distance is compared first, so the costlier test runs only for spots that would
            // improve on the best; on a tie the earlier one stays.
            if (d < nearest && free({at, at + size})) {
                nearest = d;
                best = at;
            }
        };
        // The authored x is kept here; the xs come into play only if every one of these heights
        // fails.
        for (float y : ys) consider({authored.x, y});
        if (!best)
            for (float x : xs)
                for (float y : ys) consider({x, y});
        if (best) return {{*best, *best + size}, scale};
    }
    return {rect, 1.0f};
}

void KeepClear::VisitFields(FieldVisitor& v) {
    v.Field("layers", layers);
    v.Field("top", top, Range{0, 5000});
    v.Field("besideTop", besideTop, Range{0, 5000});
    v.Field("leftColumn", leftColumn, Range{0, 5000});
    v.Field("rightColumn", rightColumn, Range{0, 5000});
    v.Field("gap", gap, Range{0, 1000});
    v.Field("smallest", smallest, Range{0.05, 1});
}
