// The renderer draws what the scene holds: meshes in their colours with lights and shadows, the
// switches of renderers and cameras, the interface on top, and the front end's placeholders.
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "platform/feedback/feedback_queue.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/sdl/feedback_effects.h"
#include "sdl/sdl_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace scene_colors;

// The weights add up to 1, so white gives 1 and black 0. Pure red gives only 0.299 and pure green
// 0.587, which matters wherever a threshold below is meant to tell dark from coloured.
float Luminance(glm::vec3 c) { return glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f)); }

// Counts pixels in a half-open box, max excluded, cut to the picture's edges. Picture rows run
// downwards while screen y runs upwards, so callers with a screen rect pass its top left corner as
// min and its bottom right as max; the other way round the loops would not run and the count would
// be 0.
int CountWhere(const Picture& p, glm::ivec2 min, glm::ivec2 max, const std::function<bool(glm::vec3)>& pred) {
    int n = 0;
    for (int y = std::max(min.y, 0); y < std::min(max.y, p.height); ++y)
        for (int x = std::max(min.x, 0); x < std::min(max.x, p.width); ++x) n += pred(PixelColor(p, {x, y})) ? 1 : 0;
    return n;
}
// Searches the whole picture, so the count serves as a measure of the drawn tomato's area: it
// grows with a scale punch and falls to nearly nothing when something covers the game.
int RedPixels(const Picture& p) {
    // The tomato's red, not the orange of the buttons.
    return CountWhere(p, {0, 0}, {p.width, p.height}, [](glm::vec3 c) { return Lead(c, 0) > 0.35f && c.g < 0.35f; });
}

class RendererTest : public SdlFixture {
protected:
    // A skip in the base only leaves the base's own SetUp, so it is asked about again here before
    // anything is built. One frame runs after the scene is complete, ahead of each test's first
    // Draw.
    void SetUp() override {
        SdlFixture::SetUp();
        if (IsSkipped()) return;
        BuildWorld();
        BuildCanvas();
        engine.RunFrames(1, 1.0 / 60.0);
    }
};

TEST_F(RendererTest, DrawsTheBoxTheFoodAndTheInterfaceInTheirColours) {
    next->interactable = false;
    const Picture p = Draw();
    ASSERT_EQ(p.width, 540);
    ASSERT_EQ(p.height, 1170);

    // The camera's background where nothing stands (left of the title, above the table).
    EXPECT_LT(glm::distance(PixelColor(p, {8, 200}), glm::vec3(kBackground)), 0.03f);
    // Box and food stand out from the background and the table in their own hues, lit.
    const glm::vec3 floor = PixelColor(p, PixelOf({0.0f, 0.1f, -0.6f}));
    const glm::vec3 tomatoTop = PixelColor(p, PixelOf({-0.7f, 0.79f, 0.0f}));
    const glm::vec3 cheeseTop = PixelColor(p, PixelOf({0.65f, 0.6f, 0.1f}));
    EXPECT_GT(Lead(floor, 2), 0.25f) << "box floor";
    EXPECT_GT(Lead(tomatoTop, 0), 0.35f) << "tomato";
    EXPECT_GT(cheeseTop.r, 0.7f);
    EXPECT_GT(cheeseTop.g, 0.6f);
    EXPECT_LT(cheeseTop.b, 0.4f) << "cheese";
    // Lit, not flat: the tomato's top faces the light more than its bottom rim does.
    EXPECT_GT(Luminance(tomatoTop), Luminance(PixelColor(p, PixelOf({-0.7f, 0.274f, -0.3f}))));

    // The title's words: dark pixels inside its rect, in the label's colour.
    const ScreenRect t = title->gameObject().GetComponent<RectTransform>()->screenRect();
    const int dark = CountWhere(p, PixelOfScreen({t.min.x, t.max.y}), PixelOfScreen({t.max.x, t.min.y}),
                                [](glm::vec3 c) { return Luminance(c) < 0.2f; });
    EXPECT_GT(dark, 800);

    // The bar shows half of itself: green on the left, the white track on the right.
    const ScreenRect b = bar->gameObject().GetComponent<RectTransform>()->screenRect();
    const float y = b.center().y;
    EXPECT_GT(Lead(PixelColor(p, PixelOfScreen({glm::mix(b.min.x, b.max.x, 0.25f), y})), 1), 0.3f);
    EXPECT_GT(Luminance(PixelColor(p, PixelOfScreen({glm::mix(b.min.x, b.max.x, 0.75f), y}))), 0.95f);

    // An interactable button in its colour; a switched-off one greyed out.
    const auto centre = [&](Button* button) {
        return PixelColor(p, PixelOfScreen(button->gameObject().GetComponent<RectTransform>()->screenRect().center()));
    };
    EXPECT_LT(glm::distance(centre(undo), glm::vec3(kButton)), 0.05f);
    EXPECT_LT(centre(next).r - centre(next).b, 0.35f) << "a disabled button keeps its full colour";

    std::set<uint32_t> colours;
    for (size_t i = 0; i < p.rgba.size(); i += size_t{4} * 7) colours.insert(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]);
    EXPECT_GT(colours.size(), 200u) << "the picture is one flat colour";
}

