/*
 * Builds the interface objects of a day as scene nodes: the progress bar between boxes, the hints
 * and the reward popups, and it fills the collection screen with the rewards of the days in the
 * build list. Small builders (a widget, a shape, a text) are put together into pictures, and the
 * pictures serve both popups and collection. Components refer to other nodes by path strings such
 * as "RewardPopups/Rewards/Reward0/Picture", so a node's name and place in the tree must change
 * together with the fields that name it. AddDayRewardsAndGuidance works from a day already read,
 * while AddCollectionScreen reads the day files again for their rewards.
 */
#include "content/day_rewards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/day_builder.h"
#include "content/day_reader.h"
#include "content/json_file.h"
#include "content/json_reader.h"
#include "content/project_settings.h"
#include "presentation/box_framing.h"

using scene_doc::Node;
using scene_doc::SceneNodes;
using scene_doc::Value;

namespace {

// --- interface pieces, in canvas units of the reference phone (1080 x 2340) ------------------------

// The palette of the overlay screens.
constexpr const char* kInk = "#3B2A1A";
constexpr const char* kPanel = "#FFF8EB";
constexpr const char* kGreen = "#5CC46B";
constexpr const char* kOrange = "#F28C38";
constexpr const char* kGold = "#FFC93C";
constexpr const char* kSand = "#E8DCC8";

// Adds the starting active state to the scene document's own Obj. Much of what is built here
// starts inactive and is named in a component's fields.
Node Obj(const std::string& name, bool active = true) {
    Node o = scene_doc::Obj(name);
    o.active = active;
    return o;
}

using scene_doc::AddChild;
using scene_doc::AddComponent;
using scene_doc::Rect;

// A rect covering its parent.
Value Stretch() {
    return {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 0.5}}, {"anchoredPosition", {0, 0}}, {"sizeDelta", {0, 0}}};
}

// A plain widget placed in its parent's middle.
Node Widget(const std::string& name, glm::vec2 position, glm::vec2 size, bool active = true) {
    // The RectTransform must stay the first component: callers move a finished widget through
    // components[0].
    Node o = Obj(name, active);
    AddComponent(o, "RectTransform", Rect({0.5f, 0.5f}, position, size));
    return o;
}

// A shape: "card" (a rounded card), "disc" or "ring", which never takes touches.
Node Shape(const std::string& name, const std::string& sprite, glm::vec2 position, glm::vec2 size, const Value& colour,
           bool active = true) {
    // The Image comes second, after the widget's RectTransform. The fill bars set their fill
    // method through components[1], so nothing may be added between the two.
    Node o = Widget(name, position, size, active);
    AddComponent(o, "Image", {{"sprite", sprite}, {"color", colour}, {"raycastTarget", false}});
    return o;
}

Node Text(const std::string& name, glm::vec2 position, glm::vec2 size, const std::string& text, int fontSize, const std::string& colour,
          bool active = true) {
    // The TextLabel is components[1] for the same reason: Hint changes the alignment there after
    // the text is made.
    Node o = Widget(name, position, size, active);
    AddComponent(o, "TextLabel", {{"text", text}, {"fontSize", fontSize}, {"color", colour}, {"alignment", "Center"}});
    return o;
}

// One pitch is written as both ends of the range, so the clip does not vary between plays.
Value Sound(const std::string& clip, float volume = 1.0f, float pitch = 1.0f) {
    return {{"clip", clip}, {"volume", volume}, {"minPitch", pitch}, {"maxPitch", pitch}};
}

using scene_doc::Feedback;

// Rounds to the nearest step and clamps first, so a channel outside 0 to 1 cannot spill into more
// than two digits. For example (0.5, 1, 0) gives 127.5, 255 and 0, written as "#80FF00".
std::string Hex(glm::vec3 c) {
    char out[16];
    std::snprintf(out, sizeof out, "#%02X%02X%02X", static_cast<int>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255)),
                  static_cast<int>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255)),
                  static_cast<int>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255)));
    return out;
}

// A pointing hand: a palm with a raised finger.
Node Hand(const std::string& name, glm::vec2 position, float size, bool active = true) {
    // All measures are shares of `size`, so the hand keeps its form at 130 and at 160. The finger
    // is centred at 0.2 and is 0.6 high, so it runs from -0.1 up to 0.5, the top edge of the
    // widget.
    Node hand = Widget(name, position, {size, size}, active);
    AddChild(hand, Shape("Finger", "card", {-size * 0.08f, size * 0.2f}, {size * 0.26f, size * 0.6f}, "#FFE3CC"));
    AddChild(hand, Shape("Palm", "disc", {0.0f, -size * 0.18f}, {size * 0.62f, size * 0.56f}, "#FFE3CC"));
    AddChild(hand, Shape("Tip", "disc", {-size * 0.08f, size * 0.46f}, {size * 0.2f, size * 0.2f}, "#FFFFFF80"));
    return hand;
}

// --- pictures drawn from shapes ---------------------------------------------------------------------

