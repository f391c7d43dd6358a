#include "presentation/box_framing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/safe_area.h"
#include "presentation/camera_switcher.h"
#include "presentation/resolution_handler.h"

void BoxFraming::VisitFields(FieldVisitor& v) {
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("fieldOfView", fieldOfView, Range{0, 179});  // 0: the screen fit's lens
    v.Field("openMin", openMin);
    v.Field("openMax", openMax);
    v.Field("closedMin", closedMin);
    v.Field("closedMax", closedMax);
}

std::vector<ScreenRect> PlayArea::Regions() const {
    const glm::vec2 screen = Screen::size();
    const ScreenRect safe = ScreenInsets::SafeRect();
    const float unit = Canvas::ScaleFactorFor(screen, Canvas::kReferenceResolution, 0.5f);
    const float bottom = safe.min.y + shelfBand * safe.size().y;
    const float side = sideMargin * screen.x;
    std::vector<ScreenRect> regions{{{side, bottom}, {screen.x - side, std::max(bottom, std::min(safe.max.y, screen.y - top * unit))}}};
    const float left = leftColumn * unit, right = screen.x - rightColumn * unit;
    if (besideTop > 0.0f && right > left) regions.push_back({{left, bottom}, {right, std::max(bottom, screen.y - besideTop * unit)}});
    return regions;
}

glm::vec3 BoxFraming::CameraPosition() const { return transform().position() + position; }

BoxFraming::Pose BoxFraming::FittedPose(const PlayArea& area, float lens, bool open) const {
    const glm::vec3 lo = open ? openMin : closedMin, hi = open ? openMax : closedMax;
    std::array<glm::vec3, 8> corners;
    for (int c = 0; c < 8; ++c) corners[c] = transform().TransformPoint({c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z});
    const Pose authored{CameraPosition(), rotation};
    const glm::vec2 screen = Screen::size();
    if (screen.x <= 0.0f || screen.y <= 0.0f || lens <= 0.0f) return authored;
    // How steeply the authored pose looks at the box, and how far its own view turns from that.
    const glm::vec3 toBox = transform().position() - authored.position;
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // Pitches in the camera's own upright plane (box cameras are not turned about the vertical).
    // A camera stood further off for a wide screen's longer lens looks more nearly straight down,
    // so that the front wall hides no more of the floor than it does on a phone.
    const float narrowing = std::min(1.0f, kWidestPhoneAspect / (screen.x / screen.y));
    const float authoredRay = std::atan2(-toBox.y, toBox.z);
    const float rayPitch = authoredRay + (glm::half_pi<float>() - authoredRay) * (1.0f - narrowing * narrowing);
    const float ownPitch = std::atan2(-forward.y, forward.z);
    const float aspect = screen.x / screen.y;
    const float t = std::tan(glm::radians(lens) * 0.5f);
    std::optional<Pose> best;
    float nearest = std::numeric_limits<float>::max();
    for (const ScreenRect& region : area.Regions()) {
        const glm::vec2 low = region.min / screen * 2.0f - 1.0f, high = region.max / screen * 2.0f - 1.0f;
        const glm::vec2 middle = (low + high) * 0.5f;
        // Only up and down: a camera turned sideways would tilt the table and the shelf.
        const float down = rayPitch - ownPitch + std::atan(middle.y * t);
        const glm::quat turned = rotation * glm::angleAxis(down, glm::vec3(1.0f, 0.0f, 0.0f));
        const std::optional<glm::vec3> at = FitCamera(corners, turned, lens, aspect, low, high);
        // The nearer camera shows the box larger.
        if (!at || glm::distance(*at, transform().position()) >= nearest) continue;
        nearest = glm::distance(*at, transform().position());
        best = Pose{*at, turned};
    }
    return best.value_or(authored);
}

void BoxFraming::Apply(Camera& camera) const {
    if (fieldOfView > 0.0f) camera.fieldOfView = fieldOfView;
    camera.fieldOfView = WideScreenLens(camera.fieldOfView);
    const Pose pose = FittedPose(PlayArea::Phone(), camera.fieldOfView, true);
    camera.transform().SetPosition(pose.position);
    camera.transform().SetRotation(pose.rotation);
}

float BoxFraming::Lens() const {
    if (fieldOfView > 0.0f) return fieldOfView;
    // None of its own: the one the screen fit gives this screen.
    const Camera* camera = Camera::main();
    if (const ResolutionHandler* fit = Engine::Get().FindObjectOfType<ResolutionHandler>(); fit && camera)
        if (const ResolutionCamData* row = fit->RowFor(camera->aspect())) return row->FOV;
    return camera ? camera->fieldOfView : 60.0f;
}

