// The day-end showcase as a player sees it, offscreen: the bot packs the first day and puts its
// boxes on show; then every box stands on its desk's place point, drawn there in its colour, and
// the school has replaced the kitchen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/windowed.h"
#include "box/lunch_box.h"
#include "flow/game_manager.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render/mesh_renderer.h"
#include "platform/screen.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/screenshot.h"
#include "sdl/sdl_fixture.h"
#include "showcase/lunch_box_place_offset.h"
#include "showcase/lunch_box_place_point.h"
#include "showcase/lunch_box_placer.h"
#include "support/temp_dir.h"

namespace {

constexpr double kFrame = kHeadlessFrameTime;

glm::vec3 Chroma(glm::vec3 c) { return c / std::max(c.r + c.g + c.b, 1e-3f); }

TEST(ShowcasePicture, EveryBoxStandsOnItsPlacePointAndIsDrawnThere) {
    TempDir data;
    RunOptions o = WindowTestOptions(data);
    o.mute = true;
    o.autoplay = true;
    const WindowConfig w = HiddenWindow();
    std::unique_ptr<WindowedGame> game;
    try {
        game = std::make_unique<WindowedGame>(o, w);
    } catch (const WindowError& e) { GTEST_SKIP() << "no window: " << e.what(); }
    // The day is played without drawing (the bot reads the scene, not the picture), up to the
    // moment the last box has been sent and has opened on its desk.
    Engine& engine = game->app().engine();
    const auto placer = [&] { return engine.FindObjectOfType<LunchBoxPlacer>(); };
    while (engine.time() < 200.0 && !(placer() && placer()->State == LuncBoxPlacerState::AllBoxesPlaced)) engine.Frame(kFrame);
    ASSERT_TRUE(placer() && placer()->State == LuncBoxPlacerState::AllBoxesPlaced) << "the showcase did not finish";
    EXPECT_EQ(GameManager::Instance()->State, GameState::ShowCaseLunchBoxes);
    for (int i = 0; i < 90; ++i) engine.Frame(kFrame);  // the last box lands and opens; the camera is at rest
    ASSERT_TRUE(game->Step(kFrame));
    const Picture p = game->renderer().ReadPicture();
    if (const char* out = std::getenv("TIFFIN_SHOWCASE_PNG")) WritePng(out, p);
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 55.0f)
        << "the showcase keeps the lens the aspect table gave this tall phone, whatever the boxes framed";

    int boxes = 0;
    for (LunchBox* box : engine.FindObjectsOfType<LunchBox>()) {
        ++boxes;
        SCOPED_TRACE(box->gameObject().name);
        EXPECT_EQ(box->PlaceState, LunchBoxShowCaseState::Placed);
        EXPECT_EQ(box->State, LunchBoxState::Open);
        const auto* point = dynamic_cast<LunchBoxPlacePoint*>(box->BoxPlacePoint.Get());
        ASSERT_NE(point, nullptr);
        const glm::vec3 rest = point->transform().position() + box->gameObject().GetComponent<LunchBoxPlaceOffset>()->Offset();
        EXPECT_LT(glm::distance(box->transform().position(), rest), 1e-4f);
        // Its front wall is seen where it stands, in its colour.
        const MeshRenderer* wall = box->gameObject().Find("WallFront")->GetComponent<MeshRenderer>();
        const glm::vec3 s = camera->WorldToScreenPoint(wall->gameObject().transform().position());
        ASSERT_GT(s.z, 0.0f);
        ASSERT_TRUE(s.x >= 0 && s.y >= 0 && s.x < p.width && s.y < p.height) << "off screen at " << s.x << ", " << s.y;
        const glm::vec3 seen = PixelColor(p, {static_cast<int>(s.x), p.height - 1 - static_cast<int>(s.y)});
        EXPECT_LT(glm::distance(Chroma(seen), Chroma(glm::vec3(wall->EffectiveColor()))), 0.08f)
            << "seen " << seen.r << " " << seen.g << " " << seen.b;
    }
    EXPECT_EQ(boxes, 4);
    EXPECT_FALSE(engine.scenes().activeScene()->Find("Environment/Kitchen")->activeSelf());
    EXPECT_TRUE(engine.scenes().activeScene()->Find("Environment/School")->activeSelf());
}

}  // namespace