// A food's look, seen from the front and a little above as on the table: each primitive's box,
// turned as authored, becomes a card, disc or ring; far parts are drawn first. Long food is turned
// to lie across the picture. The picture is fitted into a square of `size`.
Node FoodPicture(const std::string& name, const FoodItemData& food, float size) {
    // Works in two passes: the first finds the flat box of each primitive and the bounds of them
    // together, the second scales and centres those boxes into the square.
    Node picture = Widget(name, {0, 0}, {size, size});
    struct Part {
        glm::vec2 min, max;
        float depth;
        std::string sprite, colour;
    };
    std::vector<Part> parts;
    // The bounds start inside out, so the first part sets both of them.
    glm::vec2 lo(1e9f), hi(-1e9f);
    const Bounds whole = LookBounds(food.look);
    // The food is turned when its z extent is more than 1.2 times its x extent. One of 0.5 by 1.0
    // is turned, since 1.0 > 0.6, while a nearly square one of 1.0 by 1.1 is left as it is.
    const bool turn90 = whole.max.z - whole.min.z > (whole.max.x - whole.min.x) * 1.2f;
    for (const FoodPrimitive& p : food.look) {
        const Bounds mb = MeshBounds(p.shape);
        const glm::mat3 turn = glm::mat3_cast(p.Rotation());
        glm::vec3 bmin(1e9f), bmax(-1e9f);
        // After a rotation the mesh's own minimum and maximum no longer bound it, so the eight
        // corners are turned one by one and bounded afresh.
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of `corner` choose between minimum and maximum per axis: 5, binary
            // 101, takes the maximum x, the minimum y and the maximum z.
            const glm::vec3 c{corner & 1 ? mb.max.x : mb.min.x, corner & 2 ? mb.max.y : mb.min.y, corner & 4 ? mb.max.z : mb.min.z};
            // Scale, then rotation, then position: another order would shear or misplace turned
            // parts.
            glm::vec3 w = p.position + turn * (c * p.scale);
            // A quarter turn about the vertical axis, which carries the point (0, 0, 1) to (1, 0,
            // 0), so the long z side comes to lie along x.
            if (turn90) w = {w.z, w.y, -w.x};
            bmin = glm::min(bmin, w);
            bmax = glm::max(bmax, w);
        }
        // Height shows as height, depth a little higher up the picture.
        const glm::vec2 mn{bmin.x, bmin.y + bmin.z * 0.45f}, mx{bmax.x, bmax.y + bmax.z * 0.45f};
        const MeshKind k = p.shape.kind;
        const std::string sprite = k == MeshKind::Sphere || k == MeshKind::Hemisphere ? "disc" : k == MeshKind::Torus ? "ring" : "card";
        // Depth is the middle of the part's z extent. The colour loses its alpha here, so the
        // pictures are drawn opaque.
        parts.push_back({mn, mx, (bmin.z + bmax.z) * 0.5f, sprite, Hex(glm::vec3(p.colour))});
        lo = glm::min(lo, mn);
        hi = glm::max(hi, mx);
    }
    // Without parts the bounds are still inside out and could not give a scale, so the empty
    // widget is returned.
    if (parts.empty()) return picture;
    // Parts at (nearly) the same depth keep the order of the look, which draws toppings last.
    const auto layer = [](const Part& p) { return std::lround(p.depth * 20.0f); };
    // Larger z is farther away and goes first. Depths are rounded to steps of 0.05, so 0.50 and
    // 0.52 both give layer 10 and keep their order, while 0.55 gives 11. Comparing rounded layers
    // keeps the ordering consistent, which a "nearly equal" test between pairs would not.
    std::stable_sort(parts.begin(), parts.end(), [&](const Part& a, const Part& b) { return layer(a) > layer(b); });
    // The lower bound keeps the division below away from zero when the parts have no extent.
    const glm::vec2 extent = glm::max(hi - lo, glm::vec2(1e-3f));
    // One scale for both directions keeps the proportions. An extent of 2 by 1 in a square of 96
    // gives 48, so the picture is 96 by 48.
    const float scale = size / std::max(extent.x, extent.y);
    const glm::vec2 centre = (lo + hi) * 0.5f;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        const glm::vec2 at = ((p.min + p.max) * 0.5f - centre) * scale;
        // A very thin part is widened to 4 canvas units so that it does not vanish in a small
        // picture.
        const glm::vec2 dims = glm::max((p.max - p.min) * scale, glm::vec2(4.0f));
        AddChild(picture, Shape("Part" + std::to_string(i), p.sprite, at, dims, p.colour));
    }
    return picture;
}

// A lunch box with its lid shut; its animator lifts the lid on "OPEN" and shows the food inside.
Node BoxPicture(const std::string& name, const BoxLook& look, float size) {
    // Starts in the shut state: Contents and LidOpen are inactive and LidClosed is active.
    Node box = Widget(name, {0, 0}, {size, size});
    AddComponent(box, "Animator", {{"controller", "reward_lunch_box"}});
    AddChild(box, Shape("Body", "card", {0, -size * 0.14f}, {size * 0.9f, size * 0.5f}, look.colour));
    Node contents = Widget("Contents", {0, -size * 0.02f}, {size * 0.8f, size * 0.3f}, false);
    AddChild(contents, Shape("Inside", "card", {0, 0}, {size * 0.78f, size * 0.22f}, look.insideColour));
    const char* foods[] = {"#FF6B6B", "#FFD447", "#7BD35A", "#FF9F43"};
    // Subtracting 1.5 centres the four discs. At size 420 they stand at -113.4, -37.8, 37.8 and
    // 113.4, which is 75.6 apart for discs 71.4 wide.
    for (int i = 0; i < 4; ++i)
        AddChild(contents, Shape("Food" + std::to_string(i), "disc", {(i - 1.5f) * size * 0.18f, size * 0.05f},
                                 {size * 0.17f, size * 0.17f}, foods[i]));
    AddChild(box, std::move(contents));
    AddChild(box, Shape("Band", "card", {0, -size * 0.18f}, {size * 0.9f, size * 0.06f}, "#FFFFFF99"));
    AddChild(box, Shape("LidClosed", "card", {0, size * 0.14f}, {size * 0.96f, size * 0.16f}, look.lidColour));
    AddChild(box, Shape("LidOpen", "card", {0, size * 0.4f}, {size * 0.9f, size * 0.12f}, look.lidColour, false));
    return box;
}