TEST_F(RendererTest, AnOutlinedLabelHasARingOfItsOutlineColourRoundItsGlyphs) {
    // The title's dark words over the pale canvas, first plain, then with a thick red outline.
    const ScreenRect t = title->gameObject().GetComponent<RectTransform>()->screenRect();
    // Counts over the title's rect alone, with the same box and thresholds before and after, so
    // that the outline is the only thing that can raise the number.
    const auto reddish = [&](const Picture& p) {
        return CountWhere(p, PixelOfScreen({t.min.x, t.max.y}), PixelOfScreen({t.max.x, t.min.y}),
                          [](glm::vec3 c) { return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f; });
    };
    EXPECT_LT(reddish(Draw()), 20);
    title->outlineColor = {1.0f, 0.0f, 0.0f, 1.0f};
    title->outlineWidth = 4.0f;
    const Picture outlined = Draw();
    EXPECT_GT(reddish(outlined), 400);
    // Pure red has a luminance of 0.299 and so is not counted as dark here. What passes 0.2 is the
    // glyphs' own colour, which would vanish if the outline were drawn over them.
    const int dark = CountWhere(outlined, PixelOfScreen({t.min.x, t.max.y}), PixelOfScreen({t.max.x, t.min.y}),
                                [](glm::vec3 c) { return Luminance(c) < 0.2f; });
    EXPECT_GT(dark, 400) << "the glyphs themselves are drawn over their outline";
}

// Whatever a label is given (a megabyte of text in a narrow widget), it is drawn cut at the
// renderer's cap with one warning, and its words still show: laying out the whole would stall the
// window for minutes.
TEST_F(RendererTest, ALabelOfAMegabyteIsDrawnCutWithAWarning) {
    std::vector<std::string> warnings;
    Log::AddListener(this, [&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Warning) warnings.push_back(m);
    });
    std::string huge;
    while (huge.size() < (1u << 20)) huge += "lunch ";
    title->SetText(huge);
    const ScreenRect t = title->gameObject().GetComponent<RectTransform>()->screenRect();
    const Picture p = Draw();
    Draw();
    Log::RemoveListener(this);
    ASSERT_EQ(warnings.size(), 1u) << "said once, not every frame";
    EXPECT_NE(warnings[0].find("drawn cut at " + std::to_string(TextLabel::kMaxRenderedChars)), std::string::npos) << warnings[0];
    EXPECT_GT(CountWhere(p, PixelOfScreen({t.min.x, t.max.y}), PixelOfScreen({t.max.x, t.min.y}),
                         [](glm::vec3 c) { return Luminance(c) < 0.2f; }),
              100)
        << "the label's first words are drawn";
}

