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
    int CameraCalls() const { return s_renderer->stats().drawCalls - s_renderer->stats().shadowDrawCalls; }
};

TEST_F(BatchingTest, ManyItemsOfOneMeshCostOneCallPerPass) {
    Draw();
    const int before = CameraCalls();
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
    // The new mesh in both windings; the two meshes switched off leave two calls. The shadow
    // pass draws the box's mesh and the cubes' once each.
    EXPECT_EQ(CameraCalls(), before + 2 - 2);
    EXPECT_EQ(renderer().stats().shadowDrawCalls, 2);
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
    EXPECT_EQ(CameraCalls(), before + 2 - 2 + 1);
}

TEST_F(BatchingTest, TheShadowMapIsDrawnAgainOnlyWhenACasterMoves) {
    Draw();
    const Picture fresh = Draw();
    EXPECT_TRUE(renderer().stats().shadowMapReused);
    EXPECT_EQ(renderer().stats().shadowDrawCalls, 0);

    // The tomato rolls aside: its shadow goes with it.
    const glm::vec3 centre = tomato->transform().position();
    const glm::vec3 d = light->direction();
    const glm::vec3 shadowAt = centre + d * ((0.1f - centre.y) / d.y) + glm::vec3(-0.2f, 0.0f, 0.0f);
    tomato->transform().SetLocalPosition(tomato->transform().localPosition() + glm::vec3(0.0f, 0.0f, 0.6f));
    engine.RunFrames(1, 1.0 / 60.0);
    const Picture moved = Draw();
    EXPECT_FALSE(renderer().stats().shadowMapReused);
    EXPECT_GT(PixelColor(moved, PixelOf(shadowAt)).b, PixelColor(fresh, PixelOf(shadowAt)).b * 1.1f) << "the old shadow is gone";

    // Back where it was, the picture is the first one again.
    tomato->transform().SetLocalPosition(tomato->transform().localPosition() - glm::vec3(0.0f, 0.0f, 0.6f));
    engine.RunFrames(1, 1.0 / 60.0);
    const Picture back = Draw();
    EXPECT_EQ(back.rgba, fresh.rgba);
}

}  // namespace