// A friendly character: a round face with eyes, cheeks and a smile, a body and a hat.
Node CharacterPicture(const std::string& name, const CharacterLook& look, float size) {
    // Parts are added from back to front, so the head covers the top of the body and the face lies
    // over the head.
    Node c = Widget(name, {0, 0}, {size, size});
    const float s = size;
    AddChild(c, Shape("Body", "card", {0, -s * 0.3f}, {s * 0.62f, s * 0.4f}, look.outfit));
    AddChild(c, Shape("Head", "disc", {0, s * 0.08f}, {s * 0.5f, s * 0.5f}, look.skin));
    AddChild(c, Shape("EyeLeft", "disc", {-s * 0.09f, s * 0.12f}, {s * 0.06f, s * 0.07f}, kInk));
    AddChild(c, Shape("EyeRight", "disc", {s * 0.09f, s * 0.12f}, {s * 0.06f, s * 0.07f}, kInk));
    AddChild(c, Shape("CheekLeft", "disc", {-s * 0.15f, s * 0.03f}, {s * 0.08f, s * 0.05f}, "#FF8FA380"));
    AddChild(c, Shape("CheekRight", "disc", {s * 0.15f, s * 0.03f}, {s * 0.08f, s * 0.05f}, "#FF8FA380"));
    AddChild(c, Shape("Smile", "card", {0, -s * 0.02f}, {s * 0.12f, s * 0.03f}, kInk));
    // The hat "none" matches no branch and adds nothing. The cap and the bow take the outfit's
    // colour, while the chef's hat is white.
    if (look.hat == "chef") {
        AddChild(c, Shape("HatBand", "card", {0, s * 0.32f}, {s * 0.36f, s * 0.1f}, "#FFFFFF"));
        AddChild(c, Shape("HatTop", "disc", {0, s * 0.42f}, {s * 0.36f, s * 0.2f}, "#FFFFFF"));
    } else if (look.hat == "cap") {
        AddChild(c, Shape("Cap", "card", {0, s * 0.3f}, {s * 0.46f, s * 0.12f}, look.outfit));
        AddChild(c, Shape("Peak", "card", {s * 0.16f, s * 0.25f}, {s * 0.26f, s * 0.05f}, look.outfit));
    } else if (look.hat == "bow") {
        AddChild(c, Shape("BowLeft", "disc", {-s * 0.07f, s * 0.34f}, {s * 0.14f, s * 0.1f}, look.outfit));
        AddChild(c, Shape("BowRight", "disc", {s * 0.07f, s * 0.34f}, {s * 0.14f, s * 0.1f}, look.outfit));
        AddChild(c, Shape("Knot", "disc", {0, s * 0.34f}, {s * 0.06f, s * 0.06f}, kInk));
    }
    return c;
}

// --- the day file's rewards --------------------------------------------------------------------------

// --- the popups ----------------------------------------------------------------------------------------

constexpr float kPicture = 420.0f;

// A reward's display object: its picture, its bar (with frame, mask, percentage and the caption
// that replaces them) and its effects.
Node RewardItem(const RewardSpec& r, size_t index, const std::string& path) {
    // `path` is where the caller will hang this item. It goes into the references below, so the
    // caller must add the item at exactly that place and with this index.
    const std::string name = "Reward" + std::to_string(index);
    const std::string at = path + "/" + name;
    Node item = Widget(name, {0, 140}, {800, 900}, false);
    // Dereferencing the food relies on ReadReward, which refuses a FoodItem reward whose food is
    // not in the catalogue.
    Node picture = r.kind == "FoodItem"   ? FoodPicture("Picture", *r.food, kPicture)
                   : r.kind == "LunchBox" ? BoxPicture("Picture", r.box, kPicture)
                                          : CharacterPicture("Picture", r.character, kPicture);
    // The picture builders place their picture at the parent's middle, so it is moved up here
    // through its RectTransform.
    picture.components[0].fields["anchoredPosition"] = {0, 90};
    AddChild(item, std::move(picture));
    // Above the glow ring of the unlocked frame, clear of its top.
    AddChild(item, Text("Name", {0, 385}, {760, 100}, r.name, 64, kInk));
    // Shown once the reward is won; a reward without a bar is won when its popup opens.
    // Shown once the reward is won, under the full bar; a reward without a bar is won when its
    // popup opens, and says so where the bar would be.
    AddChild(item, Text("Caption", {0, r.progressBar ? -330.0f : -230.0f}, {840, 100}, r.caption, 64, "#E09A1A", !r.progressBar));
    // The bar's parts share one centre line, apart from the glass, and go from back to front. The
    // fill is 20 units smaller than its box each way, which leaves a border of 10 all round.
    if (r.progressBar) {
        AddChild(item, Shape("BarBox", "card", {0, -210}, {660, 96}, kSand));
        Node fill = Shape("BarFill", "card", {0, -210}, {640, 76}, kGreen);
        // components[1] is the Image that Shape added. The fill method lets the bar be filled from
        // one side instead of being resized.
        fill.components[1].fields["fillMethod"] = "Horizontal";
        AddChild(item, std::move(fill));
        // The glass over the bar.
        AddChild(item, Shape("BarMask", "card", {0, -192}, {620, 20}, "#FFFFFF66"));
        AddChild(item, Text("Percent", {0, -210}, {400, 90}, "0%", 56, kInk));
    }
    Node effects = Obj("Effects");
    AddChild(effects,
             Feedback("Claimed",
                      {{"sounds", Value::Array({Sound("claimed", 0.9f)})},
                       {"particles", Value::Array({{{"at", at + "/Picture"}, {"count", 30}, {"color", "#FFD447"}, {"speed", 2.5}}})}}));
    AddChild(effects,
             Feedback("Unlocked", {{"sounds", Value::Array({Sound("unlock")})},
                                   {"scalePunches", Value::Array({{{"target", at + "/Picture"}, {"amount", 0.2}, {"duration", 0.4}}})}}));
    AddChild(item, std::move(effects));

    // The three kinds share these two feedback paths and differ in the component type and in the
    // field that names the picture.
    const Value feedback = {{"claimed_FB", at + "/Effects/Claimed"}, {"unlocked_FB", at + "/Effects/Unlocked"}};
    Value fields = feedback;
    if (r.kind == "FoodItem") {
        fields["foodItem"] = at + "/Picture";
        AddComponent(item, "UnlockableFoodItem", fields);
    } else if (r.kind == "LunchBox") {
        fields["lunchBox"] = at + "/Picture";
        AddComponent(item, "UnlockableLunchBox", fields);
    } else {
        fields["specialCharacter"] = at + "/Picture";
        AddComponent(item, "UnlockableSpecialCharacter", fields);
    }
    // The bar's component is added under the same condition as the bar's nodes, since its fields
    // name those nodes.
    if (r.progressBar)
        AddComponent(item, "UnlockableProgressBar",
                     {{"barFillImage", at + "/BarFill"},
                      {"maskImage", at + "/BarMask"},
                      {"boxImage", at + "/BarBox"},
                      {"progressText", at + "/Percent"},
                      {"itemTextGobj", at + "/Caption"}});
    return item;
}

