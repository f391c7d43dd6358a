// Mesh and sprite renderers as the game sees them: colours through property blocks, bounds.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"

namespace {

void ExpectVec(const glm::vec3& a, const glm::vec3& b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "component " << i;
}

class RendererTest : public ::testing::Test {
protected:
    Engine engine;
};

TEST_F(RendererTest, PropertyBlockColourOverridesBaseColourUntilCleared) {
    MeshRenderer& r = engine.CreateObject("Aim").AddComponent<MeshRenderer>();
    r.color = {0.2f, 0.4f, 0.6f, 1.0f};
    EXPECT_EQ(r.EffectiveColor(), r.color);

    const glm::vec4 red{1, 0, 0, 1};
    r.SetPropertyBlockColor("_Color", red);
    EXPECT_EQ(r.EffectiveColor(), red);
    EXPECT_EQ(r.color, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));  // the shared colour is untouched

    // Another property does not stand in for the colour.
    r.ClearPropertyBlock();
    r.SetPropertyBlockColor("_EmissionColor", red);
    EXPECT_EQ(r.EffectiveColor(), r.color);

    r.ClearPropertyBlock();
    EXPECT_FALSE(r.HasPropertyBlock());
    EXPECT_EQ(r.EffectiveColor(), r.color);
}

TEST_F(RendererTest, RendererKeepsItsOwnCopyOfAGivenBlock) {
    MeshRenderer& r = engine.CreateObject("Box").AddComponent<MeshRenderer>();
    MaterialPropertyBlock block;
    const int colorId = ShaderProperty::ToID("_Color");
    EXPECT_EQ(colorId, ShaderProperty::ToID("_Color"));
    block.SetColor(colorId, {0, 1, 0, 1});
    r.SetPropertyBlock(block);

    // Clearing the caller's block afterwards leaves the renderer's tint in place.
    block.Clear();
    EXPECT_EQ(r.EffectiveColor(), glm::vec4(0, 1, 0, 1));
    MaterialPropertyBlock readBack;
    r.GetPropertyBlock(readBack);
    EXPECT_EQ(readBack.GetColor("_Color"), glm::vec4(0, 1, 0, 1));
}

TEST_F(RendererTest, WorldBoundsFollowTheTransformAndTheShape) {
    GameObject& parent = engine.CreateObject("Shelf");
    parent.transform().SetLocalPosition({1, 0, 0});
    GameObject& child = parent.CreateChild("Food");
    child.transform().SetLocalPosition({0, 2, 3});
    child.transform().SetLocalScale({2, 1, 1});
    MeshRenderer& r = child.AddComponent<MeshRenderer>();

    ExpectVec(r.bounds().min, {0.0f, 1.5f, 2.5f});
    ExpectVec(r.bounds().max, {2.0f, 2.5f, 3.5f});

    // A quarter turn about y swaps the x and z extents.
    child.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    ExpectVec(r.bounds().size(), {1.0f, 1.0f, 2.0f});

    // Changing the shape changes the mesh behind the bounds.
    r.shape.kind = MeshKind::Hemisphere;
    ExpectVec(r.localBounds().min, {-0.5f, 0.0f, -0.5f});
}

TEST_F(RendererTest, SpriteBoundsAreItsSizeInTheObjectsPlane) {
    GameObject& go = engine.CreateObject("Background");
    go.transform().SetLocalPosition({0, 0, 5});
    go.transform().SetLocalScale({3, 2, 1});
    SpriteRenderer& s = go.AddComponent<SpriteRenderer>();
    s.size = {1.0f, 2.0f};
    ExpectVec(s.bounds().size(), {3.0f, 4.0f, 0.0f});
    ExpectVec(s.bounds().center(), {0.0f, 0.0f, 5.0f});
}

}  // namespace