float BoxFraming::WideScreenLens(float lens) {
    // A box as large on a wide screen as on a phone is seen with wider angles at its sides, where
    // the walls and dividers would hide the slots next to them: a longer lens, from further
    // away, looks down on them as steeply as a phone's view does.
    const glm::vec2 screen = Screen::size();
    if (screen.y <= 0.0f || lens <= 0.0f) return lens;
    const float narrowing = std::min(1.0f, kWidestPhoneAspect / (screen.x / screen.y));
    if (narrowing >= 1.0f) return lens;
    return glm::degrees(2.0f * std::atan(std::tan(glm::radians(lens) * 0.5f) * narrowing));
}

void BoxFraming::Frame() {
    m_framedFor = {Screen::size(), ScreenInsets::SafeRect()};
    // Where a camera rig drives the camera, its box-bound views take the framing and the camera's
    // own lens stays as the screen fit set it.
    if (CameraSwitcher* rig = Engine::Get().FindObjectOfType<CameraSwitcher>()) {
        const float lens = Lens(), used = WideScreenLens(lens);
        rig->FrameBox(FittedPose(PlayArea::Phone(), used, true), FittedPose(PlayArea::Tablet(), used, true),
                      FittedPose(PlayArea::Closed(), used, false), used != lens ? used : fieldOfView);
        return;
    }
    if (Camera* camera = Camera::main()) Apply(*camera);
}

void BoxFraming::OnActivate() { Frame(); }

void BoxFraming::OnLateFrame() {
    if (!(m_framedFor == Framed{Screen::size(), ScreenInsets::SafeRect()})) Frame();
}

float BoxFraming::DepthToPlane(glm::vec3 position, glm::quat rotation, float fieldOfView, float screenHeight, float planeY) {
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    // The ray at one unit of depth: forward plus the screen point's offset from the centre.
    const float offset = (2.0f * screenHeight - 1.0f) * std::tan(glm::radians(fieldOfView) * 0.5f);
    const glm::vec3 step = forward + up * offset;
    if (std::abs(step.y) < 1e-6f) return 0.0f;
    return (planeY - position.y) / step.y;
}

std::optional<glm::vec3> BoxFraming::FitCamera(std::span<const glm::vec3> points, glm::quat rotation, float fieldOfView, float aspect,
                                               glm::vec2 low, glm::vec2 high) {
    if (points.empty() || high.x <= low.x || high.y <= low.y || fieldOfView <= 0.0f || aspect <= 0.0f) return std::nullopt;
    // In the camera's frame a point p seen from c lands at ((p - c).xy / ((p.z - c.z) * tan)):
    // for a given depth of the camera, each point allows an interval of c.x and of c.y.
    const glm::quat toView = glm::inverse(rotation);
    std::vector<glm::vec3> local;
    float nearest = std::numeric_limits<float>::max();
    for (const glm::vec3& p : points) {
        local.push_back(toView * p);
        nearest = std::min(nearest, local.back().z);
    }
    const float ty = std::tan(glm::radians(fieldOfView) * 0.5f), tx = ty * aspect;
    const auto fits = [&](float cz, glm::vec2& at) {
        glm::vec2 lo(-std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::max());
        for (const glm::vec3& p : local) {
            const float depth = p.z - cz;
            if (depth <= 0.0f) return false;
            lo = glm::max(lo, glm::vec2(p.x - high.x * depth * tx, p.y - high.y * depth * ty));
            hi = glm::min(hi, glm::vec2(p.x - low.x * depth * tx, p.y - low.y * depth * ty));
        }
        if (lo.x > hi.x || lo.y > hi.y) return false;
        at = (lo + hi) * 0.5f;
        return true;
    };
    // Nearer than this the camera would be among the points; farther back, everything fits.
    float nearZ = nearest - 0.3f, farZ = nearZ - 1.0f;
    glm::vec2 at;
    if (fits(nearZ, at)) return rotation * glm::vec3(at, nearZ);
    for (int i = 0; i < 30 && !fits(farZ, at); ++i) farZ = nearZ - (nearZ - farZ) * 2.0f;
    if (!fits(farZ, at)) return std::nullopt;
    for (int i = 0; i < 40; ++i) {
        const float mid = (nearZ + farZ) * 0.5f;
        glm::vec2 m;
        if (fits(mid, m)) farZ = mid;
        else nearZ = mid;
    }
    fits(farZ, at);
    return rotation * glm::vec3(at, farZ);
}