// Makes the card behind a reward, used for both the locked and the unlocked state. It starts
// inactive.
Node Frame(const std::string& name, const std::string& colour, const std::string& title, const std::string& subtitle, bool glow) {
    Node frame = Widget(name, {0, 140}, {920, 1240}, false);
    AddChild(frame, Shape("Panel", "card", {0, 0}, {920, 1240}, colour));
    // The glow is centred at y = 90, where RewardItem puts its picture. Frame and reward both
    // stand at y = 140, so moving one of them means moving the other.
    if (glow) {
        AddChild(frame, Shape("Shine", "disc", {0, 90}, {470, 470}, "#FFE9A8"));
        AddChild(frame, Shape("Glow", "ring", {0, 90}, {500, 500}, "#FFC93C99"));
    }
    AddChild(frame, Text("Title", {0, 530}, {860, 130}, title, 88, kInk));
    AddChild(frame, Text("Subtitle", {0, -460}, {860, 90}, subtitle, 48, "#7A6552"));
    return frame;
}

// Makes a button that starts inactive. Claim and Continue are both built here and so share one
// spot, which suits them only as long as they are not shown together.
Node Button(const std::string& name, const std::string& text, const std::string& colour, const std::string& operation,
            const std::string& target) {
    Node b = Widget(name, {0, -700}, {560, 180}, false);
    // Unlike Shape, this Image leaves raycastTarget unset, because the button has to receive
    // touches.
    AddComponent(b, "Image", {{"color", colour}});
    AddComponent(b, "Button", {{"onClick", Value::Array({{{"target", target}, {"operation", operation}}})}});
    AddChild(b, Text("Label", {0, 0}, {560, 180}, text, 80, "#FFFFFF"));
    return b;
}

// Builds the popup tree with its controlling component on the root. The frames are added before
// the rewards, so a reward's picture lies over its frame.
Node Popups(const std::vector<RewardSpec>& rewards) {
    const std::string root = "RewardPopups";
    Node popups = Obj(root);
    // Above the screen cover that fades in as the popups close, below the overlay screens.
    AddComponent(popups, "Canvas", {{"sortOrder", 6}});
    // The card, the reward and the buttons shrink to fit between the header and the banner.
    AddComponent(popups, "SafeContent", {{"size", {1000, 1600}}, {"top", 220}});
    Node background = Obj("Background", false);
    AddComponent(background, "RectTransform", Stretch());
    AddComponent(background, "Image", {{"color", "#1E140AB3"}});  // takes the touches meant for the table
    AddChild(popups, std::move(background));
    AddChild(popups, Frame("LockedFrame", kPanel, "Almost there!", "Pack more boxes to unlock it", false));
    AddChild(popups, Frame("UnlockedFrame", "#FFF1C9", "Unlocked!", "It is yours", true));
    Node items = Widget("Rewards", {0, 0}, {1000, 1600});
    Value pops = Value::Array();
    // The index names the reward's node in RewardItem and its path in the "Item" field, so both
    // must count in the same way.
    for (size_t i = 0; i < rewards.size(); ++i) {
        const RewardSpec& r = rewards[i];
        AddChild(items, RewardItem(r, i, root + "/Rewards"));
        // A reward with a bar, showFrom 2 and unlockAt 4 is written with ShowFrom 2 and
        // UnlockAtLvl 4. Without a bar both become 4, so it appears just when it is won.
        pops.push_back({{"Name", r.name},
                        {"Item", root + "/Rewards/Reward" + std::to_string(i)},
                        {"ShowFrom", r.progressBar ? r.showFrom : r.unlockAt},
                        {"UnlockAtLvl", r.unlockAt},
                        {"ShowAtEveryLvl", r.progressBar},
                        {"ShowProgressBar", r.progressBar},
                        {"ItemType", r.kind}});
    }
    AddChild(popups, std::move(items));
    AddChild(popups, Button("ClaimButton", "Claim", kGreen, "ClaimButtonClicked", root));
    AddChild(popups, Button("ContinueButton", "Continue", kOrange, "ContinueButtonClicked", root));
    Node effects = Obj("Effects");
    AddChild(effects,
             Feedback("Unlocked",
                      {{"sounds", Value::Array({Sound("unlock")})},
                       {"scalePunches", Value::Array({{{"target", root + "/UnlockedFrame"}, {"amount", 0.06}, {"duration", 0.35}}})}}));
    AddChild(effects, Feedback("Claim", {{"sounds", Value::Array({Sound("claim")})}, {"haptics", Value::Array({{{"strength", 0.4}}})}}));
    AddChild(popups, std::move(effects));
    // These paths repeat the names given to the children above, and `pops` keeps the order of the
    // rewards in the day file.
    AddComponent(popups, "UnlockablePoper",
                 {{"Description", "The rewards of the day, in popup order"},
                  {"itemPops", pops},
                  {"backgroundScreen_Gobj", root + "/Background"},
                  {"unlockedUI_Gobj", root + "/UnlockedFrame"},
                  {"lockedUI_Gobj", root + "/LockedFrame"},
                  {"claim_Button", root + "/ClaimButton"},
                  {"continue_Button", root + "/ContinueButton"},
                  {"unlocked_FB", root + "/Effects/Unlocked"},
                  {"claimButtonClicked_FB", root + "/Effects/Claim"}});
    return popups;
}

