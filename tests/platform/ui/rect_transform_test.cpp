// Canvas scaling and rect layout in pixels, on the reference phone and on a wider screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "platform/engine.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace {

// Screen is shared static state while the engine is new for each test, so the teardown puts the
// screen back; otherwise the size set by one test would carry over into the next.
class UiLayoutTest : public ::testing::Test {
protected:
    void TearDown() override { Screen::ResetToDefault(); }

    // The default match of 0 makes the scale follow the width alone, which the rect tests rely on
    // when they expect 1.5 pixels per unit at 1620 wide.
    Canvas& MakeCanvas(float match = 0.0f) {
        Canvas& c = engine.CreateObject("Canvas").AddComponent<Canvas>();
        c.matchWidthOrHeight = match;
        return c;
    }
    Engine engine;
};

struct ScaleCase {
    int width, height;
    float match, expected;
};

// The scale blends the logarithms of the two ratios to the 1080 x 2340 reference. At 2160 x 2340
// they are log2(2) = 1 and log2(1) = 0, so a match of 0.5 gives 2^0.5, about 1.414. In the last
// row both ratios are 0.5, so the match makes no difference.
TEST_F(UiLayoutTest, ScaleFactorBlendsWidthAndHeightInLogSpace) {
    Canvas& canvas = MakeCanvas();
    const ScaleCase cases[] = {
        {1080, 2340, 0.5f, 1.0f},
        {2160, 2340, 0.0f, 2.0f},  // match width
        {2160, 2340, 1.0f, 1.0f},  // match height
        {2160, 2340, 0.5f, std::sqrt(2.0f)},  // geometric mean, not 1.5
        {540, 1170, 0.3f, 0.5f},
    };
    // One canvas serves all rows and no frame runs between them, so the factor has to follow the
    // current screen and match at the moment it is read.
    for (const ScaleCase& c : cases) {
        Screen::Set(c.width, c.height, 440.0f);
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.scaleFactor(), c.expected, 1e-5f) << c.width << "x" << c.height << " match " << c.match;
    }
}

struct RectCase {
    const char* name;
    std::function<void(RectTransform&)> setUp;
    ScreenRect onPhone;  // 1080 x 2340: one pixel per canvas unit
    ScreenRect onWide;  // 1620 x 2340 matching width: 1.5 pixels per unit
};
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class RectLayout : public UiLayoutTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectLayout, GivesThePixelRectOnBothScreens) {
    const RectCase& c = GetParam();
    GameObject& canvas = MakeCanvas(0.0f).gameObject();
    RectTransform& rt = canvas.CreateChild("Widget").AddComponent<RectTransform>();
    c.setUp(rt);

    // The rect is set up once and measured on both screens with no frame in between, so screenRect
    // must work from the current screen size and not from an earlier layout.
    const auto expectRect = [&](const ScreenRect& want, const char* screen) {
        const ScreenRect got = rt.screenRect();
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(got.min[i], want.min[i], 1e-3f) << screen << " min axis " << i;
            EXPECT_NEAR(got.max[i], want.max[i], 1e-3f) << screen << " max axis " << i;
        }
    };
    Screen::Set(1080, 2340, 440.0f);
    expectRect(c.onPhone, "phone");
    Screen::Set(1620, 2340, 440.0f);
    expectRect(c.onWide, "wide");
}

