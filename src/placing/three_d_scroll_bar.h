#pragma once
// The food shelf: a row of elements (one food set each) below the lunch box, dragged sideways by
// the food placer's ray cast within x in [-negativeXclamp(), 0]. Every frame the row is laid out
// where the camera's ray through the snap image meets the row's level: the sets that still hold
// food, in order, evenly spread over what the screen shows of the row (centred when they all fit,
// the first whole at the left edge when they do not) and no larger than a few to the screen's
// width. The shelf then moves exactly as far as it takes to bring the last set whole on screen,
// so a swipe never leaves it showing nothing. The sets take a new size only once a camera blend
// is over (gliding to it), so that their colliders are not reshaped every frame. A set whose food is all packed leaves the row and
// the others close up, gliding; undo brings it back. Elements that go inactive leave the row for
// good. Without a camera and snap image the row starts at fixedPos.x, one spacing apart, and
// moves 0.75 n - 0.125 for n sets.
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/component.h"
#include "platform/ref.h"

class Camera;
class FieldVisitor;
class FoodItemSet;
class GameObject;
class Image;

// Marks one element of the shelf's row; no data, no behaviour.
class ThreeDScrollElement : public Component {
    TIFFIN_COMPONENT(ThreeDScrollElement)
};

class ThreeDScrollBar : public Component {
    TIFFIN_COMPONENT(ThreeDScrollBar)

    std::vector<Ref<ThreeDScrollElement>> threeDScrollElements;  // display order
    glm::vec3 fixedPos{0.0f, -0.135f, -1.77f};  // first element's local position; z comes from the snap image
    float spacing = 1.0f;
    // For presentation only: whether some of the row lies beyond the left edge of the screen (the
    // shelf can be moved right) or beyond the right edge (it can be moved left).
    bool ScrollRight = false;
    bool ScrollLeft = false;
    // Screen anchor whose position, seen through the shelf camera, gives the row's depth.
    Ref<Image> rectSnap_Image;
    Ref<Camera> threeDScrollCamera;
    // Optional: what the row stands on (where a drag takes hold of the shelf); kept at the row's depth.
    Ref<GameObject> rail;

    Camera* ThreeDScrollCamera() const;
    // How far the shelf may move towards negative x, from the number of sets in the row.
    float negativeXclamp() const { return m_negativeXclamp; }
    // Whether any of the row lies beyond an edge of the screen: a swipe would show more.
    bool MoreBeyondEdge() const { return ScrollLeft || ScrollRight; }

    // 0.75 n - 0.125: the last of n elements can be dragged to where the first one started.
    static float ClampFor(int elementCount);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    struct Edges {
        bool valid;
        float left, right;  // local x of the screen's edges along the row
    };
    static constexpr float kSetHalfWidth = 0.47f;  // half a set's collider and a margin
    static constexpr float kSetMiddleHeight = 0.25f;
    static constexpr float kSetsInView = 3.4f;  // at most this many sets to the screen's width
    static constexpr float kGap = 0.1f;
    static constexpr float kGlideRate = 10.0f;  // per second
    static constexpr float kEdgeSlack = 0.05f;
    static constexpr float kEdgeMargin = 0.03f;  // of the screen's width
    static constexpr float kScaleSnap = 0.002f;  // nearer than this a gliding scale takes the wanted one

    void RemoveMissing(bool alsoInactive);
    // The snap image's pivot on the screen; none without the image or the shelf camera.
    std::optional<glm::vec2> SnapPixels() const;
    float RowDepth(const std::optional<glm::vec2>& snap) const;
    // Whether the shelf camera is blending between two views.
    bool CameraBlending() const;
    // The sets' scale this frame, on the way to `wanted` at `follow` of the way per frame.
    float ScaleFor(float wanted, float follow);
    Edges VisibleEdges(const std::optional<glm::vec2>& snap) const;
    // The local point of the row's level (raised by `aboveRow`) under the screen point at `screenX`
    // and the height of the snap image at `snap`; none when the camera does not see it.
    std::optional<glm::vec3> RowPoint(glm::vec2 snap, float screenX, float aboveRow) const;
    static bool InRow(const ThreeDScrollElement& element);
    void ShowInRow(ThreeDScrollElement& element, bool shown);

    float m_negativeXclamp = 0.0f;
    bool m_laidOut = false;
    float m_scale = 1.0f;  // the sets' scale as laid out
    bool m_scaled = false;
    // Kept from frame to frame so that laying out the row allocates nothing.
    std::vector<ThreeDScrollElement*> m_row;
    std::vector<FoodItemSet*> m_sets;
};