// --- the day's progress between boxes ----------------------------------------------------------------

Node DayProgress(int miniLevels) {
    // Builds the caption and the bar with one numbered slot per box. The canvas is sorted below
    // the guidance (3) and the popups (6).
    const std::string root = "DayProgress";
    Node progress = Obj(root);
    AddComponent(progress, "Canvas", {{"sortOrder", 2}});
    Node caption = Obj("Caption");
    // Anchored to the middle of the top edge, so a negative y measures down from the top of the
    // screen whatever its height. The bar below is anchored alike.
    AddComponent(caption, "RectTransform", Rect({0.5f, 1.0f}, {0, -300}, {520, 120}));
    AddChild(caption, Shape("Pill", "card", {0, 0}, {520, 120}, "#FFF8EBE6"));
    AddChild(caption, Text("DayText", {0, 0}, {500, 110}, "DAY-1", 76, kInk));
    AddChild(progress, std::move(caption));

    // One step of the fill per finished box: slot i sits where i steps of the fill end.
    constexpr float kLength = 760.0f, kStep = 0.25f;
    Node bar = Obj("Bar");
    AddComponent(bar, "RectTransform", Rect({0.5f, 1.0f}, {0, -450}, {kLength + 160, 150}));
    AddChild(bar, Shape("Backing", "card", {0, 0}, {kLength + 160, 150}, "#FFF8EBD9"));
    AddChild(bar, Shape("Track", "card", {0, 0}, {kLength, 30}, kSand));
    Node fill = Shape("Fill", "card", {0, 0}, {kLength, 30}, kGreen);
    fill.components[1].fields["fillMethod"] = "Horizontal";
    AddComponent(fill, "LevelProgressBar", {{"fillImage", root + "/Bar/Fill"}});
    AddChild(bar, std::move(fill));
    // The day's end: the coins that wait after the last box.
    AddChild(bar, Shape("Goal", "disc", {kLength * 0.5f, 0}, {84, 84}, kGold));
    AddChild(bar, Shape("GoalRing", "ring", {kLength * 0.5f, 0}, {84, 84}, "#E09A1A"));
    Value slots = Value::Array();
    for (int i = 0; i < miniLevels; ++i) {
        const std::string name = "Slot" + std::to_string(i + 1);
        // With a length of 760 and a step of 0.25, the first five slots stand at -380, -190, 0,
        // 190 and 380. The minimum holds later ones at the end of the track.
        const float x = -kLength * 0.5f + kLength * std::min(1.0f, kStep * static_cast<float>(i));
        Node slot = Widget(name, {x, 0}, {130, 130});
        const std::string number = std::to_string(i + 1);
        // Each slot carries three looks in one place, and Next is the one that starts visible.
        // NarrativePBSlot gets the paths of all three.
        Node done = Widget("Completed", {0, 0}, {130, 130}, false);
        AddChild(done, Shape("Disc", "disc", {0, 0}, {96, 96}, kGreen));
        AddChild(done, Text("Number", {0, 0}, {96, 96}, number, 48, "#FFFFFF"));
        Node current = Widget("Current", {0, 0}, {130, 130}, false);
        AddChild(current, Shape("Halo", "disc", {0, 0}, {130, 130}, "#FFC93C66"));
        AddChild(current, Shape("Disc", "disc", {0, 0}, {108, 108}, kGold));
        AddChild(current, Text("Number", {0, 0}, {108, 108}, number, 56, kInk));
        Node next = Widget("Next", {0, 0}, {130, 130});
        AddChild(next, Shape("Disc", "disc", {0, 0}, {88, 88}, kPanel));
        AddChild(next, Shape("Ring", "ring", {0, 0}, {88, 88}, "#C9B79C"));
        AddChild(next, Text("Number", {0, 0}, {88, 88}, number, 44, "#9C8A74"));
        AddChild(slot, std::move(done));
        AddChild(slot, std::move(current));
        AddChild(slot, std::move(next));
        const std::string at = root + "/Bar/" + name;
        AddComponent(slot, "NarrativePBSlot",
                     {{"currentLevel", at + "/Current"}, {"completedLevel", at + "/Completed"}, {"nextLevel", at + "/Next"}});
        AddChild(bar, std::move(slot));
        // The bar's component gets the slots in box order, so entry 0 belongs to the box numbered
        // 1.
        slots.push_back(at);
    }
    AddChild(progress, std::move(bar));
    AddComponent(progress, "NarrativeProgressBar",
                 {{"groupedBar_Gobj", root + "/Bar"},
                  {"currentNarrativeUI_Gobj", root + "/Caption"},
                  {"barFill_Image", root + "/Bar/Fill"},
                  {"slots", slots},
                  {"currentNarrative_text", root + "/Caption/DayText"}});
    return progress;
}