// One change to the scene and the colour it should leave at a fixed pixel. The function takes the
// base fixture because RendererSwitches is declared further down; the table's lambdas cast it
// back, which holds as long as only RendererSwitches runs these cases.
struct SwitchCase {
    const char* name;
    std::function<void(RendererTest&)> apply;
    int leadingChannel;  // of the pixel where the tomato's centre is drawn: 0 red, 1 green, 2 blue
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the object's raw bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

// The table's lambdas are not members of the fixture, so they reach its tomato and camera through
// these public accessors.
class RendererSwitches : public RendererTest, public ::testing::WithParamInterface<SwitchCase> {
public:
    MeshRenderer& Tomato() { return *tomato; }
    Camera& MainCamera() { return *camera; }
};

// The change is applied before the first Draw, and every case reads the same pixel. Red means the
// tomato in its material's colour, green the tomato recoloured, and blue the box floor seen where
// the tomato is not drawn.
TEST_P(RendererSwitches, DecideWhatIsDrawn) {
    GetParam().apply(*this);
    const Picture p = Draw();
    const glm::vec3 c = PixelColor(p, PixelOf({-0.7f, 0.45f, -0.36f}));
    EXPECT_GT(Lead(c, GetParam().leadingChannel), 0.2f) << c.r << " " << c.g << " " << c.b;
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, RendererSwitches,
    ::testing::Values(SwitchCase{"MaterialColour", [](RendererTest&) {}, 0},
                      SwitchCase{"PropertyBlockColourWins",
                                 [](RendererTest& t) {
                                     // Green leads this colour, 0.9 against 0.1 and 0.2, so
                                     // channel 1 can only win if the property block overrides the
                                     // red material.
                                     static_cast<RendererSwitches&>(t).Tomato().SetPropertyBlockColor("_Color", {0.1f, 0.9f, 0.2f, 1.0f});
                                 },
                                 1},
                      // Hidden, the box floor behind it shows.
                      SwitchCase{"DisabledRendererIsNotDrawn",
                                 [](RendererTest& t) { static_cast<RendererSwitches&>(t).Tomato().SetEnabled(false); }, 2},
                      SwitchCase{"CameraLeavesOutALayer",
                                 [](RendererTest& t) {
                                     auto& s = static_cast<RendererSwitches&>(t);
                                     // The tomato moves to layer 5 and the camera is then limited
                                     // to the name of layer 0. Both steps are needed: the box must
                                     // stay visible, for its blue floor is what the case expects
                                     // to see.
                                     s.Tomato().gameObject().SetLayer(5);
                                     s.MainCamera().cullingLayers = {Layers::LayerToName(0)};
                                 },
                                 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether the tomato casts, whether the box floor receives, and whether the floor should then be
// darker than without a shadow. It should be only when both switches are on.
struct ShadowCase {
    bool cast;
    bool receive;
    bool darker;
};

class ShadowSwitches : public RendererTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowSwitches, FollowEachRenderer) {
    // Where the tomato's shadow falls on the box floor (along the light from its centre), a little
    // to the left, where the tomato itself does not hide it from the camera.
    const glm::vec3 centre = tomato->transform().position();
    const glm::vec3 d = light->direction();
    // Follows the light from the tomato's centre down to height 0.1, the box floor. With a centre
    // at 0.45 and d.y at -0.7 the factor is (0.1 - 0.45) / -0.7 = 0.5, so half of d is added. The
    // light must not be horizontal, or this divides by zero.
    const glm::vec3 onFloor = centre + d * ((0.1f - centre.y) / d.y);
    const glm::vec3 probe = onFloor + glm::vec3(-0.2f, 0.0f, 0.0f);
    // The reference is measured in the same scene at the same pixel, with the caster switched off.
    // Each case is compared with its own lit floor, so the thresholds do not depend on the light's
    // strength or the floor's colour.
    tomato->castShadows = false;
    const float lit = Luminance(PixelColor(Draw(), PixelOf(probe)));

    tomato->castShadows = GetParam().cast;
    boxFloor->receiveShadows = GetParam().receive;
    const float now = Luminance(PixelColor(Draw(), PixelOf(probe)));
    // A shadow has to take at least 15 percent off: a floor lit to 0.6 must drop below 0.51.
    // Without one the two readings may differ by 0.02 at most.
    if (GetParam().darker) EXPECT_LT(now, lit * 0.85f);
    else EXPECT_NEAR(now, lit, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Renderers, ShadowSwitches,
                         ::testing::Values(ShadowCase{true, true, true}, ShadowCase{false, true, false}, ShadowCase{true, false, false}),
                         [](const auto& info) {
                             // Builds names such as CastsOnAReceiver from the two switches. Names
                             // must be unique within the suite, so two cases may not share the
                             // same pair.
                             return std::string(info.param.cast ? "Casts" : "DoesNotCast") +
                                    (info.param.receive ? "OnAReceiver" : "OnANonReceiver");
                         });

int PixelsThatDiffer(const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) n += std::memcmp(&a.rgba[i], &b.rgba[i], 3) != 0 ? 1 : 0;
    return n;
}

// One edit to the scene that must make the renderer draw the world anew. Some edits go through
// setters, others just assign a member such as castShadows or intensity, and no engine frame runs
// before the next Draw, so the renderer has to notice both kinds by itself.
struct WorldChange {
    const char* name;
    std::function<void(RendererTest&)> apply;
};
void PrintTo(const WorldChange& c, std::ostream* os) { *os << c.name; }

class WorldChanges : public RendererTest, public ::testing::WithParamInterface<WorldChange> {
public:
    MeshRenderer& Tomato() { return *tomato; }
    Camera& MainCamera() { return *camera; }
    Light& Sun() { return *light; }
};

// Four pictures: two of the untouched scene, then two after the change. The second of each pair
// must reuse the world and match its partner exactly, which shows that the reuse begins again
// after a change and does not stay off.
TEST_P(WorldChanges, DrawTheWorldAgainWhileAStillOneIsKept) {
    const Picture first = Draw();
    const Picture still = Draw();
    EXPECT_TRUE(renderer().stats().worldReused);
    EXPECT_EQ(PixelsThatDiffer(first, still), 0);

    GetParam().apply(*this);
    const Picture changed = Draw();
    EXPECT_FALSE(renderer().stats().worldReused);
    // The flag alone would not be enough: a world drawn again from stale data would clear
    // worldReused and still look the same. Hence the pictures must differ too, by more than 50
    // pixels.
    EXPECT_GT(PixelsThatDiffer(still, changed), 50);
    const Picture again = Draw();
    EXPECT_TRUE(renderer().stats().worldReused);
    EXPECT_EQ(PixelsThatDiffer(changed, again), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, WorldChanges,
    ::testing::Values(WorldChange{"FoodMoves",
                                  [](RendererTest& t) {
                                      auto& tomato = static_cast<WorldChanges&>(t).Tomato().transform();
                                      tomato.SetLocalPosition(tomato.localPosition() + glm::vec3(0.2f, 0.0f, 0.0f));
                                  }},
                      WorldChange{"FoodRecoloured",
                                  [](RendererTest& t) {
                                      static_cast<WorldChanges&>(t).Tomato().SetPropertyBlockColor("_Color", {0.1f, 0.9f, 0.2f, 1.0f});
                                  }},
                      WorldChange{"FoodHidden", [](RendererTest& t) { static_cast<WorldChanges&>(t).Tomato().SetEnabled(false); }},
                      WorldChange{"FoodCastsNoShadow", [](RendererTest& t) { static_cast<WorldChanges&>(t).Tomato().castShadows = false; }},
                      WorldChange{"CameraMoves",
                                  [](RendererTest& t) {
                                      auto& cam = static_cast<WorldChanges&>(t).MainCamera().transform();
                                      cam.SetLocalPosition(cam.localPosition() + glm::vec3(0.0f, 0.3f, 0.0f));
                                  }},
                      WorldChange{"BackgroundColour",
                                  [](RendererTest& t) {
                                      static_cast<WorldChanges&>(t).MainCamera().backgroundColor = {0.2f, 0.2f, 0.6f, 1.0f};
                                  }},
                      WorldChange{"LightDims", [](RendererTest& t) { static_cast<WorldChanges&>(t).Sun().intensity = 0.4f; }},
                      WorldChange{"LightTurns",
                                  [](RendererTest& t) {
                                      auto& sun = static_cast<WorldChanges&>(t).Sun().transform();
                                      sun.SetLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)) * sun.localRotation());
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, AMovedCasterRedrawsItsPartOfTheShadowMapAsAWholeRedrawWould) {
    // Fills the shadow map with the tomato in its old place. Without this first Draw there would
    // be nothing to patch, and the ASSERT below would fail.
    Draw();
    auto& t = tomato->transform();
    t.SetLocalPosition(t.localPosition() + glm::vec3(0.45f, 0.0f, -0.2f));
    const Picture patched = Draw();
    ASSERT_TRUE(renderer().stats().shadowMapPatched) << "the light stayed as it was";
    // A second renderer has no shadow map from an earlier frame and must draw it whole. It renders
    // the same scene at the same size, so its picture is the reference for the patched one.
    Renderer fresh;
    fresh.Render({Screen::width(), Screen::height()});
    const Picture whole = fresh.ReadPicture();
    EXPECT_FALSE(fresh.stats().shadowMapPatched);
    // The rasteriser may round a depth differently inside a smaller area: a pixel or two at a
    // shadow's edge. A shadow left where the tomato stood would be hundreds.
    EXPECT_LE(PixelsThatDiffer(patched, whole), 12);
}

TEST_F(RendererTest, AChangeInTheInterfaceAloneKeepsTheWorldsPicture) {
    const Picture before = Draw();
    // The title lies on the canvas, not in the world. The next Draw may therefore put the new text
    // over the kept picture of the world, and worldReused has to stay true although the final
    // picture changes.
    title->SetText("Day 2");
    const Picture after = Draw();
    EXPECT_TRUE(renderer().stats().worldReused);
    EXPECT_GT(PixelsThatDiffer(before, after), 50) << "the new title shows";
}

// The effects are handed to Draw and driven by Update with times chosen here. Since no engine
// frame runs, engine.time() stands still and each step of the punch can be looked at exactly.
TEST_F(RendererTest, AScalePunchGrowsTheDrawingButNotTheGamesTransform) {
    FeedbackQueue::Get().SetEnabled(true);
    FeedbackEffects effects;
    const int rest = RedPixels(Draw(&effects));
    constexpr float kDuration = 0.5f, kAmount = 0.3f;
    const double start = engine.time() + 0.25;  // a delayed step waits for its time
    FeedbackQueue::Get().Push({nullptr, "Tomato/Feedback", start, PlayedScalePunch{&tomato->gameObject(), kAmount, kDuration}});

    // Takes the punch from the queue a quarter of a second before its start. The red area must be
    // exactly the resting one, so a waiting step may not show yet.
    effects.Update(engine.time(), 0.0);
    EXPECT_EQ(RedPixels(Draw(&effects)), rest);

    float peakAt = 0.0f;
    // Looks for the moment of greatest scale in steps of 0.01 s over the punch's half second, so
    // the test does not depend on where PunchScale has its peak.
    for (float e = 0.0f; e < kDuration; e += 0.01f)
        if (PunchScale(e, kDuration, kAmount) > PunchScale(peakAt, kDuration, kAmount)) peakAt = e;
    effects.Update(start + peakAt, peakAt);
    // Area grows with the square of the scale, so 1.3 times the pixels takes a scale of roughly
    // 1.14, well within the punch's amount of 0.3.
    EXPECT_GT(RedPixels(Draw(&effects)), rest * 1.3);
    // Compared exactly, at the height of the punch: the effect may enlarge only what is drawn,
    // never the transform that the game reads.
    EXPECT_EQ(tomato->transform().localScale(), glm::vec3(0.7f));

    effects.Update(start + kDuration, kDuration - peakAt);
    EXPECT_EQ(RedPixels(Draw(&effects)), rest);
    // The queue is shared by the whole process, so it is switched off again for the tests that
    // follow. The checks above are all EXPECTs, so this line is reached even when one of them
    // fails.
    FeedbackQueue::Get().SetEnabled(false);
}

TEST_F(RendererTest, ParticleBurstsFlyAndFade) {
    FeedbackQueue::Get().SetEnabled(true);
    FeedbackEffects effects;
    FeedbackQueue::Get().Push(
        {nullptr, "Box/Praise", engine.time(), PlayedParticles{{0.0f, 0.8f, -0.5f}, 40, {1.0f, 0.2f, 0.9f, 1.0f}, 2.0f, 0.5f}});
    // The first Update takes the burst from the queue with no time passed, the second moves it on
    // by 0.1 s, so the particles are in flight when drawn.
    effects.Update(engine.time(), 0.0);
    effects.Update(engine.time() + 0.1, 0.1);
    Draw(&effects);
    EXPECT_EQ(renderer().stats().particles, 40);
    const auto magenta = [](glm::vec3 c) { return c.r > 0.6f && c.b > 0.5f && c.g < 0.4f; };
    const Picture p = renderer().ReadPicture();
    // More than 40 magenta pixels for 40 particles: they must cover over one pixel each on
    // average, not merely be counted in the stats.
    EXPECT_GT(CountWhere(p, {0, 0}, {p.width, p.height}, magenta), 40);

    // The step of 0.6 s follows the 0.1 s already played, which keeps clock and steps in agreement
    // at 0.7 s. By then every particle must be gone.
    effects.Update(engine.time() + 0.7, 0.6);
    Draw(&effects);
    EXPECT_EQ(renderer().stats().particles, 0);
    FeedbackQueue::Get().SetEnabled(false);
}

// A fill setting with two probe points, one inside the sweep and one outside. Checking both
// catches a sweep in the wrong direction, which would still cover the right share of the image.
struct RadialCase {
    ImageFillMethod method;
    int origin;
    bool clockwise;
    float amount;
    glm::vec2 filled;  // points of the image (0..1, bottom-left origin) that show, and that do not
    glm::vec2 empty;
};

class RadialFills : public RendererTest, public ::testing::WithParamInterface<RadialCase> {};

TEST_P(RadialFills, SweepFromTheirOrigin) {
    const RadialCase& c = GetParam();
    GameObject& root = engine.CreateObject("Dial");
    // Sorted above the fixture's canvas, so that the black dial is not hidden by other widgets at
    // the centre of the screen.
    root.AddComponent<Canvas>().sortOrder = 5;
    Image& dial = Widget(root, "Fill", {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 600.0f}).AddComponent<Image>();
    dial.color = {0.0f, 0.0f, 0.0f, 1.0f};
    dial.fillMethod = c.method;
    dial.fillOrigin = c.origin;
    dial.fillClockwise = c.clockwise;
    dial.SetFillAmount(c.amount);
    const Picture p = Draw();
    const ScreenRect r = dial.gameObject().GetComponent<RectTransform>()->screenRect();
    // Maps a point of the image to the screen: in a rect from (100, 100) with a size of 300, the
    // point (0.75, 0.8) lands at (325, 340).
    const auto at = [&](glm::vec2 uv) { return Luminance(PixelColor(p, PixelOfScreen(r.min + uv * r.size()))); };
    EXPECT_LT(at(c.filled), 0.05f);
    // Where the dial is not filled, whatever lies beneath shows through. That has to be lighter
    // than the black fill, so the probe points depend on the scene behind them.
    EXPECT_GT(at(c.empty), 0.05f);
}

// In the first case the filled point lies 0.25 right of and 0.3 above the centre, about 40 degrees
// clockwise from the top and so within the 90 swept. In the last, the sweep turns about the bottom
// left corner from the left edge through 45 degrees: (0.2, 0.8) is at 14 degrees, (0.8, 0.2) at
// 76.
INSTANTIATE_TEST_SUITE_P(Renderers, RadialFills,
                         ::testing::Values(
                             // A quarter of a full turn from the top, clockwise: the top right.
                             RadialCase{ImageFillMethod::Radial360, 2, true, 0.25f, {0.75f, 0.8f}, {0.25f, 0.8f}},
                             RadialCase{ImageFillMethod::Radial360, 2, false, 0.25f, {0.25f, 0.8f}, {0.75f, 0.8f}},
                             // From the bottom, clockwise, the sweep goes up the left side first.
                             RadialCase{ImageFillMethod::Radial360, 0, true, 0.5f, {0.2f, 0.5f}, {0.8f, 0.5f}},
                             // Half of a half turn about the bottom edge: the left quarter of the dome.
                             RadialCase{ImageFillMethod::Radial180, 0, true, 0.5f, {0.1f, 0.3f}, {0.9f, 0.3f}},
                             RadialCase{ImageFillMethod::Radial90, 0, true, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}}),
                         [](const auto& info) {
                             const RadialCase& c = info.param;
                             // Method, origin and direction make the name; the amount is not part
                             // of it. Two cases that differ only in their amount would get the
                             // same name, which GoogleTest rejects.
                             return std::string(ToString(c.method)) + "From" + std::to_string(c.origin) +
                                    (c.clockwise ? "Clockwise" : "Anticlockwise");
                         });

TEST_F(RendererTest, ThePublishersBannerAndInterstitialCoverTheirPartOfTheScreen) {
    OverlayState overlay;
    overlay.bannerVisible = true;
    Picture p = Draw(nullptr, overlay);
    // The strip is 50 density-independent units high: at a density of 2 and a height of 1170 it
    // would start at row 1070. The probes lie 4 pixels above the bottom edge and 8 above the
    // strip.
    const int bannerTop = Screen::height() - static_cast<int>(50.0f * Screen::density());
    EXPECT_GT(Luminance(PixelColor(p, {p.width - 12, p.height - 4})), 0.9f) << "banner strip";
    EXPECT_LT(glm::distance(PixelColor(p, {8, bannerTop - 8}), glm::vec3(kTable)), 0.25f) << "the game above the banner";

    // The banner stays switched on in the same overlay state, so the interstitial is tested
    // together with it.
    overlay.interstitialShowing = true;
    overlay.interstitialSecondsLeft = 2.4;
    p = Draw(nullptr, overlay);
    // The game is covered: the tomato is nowhere, the corner is the placeholder's dark slate and
    // the middle its light card with the countdown.
    EXPECT_LT(RedPixels(p), 50);
    EXPECT_LT(Luminance(PixelColor(p, {8, p.height / 4})), 0.25f);
    EXPECT_GT(Luminance(PixelColor(p, {p.width / 5, p.height / 2})), 0.85f);
    // Searches the middle third of the width, from half way down to three fifths. The figure's
    // colour must lead in red yet not be the tomato's: of these more than 300 pixels, fewer than
    // 50 may pass RedPixels above.
    const int countdown =
        CountWhere(p, {p.width / 3, p.height / 2}, {2 * p.width / 3, 3 * p.height / 5}, [](glm::vec3 c) { return Lead(c, 0) > 0.3f; });
    EXPECT_GT(countdown, 300) << "the countdown's figure";
}

}  // namespace

namespace {

// Writes a picture and reads it back, then probes one pixel near the top and one near the bottom.
// A file with its rows upside down would have the right size but show the table where the sky
// belongs.
TEST_F(RendererTest, ScreenshotsAreWrittenTopRowFirst) {
    TempDir dir;
    const std::string path = (dir.path() / "frame.png").string();
    ASSERT_TRUE(WritePng(path, Draw()));
    const Picture back = ReadPng(path);
    ASSERT_EQ(back.width, 540);
    ASSERT_EQ(back.height, 1170);
    // The sky is at the top of the screen, the table at the bottom.
    EXPECT_LT(glm::distance(PixelColor(back, {8, 200}), glm::vec3(kBackground)), 0.03f);
    // Red leads in the table's colour, which tells it from the background tested just above.
    EXPECT_GT(Lead(PixelColor(back, {8, 1100}), 0), 0.1f);

    std::string why;
    // The folder named missing is never created, so the write must return false rather than create
    // it, and the reason handed back must name the path.
    EXPECT_FALSE(WritePng((dir.path() / "missing" / "frame.png").string(), back, &why));
    EXPECT_NE(why.find("missing"), std::string::npos) << why;
}

}  // namespace
