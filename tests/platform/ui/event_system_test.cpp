// Taps on the interface, through the scripted pointer, as a finger would make them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/operations.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace {

// The reference phone: one pixel per canvas unit, so rects read as pixels.
constexpr glm::vec2 kCentre{540, 1170};  // inside a centred 200 x 100 widget: (440,1120)-(640,1220)
// Level with kCentre but 60 pixels beyond the right edge of the centred widget at x = 640, so only
// the horizontal position makes a tap here miss.
constexpr glm::vec2 kOutside{700, 1170};

class UiInputTest : public ::testing::Test {
protected:
    // Input takes its source statically, outside the engine, so the script goes in before a frame
    // runs and TearDown takes it out again. Otherwise the next test would start with this one's
    // pointer.
    void SetUp() override {
        Input::SetSource(script);
        engine.CreateObject("EventSystem").AddComponent<EventSystem>();
        canvas = &engine.CreateObject("Canvas").AddComponent<Canvas>();
    }
    void TearDown() override { Input::Reset(); }

    // The listener records the button's name, so the clicks list shows both which buttons fired
    // and in what order. With no position given, a button sits in the middle of the canvas and
    // kCentre hits it.
    Button& AddButton(GameObject& parent, const std::string& name, glm::vec2 size = {200, 100}) {
        GameObject& go = parent.CreateChild(name);
        go.AddComponent<RectTransform>().sizeDelta = size;
        go.AddComponent<Image>();
        Button& b = go.AddComponent<Button>();
        b.onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // A tap on the next frame, run to completion.
    void Tap(glm::vec2 at) {
        // The script counts in the engine's own frame numbers. Reading the count afresh for each
        // call lets one test tap several times, and three frames leave room for both press and
        // release.
        script->Tap(engine.frameCount() + 1, at);
        engine.RunFrames(3);
    }

    Engine engine;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    Canvas* canvas = nullptr;
    std::vector<std::string> clicks;
};

// One row of the table: before changes the button or its canvas once both exist and ahead of the
// tap, and clicks is how many clicks must result.
struct TapCase {
    const char* name;
    glm::vec2 at;
    std::function<void(Button&, Canvas&)> before;
    int clicks;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TapCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class TapOnButton : public UiInputTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapOnButton, ClicksOnlyAnInteractableButtonUnderTheFinger) {
    const TapCase& c = GetParam();
    Button& next = AddButton(canvas->gameObject(), "Next");
    c.before(next, *canvas);
    Tap(c.at);
    // The listener's log and the button's own counter must agree: a refused tap may neither notify
    // nor be counted.
    EXPECT_EQ(static_cast<int>(clicks.size()), c.clicks);
    EXPECT_EQ(next.clickCount(), c.clicks);
}

const auto kNothing = [](Button&, Canvas&) {};
// OnTheEdge taps the corner (440,1220), the least x and greatest y of the button, and expects a
// click, so those two edges belong to it. The last five rows tap the middle and differ only in
// what is switched off: the button's interactable flag, the component or its object, then the
// canvas object or the canvas component.
const TapCase kTaps[] = {
    {"Inside", kCentre, kNothing, 1},
    {"OnTheEdge", {440, 1220}, kNothing, 1},
    {"Outside", kOutside, kNothing, 0},
    {"NotInteractable", kCentre, [](Button& b, Canvas&) { b.interactable = false; }, 0},
    {"ButtonSwitchedOff", kCentre, [](Button& b, Canvas&) { b.SetEnabled(false); }, 0},
    {"ObjectInactive", kCentre, [](Button& b, Canvas&) { b.gameObject().SetActive(false); }, 0},
    {"CanvasHidden", kCentre, [](Button&, Canvas& c) { c.gameObject().SetActive(false); }, 0},
    {"CanvasSwitchedOff", kCentre, [](Button&, Canvas& c) { c.SetEnabled(false); }, 0},
};
// The name becomes part of the test's name, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Taps, TapOnButton, ::testing::ValuesIn(kTaps), [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiInputTest, TheTopmostWidgetTakesThePress) {
    // The list of clicks grows through the whole test, so each check below counts on the taps
    // before it: two on Over, none through the panel, a third on Over, none while it is locked,
    // then one on Under.
    GameObject& root = canvas->gameObject();
    AddButton(root, "Under");
    Button& over = AddButton(root, "Over");  // a later sibling draws on top
    Tap(kCentre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over"}));

    // Its label and icon are part of it: a tap on them presses it.
    over.gameObject().CreateChild("Label").AddComponent<TextLabel>().SetText("Next");
    over.gameObject().CreateChild("Icon").AddComponent<Image>();
    Tap(kCentre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Over"}));

    // A panel on top shields both, unless it is told not to take touches.
    Image& panel = root.CreateChild("Popup").AddComponent<Image>();
    // The panel has no Button, yet it takes the press, so the count stays at two. It gets no size
    // here: the test relies on its default rectangle covering the centre.
    Tap(kCentre);
    EXPECT_EQ(clicks.size(), 2u);
    panel.raycastTarget = false;
    Tap(kCentre);
    EXPECT_EQ(clicks.back(), "Over");

    // A locked button on top still shields the one beneath it.
    over.interactable = false;
    Tap(kCentre);
    // The third click came once the panel let touches through. The tap on the locked button added
    // none, neither for Over nor for Under.
    EXPECT_EQ(clicks.size(), 3u);
    // Hidden, it no longer covers anything.
    over.gameObject().SetActive(false);
    // Deactivating the object takes its label and icon out as well, and the panel still ignores
    // touches, so the press gets down to Under.
    Tap(kCentre);
    EXPECT_EQ(clicks.back(), "Under");
}

TEST_F(UiInputTest, CanvasSortOrderBeatsCreationOrder) {
    Canvas& popups = *canvas;
    // Claim and Undo both lie at the centre of their canvases, so the sort order alone decides
    // which of them the tap reaches.
    popups.sortOrder = 5;
    AddButton(popups.gameObject(), "Claim");
    Canvas& hud = engine.CreateObject("Hud").AddComponent<Canvas>();  // created later, sorted lower
    AddButton(hud.gameObject(), "Undo");
    Tap(kCentre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Claim"}));

    // Now 6 against 5: a new order given to an existing canvas must count from the next tap on.
    hud.sortOrder = 6;
    Tap(kCentre);
    EXPECT_EQ(clicks.back(), "Undo");
}

TEST_F(UiInputTest, ReleaseMustBeOverThePressedButtonWhileStillInteractable) {
    GameObject& root = canvas->gameObject();
    Button& left = AddButton(root, "Left");
    // Shifted by 200 each way, Left spans x 240 to 440 and Right 640 to 840. The points 340 and
    // 740 used below are their centres.
    left.gameObject().GetComponent<RectTransform>()->anchoredPosition = {-200, 0};
    AddButton(root, "Right").gameObject().GetComponent<RectTransform>()->anchoredPosition = {200, 0};

    // Slide from one to the other: neither clicks.
    const int64_t f = engine.frameCount();
    script->Press(f + 1, {340, 1170});
    script->Move(f + 3, {740, 1170});
    // A release carries no position of its own. It happens where the last move left the pointer,
    // here over Right, while the press belongs to Left.
    script->Release(f + 4);
    engine.RunFrames(5);
    EXPECT_TRUE(clicks.empty());

    // Wobble inside the same button: it clicks once.
    const int64_t g = engine.frameCount();
    script->Press(g + 1, {340, 1170});
    // (360,1150) is still within Left, which spans y 1120 to 1220.
    script->Move(g + 2, {360, 1150});
    script->Release(g + 4);
    engine.RunFrames(5);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Left"}));

    // Locked while held (the screen moved on): the release does nothing.
    const int64_t h = engine.frameCount();
    script->Press(h + 1, {340, 1170});
    script->Release(h + 3);
    // Two frames play the press at h + 1 and stop short of the release at h + 3, so the lock falls
    // while the button is held.
    engine.RunFrames(2);
    left.interactable = false;
    engine.RunFrames(3);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiInputTest, ASecondEventSystemDoesNotClickTwice) {
    // SetUp has already made one, so two event systems now run over the same press and release.
    engine.CreateObject("EventSystem (day scene)").AddComponent<EventSystem>();
    AddButton(canvas->gameObject(), "Next");
    Tap(kCentre);
    EXPECT_EQ(clicks.size(), 1u);
}

// Writes to the same list as the button listeners, which makes the order of bound operations and
// listeners visible. The log must be set before the operation runs, since it is used without a
// null check.
class WinScreenStub : public Component {
    TIFFIN_COMPONENT(WinScreenStub)
    std::vector<std::string>* log = nullptr;
    void VisitOperations(OperationVisitor& v) override {
        v.Operation("NextButtonClicked", [this] { log->push_back("bound"); });
    }
};

TEST_F(UiInputTest, ClickRunsBoundOperationsThenCodeListeners) {
    WinScreenStub& screen = engine.CreateObject("WinScreen").AddComponent<WinScreenStub>();
    screen.log = &clicks;
    Button& next = AddButton(canvas->gameObject(), "Next");
    // The operation is found by its name, so this string must match the one in VisitOperations
    // exactly.
    next.bindings.push_back({&screen.gameObject(), "NextButtonClicked"});
    Tap(kCentre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"bound", "Next"}));

    // Code paths go through the same gate as a finger.
    next.interactable = false;
    EXPECT_FALSE(next.Click());
    next.interactable = true;
    EXPECT_TRUE(next.Click());
    // The refused Click added nothing. The accepted one ran both the binding and the listener,
    // taking two entries to four.
    EXPECT_EQ(clicks.size(), 4u);
}

TEST_F(UiInputTest, PointerImageFollowsTheFingerWithoutCoveringButtons) {
    AddButton(canvas->gameObject(), "Next");
    GameObject& hand = canvas->gameObject().CreateChild("Hand");
    RectTransform& handRect = hand.AddComponent<RectTransform>();
    hand.AddComponent<Image>();
    hand.AddComponent<PointerImage>();
    // Hand and Finger come after the button and so draw over it. Neither has raycastTarget cleared
    // here, yet the click below must get past both.
    hand.CreateChild("Finger").AddComponent<Image>();

    const int64_t f = engine.frameCount();
    script->Press(f + 1, kCentre);
    script->Move(f + 2, {100, 200});
    engine.RunFrames(2);
    EXPECT_EQ(handRect.screenPosition(), glm::vec2(100, 200));

    script->Move(f + 3, kCentre);
    // The finger left the button at f + 2 and is back before the release. Leaving does not cancel
    // the press: what counts is where it ends.
    script->Release(f + 4);
    engine.RunFrames(3);
    EXPECT_EQ(handRect.screenPosition(), kCentre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Next"}));
}

}  // namespace