// --- the guidance ----------------------------------------------------------------------------------------

}  // namespace

// Makes the fields of a KeepClear component: the layers to stay off and the room a hint may move
// in, taken from the play area's phone values. It stands outside the unnamed namespace, so it can
// be shared with other code.
scene_doc::Value HintRoom(const scene_doc::Value& layers) {
    const PlayArea area = PlayArea::Phone();
    return {{"layers", layers},
            {"top", area.top},
            {"besideTop", area.besideTop},
            {"leftColumn", area.leftColumn},
            {"rightColumn", area.rightColumn}};
}

namespace {

// A hint card above the shelf, with a tapping hand, moved off what it talks about (`about`: the
// layers of the slots, the shelf's sets or the items it names) wherever the camera shows them.
Node Hint(const std::string& name, const std::string& text, const Value& about) {
    // Builds one hint, inactive at first, anchored 780 units above the middle of the bottom edge.
    Node hint = Obj(name, false);
    AddComponent(hint, "RectTransform", Rect({0.5f, 0.0f}, {0, 780}, {960, 190}));
    AddComponent(hint, "KeepClear", HintRoom(about));
    AddChild(hint, Shape("Card", "card", {0, 0}, {960, 190}, "#FFF8EBF2"));
    // The hand is 130 wide around -390 and ends at -325, and the text is 780 wide around 70 and
    // begins at -320, so they do not touch. A wider hand or text needs both positions changed.
    AddChild(hint, Hand("Hand", {-390, 0}, 130));
    Node label = Text("Text", {70, 0}, {780, 170}, text, 46, kInk);
    label.components[1].fields["alignment"] = "Left";
    AddChild(hint, std::move(label));
    return hint;
}

// Builds the guidance canvas: the food hints, the special level's hint, the target pictures and
// the finger guide. `boxes` has one entry per mini-level, in order, empty where there are no sets.
Node Guidance(const std::vector<std::vector<const FoodItemData*>>& boxes) {
    const std::string root = "Guidance";
    Node guidance = Obj(root);
    AddComponent(guidance, "Canvas", {{"sortOrder", 3}});

    Node food = Obj("FoodHints");
    AddComponent(food, "RectTransform", Stretch());
    AddComponent(food, "Animator", {{"controller", "tutorial_food_hints"}});
    // A food's hint speaks of the box's slots and of the shelf it was picked from.
    const Value slotsAndShelf = {"SlotArea", "FoodItemSet"};
    AddChild(food, Hint("TacoHint", "Tacos lie in the long slots: hold your finger over one", slotsAndShelf));
    AddChild(food, Hint("JuiceHint", "Hold your finger over a small slot to stand the juice in it", slotsAndShelf));
    AddChild(food, Hint("YoghurtHint", "Yoghurt fits a small slot: hold your finger over it", slotsAndShelf));
    AddChild(food, Hint("BlackberryHint", "Drag your finger across the box to scatter the blackberries", slotsAndShelf));
    // The fields are numbered in the order of the hints above, and each path must repeat the name
    // given to its Hint.
    AddComponent(food, "TutorialRegularLvl",
                 {{"FoodItemSet1", root + "/FoodHints/TacoHint"},
                  {"FoodItemSet2", root + "/FoodHints/JuiceHint"},
                  {"FoodItemSet3", root + "/FoodHints/YoghurtHint"},
                  {"FoodItemSet4", root + "/FoodHints/BlackberryHint"}});
    AddChild(guidance, std::move(food));

    // Special levels get a group of their own, whose hint keeps clear of the items and their
    // outlines instead of slots and shelf.
    Node special = Obj("SpecialHint");
    AddComponent(special, "RectTransform", Stretch());
    AddChild(special, Hint("PickHint", "Pick up an item and drop it on its outline", {"SpecialItem", "PlacementCollider"}));
    AddComponent(special, "TutorialSpecialLvl", {{"specialItemsTuts", {root + "/SpecialHint/PickHint"}}});
    AddChild(guidance, std::move(special));

    // What the first box played asks for, at the top left while it is packed: one picture per box,
    // since a resumed day starts at a later one. A special box has none.
    Node target = Obj("Target");
    AddComponent(target, "RectTransform", Stretch());
    Value pictures = Value::Array();
    for (size_t b = 0; b < boxes.size(); ++b) {
        const std::vector<const FoodItemData*>& foods = boxes[b];
        const std::string name = "Picture" + std::to_string(b + 1);
        Node picture = Obj(name, false);
        if (foods.empty()) {  // nothing to show: it stays an empty place
            AddChild(target, std::move(picture));
            // The empty place is listed as well, so positions still match the boxes: when box 2 is
            // special, box 3 remains entry 2.
            pictures.push_back(root + "/Target/" + name);
            continue;
        }
        // The card grows by 110 for each food, so three foods give 480. Its centre is put at 40
        // plus half the width, which keeps the left edge 40 units from the screen's side for any
        // count.
        const float width = 150.0f + 110.0f * static_cast<float>(foods.size());
        AddComponent(picture, "RectTransform", Rect({0.0f, 1.0f}, {40 + width * 0.5f, -330}, {width, 150}));
        AddChild(picture, Shape("Card", "card", {0, 0}, {width, 150}, "#FFF8EBE6"));
        AddChild(picture, Text("Label", {-width * 0.5f + 75, 0}, {130, 80}, "Pack", 44, kInk));
        for (size_t i = 0; i < foods.size(); ++i) {
            Node icon = FoodPicture("Food" + std::to_string(i), *foods[i], 96);
            // Icons start 185 units in from the card's left edge, leaving room for the label. With
            // three foods on a card of 480 they stand at -55, 55 and 165, and the last ends at
            // 213, inside the edge at 240.
            icon.components[0].fields["anchoredPosition"] = {-width * 0.5f + 185 + 110.0f * static_cast<float>(i), 0};
            AddChild(picture, std::move(icon));
        }
        AddChild(target, std::move(picture));
        pictures.push_back(root + "/Target/" + name);
    }
    AddComponent(target, "TargetImageShower", {{"targetImages", pictures}});
    AddChild(guidance, std::move(target));

    // The hand that slides with the finger (for filming; shown with the developer keys).
    Node guide = Obj("HandGuide");
    AddComponent(guide, "RectTransform", Stretch());
    Node hand = Hand("Hand", {0, 0}, 160, false);
    // Widget anchors to the parent's middle, so both anchors are moved to the middle of the bottom
    // edge. The y of 330 then measures up from there.
    hand.components[0].fields["anchorMin"] = {0.5, 0.0};
    hand.components[0].fields["anchorMax"] = {0.5, 0.0};
    hand.components[0].fields["anchoredPosition"] = {0, 330};
    AddChild(guide, std::move(hand));
    AddChild(guide, Text("Dash", {0, -900}, {600, 60}, "", 36, kInk, false));
    // HandRect and hand name the same node, so renaming it means changing both.
    AddComponent(guide, "HandMovement",
                 {{"HandRect", root + "/HandGuide/Hand"}, {"dashText", root + "/HandGuide/Dash"}, {"hand", root + "/HandGuide/Hand"}});
    AddChild(guidance, std::move(guide));
    return guidance;
}

}  // namespace

