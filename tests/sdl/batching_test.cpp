// A box full of food is drawn in a handful of calls: one instanced draw per mesh and winding in
// each pass, whatever the number of items, and every item still shows in its own colour, mirrored
// ones and see-through ones included.
#include "sdl/sdl_fixture.h"

namespace {

using namespace scene_colors;

class BatchingTest : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        if (IsSkipped()) return;
        BuildWorld();
    }
    int MeshDrawCalls() {
        Draw();
        return renderer().stats().drawCalls;
    }
};

TEST_F(BatchingTest, ManyItemsOfOneMeshCostOneCallPerPass) {
    const int before = MeshDrawCalls();
    GameObject& box = *world->Find("LunchBox");
    // A grid of green sugar cubes in the box, every other one mirrored, which winds the other way.
    std::vector<MeshRenderer*> cubes;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 at{-1.1f + 0.44f * static_cast<float>(i), 0.22f, -0.6f + 0.4f * static_cast<float>(k)};
            const float flip = (i + k) % 2 ? -1.0f : 1.0f;
            cubes.push_back(&Mesh(box, "Cube", MeshKind::Cube, at, {0.2f * flip, 0.2f, 0.2f}, {0.1f, 0.8f, 0.2f, 1.0f}));
        }
    tomato->SetEnabled(false);
    cheese->SetEnabled(false);
    engine.RunFrames(1, 1.0 / 60.0);

    const Picture p = Draw();
    // The new mesh in both windings for the camera, once more for the shadow pass; the two
    // meshes switched off leave two calls in each pass.
    EXPECT_EQ(renderer().stats().drawCalls, before + 3 - 4);
    EXPECT_EQ(renderer().stats().shadowCasters, 6 + 24);
    for (const MeshRenderer* cube : cubes) {
        const glm::vec3 top = cube->transform().position() + glm::vec3(0.0f, 0.1f, 0.0f);
        const glm::vec3 c = PixelColor(p, PixelOf(top));
        EXPECT_GT(Lead(c, 1), 0.2f) << "cube at " << top.x << ", " << top.z << ": " << c.r << " " << c.g << " " << c.b;
    }

    // A see-through item is drawn on its own, back to front, over what it covers.
    MeshRenderer& glass = Mesh(box, "Glass", MeshKind::Cube, {0.0f, 0.6f, 0.0f}, glm::vec3(0.5f), {0.9f, 0.1f, 0.1f, 0.5f});
    (void)glass;
    engine.RunFrames(1, 1.0 / 60.0);
    const Picture q = Draw();
    const glm::vec3 tinted = PixelColor(q, PixelOf({0.0f, 0.85f, 0.0f}));
    EXPECT_GT(tinted.r, tinted.b) << tinted.r << " " << tinted.g << " " << tinted.b;
    EXPECT_EQ(renderer().stats().drawCalls, before + 3 - 4 + 1);
}

}  // namespace
