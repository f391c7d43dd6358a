#pragma once
// Where the main camera stands while one lunch box is played. Each box layout gives the camera's
// look (its rotation, and its lens if it has one of its own) and the box's bounds with the lid
// open and shut; the camera is then placed, on whatever screen the game is on, as near the box as
// it can while the whole box lies inside the part of the screen the box may take: below the
// header and the day's buttons, above the shelf, clear of the banner. The authored position is
// where the camera starts a day, before any box is framed.
//
// Who sets the lens: a framing with a field of view wins over the screen fit (ResolutionHandler's
// aspect table) while its box is in play, since the look was chosen with that lens. A framing
// without one (0) leaves the camera's own lens, the one the screen fit set; so do the views that
// no box frames (the showcase). On a screen wider than a 16:9 phone either lens is narrowed (see
// WideScreenLens).
#include <optional>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/component.h"
#include "platform/ui/rect.h"
#include "presentation/camera_switcher.h"

class Camera;
class FieldVisitor;

// The part of the screen a box may take, in canvas units of the reference phone (1080 x 2340)
// and in fractions of the uncovered screen (the screen less the banner).
struct PlayArea {
    float top = 425.0f;  // kept under the top edge: the header, the day's buttons, the target picture
    float shelfRow = 0.165f;  // the shelf row's middle, up from the bottom of the uncovered screen
    float shelfBand = 0.27f;  // kept for the shelf below the box
    float sideMargin = 0.04f;  // of the width, on each side
    // On a wide screen the box may instead stand between the target picture (left) and the
    // buttons (right), from just under the header: whichever of the two shows it larger.
    float besideTop = 220.0f;  // 0: never beside them
    float leftColumn = 640.0f, rightColumn = 450.0f;

    static PlayArea Phone() { return {}; }
    // A tablet's shelf takes less of its taller screen, and its view comes nearer the edges.
    static PlayArea Tablet() { return {425.0f, 0.165f, 0.235f, 0.025f}; }
    // The shut box waits for its tap below the day's progress bar.
    static PlayArea Closed() { return {545.0f, 0.165f, 0.27f, 0.04f, 0.0f}; }

    // The regions, in pixels, the box may take on the current screen (one or two).
    std::vector<ScreenRect> Regions() const;
};

class BoxFraming : public Component {
    TIFFIN_COMPONENT(BoxFraming)

    glm::vec3 position{0.0f, 4.6f, -4.1f};  // of the camera, relative to the box: where a day starts
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // of the camera (Euler degrees in scene files)
    float fieldOfView = 0.0f;  // vertical, degrees; 0: none, the screen fit's holds
    // What the camera must show, relative to the box: with the lid open (while food is placed)
    // and shut (the closed-box view, with the hint that floats above the lid).
    glm::vec3 openMin{-1.0f, 0.0f, -1.0f}, openMax{1.0f, 1.0f, 1.0f};
    glm::vec3 closedMin{-1.0f, 0.0f, -1.0f}, closedMax{1.0f, 1.0f, 1.0f};

    using Pose = CameraSwitcher::BoxView;
    glm::vec3 CameraPosition() const;
    // Where the camera stands, with `lens` (degrees) on the current screen, to show the box open
    // (or shut) as large as `area` lets it. The camera tilts by the angle at which it sees the
    // middle of the region, so that it looks down on the box as steeply as the authored pose does
    // (walls hide no slot). The authored pose when nothing fits.
    Pose FittedPose(const PlayArea& area, float lens, bool open) const;
    // Puts `camera` where this framing wants it on a phone.
    void Apply(Camera& camera) const;
    // The lens the box is seen with on the current screen: `lens` on phones; on screens wider than
    // a 16:9 phone a longer one (narrower by the ratio of the aspects), so that the view looks down
    // on the box's sides as steeply as a phone's.
    static float WideScreenLens(float lens);
    static constexpr float kWidestPhoneAspect = 0.6f;

    // How far in front of a camera at `position` with `rotation` and `fieldOfView` the ray through
    // the screen point at `screenHeight` (a fraction of the height, from the bottom; centred
    // across) meets the level plane y = `planeY`: the depth at which a screen anchor puts a row
    // of things standing on that plane.
    static float DepthToPlane(glm::vec3 position, glm::quat rotation, float fieldOfView, float screenHeight, float planeY);

    // The position of a camera with `rotation`, a vertical `fieldOfView` (degrees) and `aspect`
    // nearest the points that puts every one of them inside the normalised screen rect
    // [`low`, `high`] (-1 to 1 on each axis), centred along the axis with room to spare; none if
    // the rect is empty.
    static std::optional<glm::vec3> FitCamera(std::span<const glm::vec3> points, glm::quat rotation, float fieldOfView, float aspect,
                                              glm::vec2 low, glm::vec2 high);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnActivate() override;
    // A window resized or turned, or the banner come or gone: the box is framed anew.
    void OnLateFrame() override;

private:
    // Frames the camera rig's views (or, without a rig, the camera) for this screen.
    void Frame();
    float Lens() const;

    struct Framed {
        glm::vec2 screen{0.0f};
        ScreenRect safe;
        bool operator==(const Framed&) const = default;
    };
    Framed m_framedFor;
};