// Appends three root objects to the day's scene: progress, guidance and popups. The food pointers
// are borrowed from the day's sets, and the nodes built from them hold finished pictures, not the
// pointers.
void AddDayRewardsAndGuidance(std::vector<Node>& objects, const DaySpec& day) {
    // Each box's food (none for a special level).
    std::vector<std::vector<const FoodItemData*>> boxes;
    for (const MiniLevelSpec& level : day.miniLevels) {
        // An entry is made even for a level without sets, which keeps `boxes` in step with the
        // mini-levels.
        std::vector<const FoodItemData*>& foods = boxes.emplace_back();
        for (const SetSpec& set : level.sets) foods.push_back(set.food);
    }
    objects.push_back(DayProgress(static_cast<int>(day.miniLevels.size())));
    objects.push_back(Guidance(boxes));
    objects.push_back(Popups(day.rewards));
}

// --- the collection of every day's rewards ----------------------------------------------------------

namespace fs = std::filesystem;

namespace {

// The rewards of one day file, with the build-list index that serves as the day's number on the
// collection cards.
struct DayRewards {
    int day = 0;
    std::string file;
    std::vector<RewardSpec> rewards;
};

// Reads the rewards of the days in the build list, in list order. Sets and box layouts are not
// looked at here, so a day with a broken box still contributes its rewards.
std::vector<DayRewards> ReadAllDays(const fs::path& assetsDir, const FoodCatalogue& catalogue, AssetErrors& errors) {
    ProjectSettings settings;
    if (!LoadProjectSettings(assetsDir, settings, errors)) return {};
    std::vector<DayRewards> days;
    for (const BuildEntry& entry : settings.buildList) {
        // The index is used as the day number, which starts at 1, so lower entries are not days.
        if (entry.index < 1) continue;
        const std::optional<nlohmann::json> day = ReadJsonFile(assetsDir, entry.path, errors);
        // ReadRewards needs the number of boxes to check unlockAt, so a document without a proper
        // mini-level array is passed over.
        if (!day || !day->is_object() || !day->contains("miniLevels") || !(*day)["miniLevels"].is_array()) continue;
        days.push_back(
            {entry.index, entry.path, ReadRewards(*day, entry.path, static_cast<int>((*day)["miniLevels"].size()), catalogue, errors)});
    }
    return days;
}

// The same picture, every part in one flat colour: what a reward looks like before it is won.
void Silhouette(Node& o) {
    for (scene_doc::ComponentNode& c : o.components)
        if (c.type == "Image") c.fields["color"] = "#5A4A4266";
    // Goes down the whole tree, since the coloured shapes are children of the picture's root.
    // Components other than Image keep their fields.
    for (Node& child : o.children) Silhouette(child);
}

constexpr int kCollectionColumns = 3;
constexpr glm::vec2 kCollectionCell{310, 300};

}  // namespace

// Flattens the days into one list, in the order of the days and then of their rewards.
// AddCollectionScreen numbers its cards in the same order, as both go through ReadAllDays.
std::vector<GameReward> ReadGameRewards(const fs::path& assetsDir, AssetErrors& errors) {
    std::vector<GameReward> out;
    for (const DayRewards& d : ReadAllDays(assetsDir, ContentCatalogue(assetsDir), errors))
        for (size_t i = 0; i < d.rewards.size(); ++i) out.push_back({d.rewards[i].name, d.rewards[i].kind, d.day, d.file, i});
    return out;
}

