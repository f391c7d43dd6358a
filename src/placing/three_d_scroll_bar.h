#pragma once
// The food shelf: a row of elements (one food set each) below the lunch box, dragged sideways by
// the food placer's ray cast within x in [-negativeXclamp(), 0]. Every frame the first element is
// pinned at fixedPos, at the depth of the snap image as the shelf camera sees it, and the last one
// one spacing to the right of its neighbour; elements that go inactive leave the row for good.
#include <vector>

#include <glm/vec3.hpp>

#include "platform/component.h"
#include "platform/ref.h"

class Camera;
class FieldVisitor;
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
    // For presentation only: whether there is more shelf to the left or to the right of fixedPos.x.
    bool ScrollRight = false;
    bool ScrollLeft = false;
    // Screen anchor whose position, seen through the shelf camera, gives the row's depth.
    Ref<Image> rectSnap_Image;
    Ref<Camera> threeDScrollCamera;

    Camera* ThreeDScrollCamera() const;
    // How far the shelf may move towards negative x; fixed on the first frame from the row length.
    float negativeXclamp() const { return m_negativeXclamp; }

    // 0.75 n - 0.125: the last of n elements can be dragged to where the first one started.
    static float ClampFor(int elementCount);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void RemoveMissing(bool alsoInactive);
    float RowDepth() const;

    float m_negativeXclamp = 0.0f;
};