const RectCase kRects[] = {
    {"CentredFixedSize",
     [](RectTransform& r) {
         // Anchors and pivot are left at their defaults, which the numbers show to be the centre:
         // 540 - 100 = 440 and 1170 - 50 = 1120. On the wide screen the size becomes 300 x 150
         // around (810, 1170).
         r.sizeDelta = {200, 100};
     },
     {{440, 1120}, {640, 1220}},
     {{660, 1095}, {960, 1245}}},
    {"StretchedWithMargins",
     [](RectTransform& r) {
         r.anchorMin = {0, 0};
         r.anchorMax = {1, 1};
         // With stretched anchors sizeDelta is added to the anchored span: 1080 - 40 = 1040 wide,
         // which leaves 20 on each side, or 30 on the wide screen.
         r.sizeDelta = {-40, -40};
     },
     {{20, 20}, {1060, 2320}},
     {{30, 30}, {1590, 2310}}},
    {"PinnedToTopRightCorner",
     [](RectTransform& r) {
         // With the pivot in the top right corner, the position places the rect's max: (1080 - 10,
         // 2340 - 20) = (1070, 2320), and the size then extends left and down. On the wide screen
         // the offsets become 15 and 30 pixels.
         r.anchorMin = r.anchorMax = r.pivot = {1, 1};
         r.anchoredPosition = {-10, -20};
         r.sizeDelta = {100, 50};
     },
     {{970, 2270}, {1070, 2320}},
     {{1455, 2235}, {1605, 2310}}},
    {"BarStretchedAlongTheBottom",
     [](RectTransform& r) {
         r.anchorMin = {0, 0};
         r.anchorMax = {1, 0};
         r.pivot = {0.5f, 0};
         r.anchoredPosition = {0, 50};
         // The two axes read sizeDelta differently here. Across, the anchors span the canvas, so
         // the width is 1080 - 100 = 980; upwards they coincide, so 80 is the whole height,
         // starting at y = 50.
         r.sizeDelta = {-100, 80};
     },
     {{50, 50}, {1030, 130}},
     {{75, 75}, {1545, 195}}},
};
// The row's name becomes part of the test name, so it has to be unique and free of spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Anchors, RectLayout, ::testing::ValuesIn(kRects), [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiLayoutTest, ParentScaleScalesItsRectAboutThePivotAndItsChildren) {
    GameObject& canvas = MakeCanvas(0.0f).gameObject();
    GameObject& popup = canvas.CreateChild("Popup");
    popup.AddComponent<RectTransform>().sizeDelta = {400, 400};
    popup.transform().SetLocalScale({2, 2, 1});
    // An object without a rect passes its parent's rect through.
    GameObject& group = popup.CreateChild("Group");
    // The icon's anchors mean the popup's lower left corner, although its direct parent is the
    // group without a rect.
    RectTransform& icon = group.CreateChild("Icon").AddComponent<RectTransform>();
    icon.anchorMin = icon.anchorMax = icon.pivot = {0, 0};
    icon.anchoredPosition = {10, 10};
    icon.sizeDelta = {50, 50};

    // The 400-unit popup doubles about its centre pivot: 540 - 400 = 140 and 1170 - 400 = 770. The
    // icon's offset and size double with it: 140 + 2 * 10 = 160, and 160 + 2 * 50 = 260.
    EXPECT_EQ(popup.GetComponent<RectTransform>()->screenRect(), (ScreenRect{{140, 770}, {940, 1570}}));
    EXPECT_EQ(icon.screenRect(), (ScreenRect{{160, 790}, {260, 890}}));

    // Moving the icon to a screen point puts its pivot exactly there, through the scaled parent.
    icon.SetScreenPosition({500, 1000});
    EXPECT_EQ(icon.screenPosition(), glm::vec2(500, 1000));
    // The screen distance from the popup's corner is divided by the scale of 2: (500 - 140) / 2 =
    // 180 and (1000 - 770) / 2 = 115.
    EXPECT_EQ(icon.anchoredPosition, glm::vec2(180, 115));
}

TEST_F(UiLayoutTest, FillAmountIsClampedToZeroToOne) {
    Image& bar = engine.CreateObject("Bar").AddComponent<Image>();
    // NaN compares false with every number, so a clamp made of plain comparisons can let it
    // through; here it has to end up as 0.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}, {1.0f, 1.0f}};
    for (auto [in, out] : cases) {
        bar.SetFillAmount(in);
        EXPECT_EQ(bar.fillAmount(), out) << in;
    }

    // The shown part of a horizontal bar grows from its origin side.
    bar.fillMethod = ImageFillMethod::Horizontal;
    bar.SetFillAmount(0.25f);
    const ScreenRect full{{100, 0}, {500, 40}};
    EXPECT_EQ(bar.FilledRect(full), (ScreenRect{{100, 0}, {200, 40}}));
    // Origin 1 is the right side. A quarter of the 400 pixel width is 100, so the shown part moves
    // from 100..200 to 400..500.
    bar.fillOrigin = 1;
    EXPECT_EQ(bar.FilledRect(full), (ScreenRect{{400, 0}, {500, 40}}));
}

}  // namespace