// Finds reward names used more than once, within a day or across days, and reports the later use.
void CheckRewardNames(const fs::path& assetsDir, AssetErrors& errors) {
    AssetErrors dayErrors;  // the days report their own problems
    const std::vector<GameReward> rewards = ReadGameRewards(assetsDir, dayErrors);
    for (size_t b = 0; b < rewards.size(); ++b)
        for (size_t a = 0; a < b; ++a)
            if (rewards[a].name == rewards[b].name) {
                // Comparing stops at the first match, so each repeat is reported once. Of three
                // rewards with one name, the second and the third each give an error that names
                // the first one's file.
                errors.Add(rewards[b].file, "/rewards/" + std::to_string(rewards[b].index) + "/name",
                           "reward name \"" + rewards[b].name + "\" is also a reward of " + rewards[a].file +
                               "; the collection keeps each reward under its name");
                break;
            }
}

// Fills the collection's grid with one card per reward and gives the screen's component the
// matching entries. A scene without this screen is left untouched and no error is added.
void AddCollectionScreen(SceneNodes& scene, const fs::path& assetsDir, const FoodCatalogue& catalogue) {
    // The screen itself stands in the scene file; its cards come from the day files.
    const std::string root = "PersistantObject/Screens/UICanvas/Collection";
    Node* screen = nullptr;
    std::vector<Node>* level = &scene.objects;
    // Goes down one name at a time. The pointers stay good because nothing is inserted in these
    // lists during the search.
    for (const std::string_view name : {"PersistantObject", "Screens", "UICanvas", "Collection"}) {
        const auto found = std::find_if(level->begin(), level->end(), [&](const Node& o) { return o.name == name; });
        if (found == level->end()) return;
        screen = &*found;
        level = &found->children;
    }
    // The cards are later added to the grid's own children, not to the list this iterator points
    // into, so it stays valid through the loop.
    const auto grid =
        std::find_if(screen->children.begin(), screen->children.end(), [](const Node& child) { return child.name == "Rewards"; });
    scene_doc::ComponentNode* ui = screen->Component("CollectionScreenUI");
    if (!screen || grid == screen->children.end() || !ui) return;

    Value entries = Value::Array();
    int n = 0;
    // Each day file reports its own problems when it is read as a day; here they are not repeated.
    AssetErrors dayErrors;
    for (const DayRewards& d : ReadAllDays(assetsDir, catalogue, dayErrors)) {
        for (const RewardSpec& r : d.rewards) {
            // `n` runs on across days, so the grid has no gaps between them. Card 4 falls in
            // column 1 of row 1.
            const int col = n % kCollectionColumns, row = n / kCollectionColumns;
            const std::string name = "Reward" + std::to_string(n);
            const std::string at = root + "/Rewards/" + name;
            // The middle column is at x = 0 and rows go down from 570. Card 0 is centred at (-310,
            // 570) and card 4 at (0, 270).
            const glm::vec2 centre{(col - (kCollectionColumns - 1) * 0.5f) * kCollectionCell.x, 570.0f - row * kCollectionCell.y};
            Node cell = Widget(name, centre, kCollectionCell - glm::vec2(16));
            AddChild(cell, Shape("Card", "card", {0, 0}, kCollectionCell - glm::vec2(16), "#FFFFFF"));
            // The ring that marks a worn box shares the picture's centre at y = 24 and starts
            // hidden.
            AddChild(cell, Shape("Worn", "ring", {0, 24}, {230, 230}, kGreen, false));
            Node picture = r.kind == "FoodItem"   ? FoodPicture("Picture", *r.food, 180)
                           : r.kind == "LunchBox" ? BoxPicture("Picture", r.box, 180)
                                                  : CharacterPicture("Picture", r.character, 180);
            picture.components[0].fields["anchoredPosition"] = {0, 24};
            // A box picture's animator belongs to the popups; here it only stands.
            std::erase_if(picture.components, [](const scene_doc::ComponentNode& c) { return c.type == "Animator"; });
            // Set before the copy is taken, so picture and silhouette both start hidden.
            picture.active = false;
            // The copy is made after the picture has been moved and its animator removed, so the
            // two match in place and parts. Only the copy is then painted flat.
            Node silhouette = picture;
            // The two are siblings and the entry names them by path, so their names must differ.
            silhouette.name = "Silhouette";
            Silhouette(silhouette);
            AddChild(cell, std::move(picture));
            AddChild(cell, std::move(silhouette));
            // The name and the day text stand in the same place under the picture, and both start
            // hidden.
            AddChild(cell, Text("Name", {0, -112}, {290, 60}, r.name, 36, kInk, false));
            AddChild(cell, Text("Day", {0, -112}, {290, 66}, "Day " + std::to_string(d.day), 50, "#7A6552", false));
            // A box card can be pressed. Its shapes take no touches, so a fully transparent Image
            // on the cell receives them, and the button passes `n`, the position of this reward in
            // `entries`.
            if (r.kind == "LunchBox") {
                AddComponent(cell, "Image", {{"color", "#00000000"}});
                AddComponent(cell, "Button",
                             {{"onClick", Value::Array({{{"target", root}, {"operation", "WearBox"}, {"arguments", Value::Array({n})}}})}});
            }
            // Pushed once per card, so entry n describes the node "Reward" + n. The three colours
            // are written for the other kinds too, where they are the defaults of BoxLook.
            entries.push_back({{"Name", r.name},
                               {"ItemType", r.kind},
                               {"Day", d.day},
                               {"Picture", at + "/Picture"},
                               {"Silhouette", at + "/Silhouette"},
                               {"NameText", at + "/Name"},
                               {"DayText", at + "/Day"},
                               {"WornMark", at + "/Worn"},
                               {"colour", r.box.colour},
                               {"lidColour", r.box.lidColour},
                               {"insideColour", r.box.insideColour}});
            grid->children.push_back(std::move(cell));
            ++n;
        }
    }
    // Replaces whatever entries the scene file held, because the cards' numbers count from 0 in
    // this list.
    ui->fields["entries"] = std::move(entries);
}
