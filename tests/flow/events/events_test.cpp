// The event declarations are all a listener sees of an owner, so these tests use nothing else:
// no engine, no scene, and none of the owners' code.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "flow/events/all_events.h"
#include "platform/trace.h"

// Listeners write handlers against the named callback types, so those must name the events' types.
static_assert(std::is_same_v<decltype(PlayerInputEvents::s_OnUserReleasedInp_event), PlayerInputEvents::FingerGesture>);
// An event without arguments, so its handlers take none. A mismatch in any of these lines stops
// the build, before a listener's handler can fail to fit.
static_assert(std::is_same_v<PlayerInputEvents::FingerGesture, Event<>>);
static_assert(std::is_same_v<decltype(PlayerInputEvents::s_JoystickInp_event), Event<float, float>>);
static_assert(std::is_same_v<decltype(PlayerInputEvents::s_OnMouseXDrag_event), Event<float>>);
static_assert(std::is_same_v<decltype(FoodPlacerRaycastEvents::s_OnLunchBoxInsideGround_Hit_event), Event<glm::vec3>>);
static_assert(std::is_same_v<decltype(FoodPlacerRaycastEvents::s_OnFoodItemSet_UnSelected_event), Event<FoodItemSet*>>);
// Two owners with nearly the same name share this member name but not its payload:
// PlacementProjection sends a position, PlacementProjector a Placement pointer. The two lines keep
// them from being swapped.
static_assert(std::is_same_v<decltype(PlacementProjectionEvents::s_OnPlaceFoodItem_event), Event<glm::vec3, glm::quat>>);
static_assert(std::is_same_v<decltype(PlacementProjectorEvents::s_OnPlaceFoodItem_event), Event<Placement*, glm::quat>>);

namespace {

// The day's mini-level counter is a plain int event: handy for checking who got which raise.
Event<int>& Counter() { return LevelManagerEvents::s_CurrentMiniLvlNum_event; }

// Writes down who was called, by which handler and with what. For a listener "a" and the number 1,
// OnNumber logs "a1" and OnOtherNumber "a*1", so one vector shows the order across listeners and
// handlers.
struct Listener {
    std::string name;
    // Not owned, and shared by the listeners of a test: it points at the fixture's vector, which
    // outlives them.
    std::vector<std::string>* calls;
    void OnNumber(int n) { calls->push_back(name + std::to_string(n)); }
    void OnOtherNumber(int n) { calls->push_back(name + "*" + std::to_string(n)); }
};

// Catalogue events are shared by the whole program; a test that leaves a listener behind would
// leak into every later test.
class EventsTest : public ::testing::Test {
protected:
    // Runs after the test body, when its local listeners are already gone, so one still in the
    // list would be a dangling pointer. Only the counter is looked at here; a test that subscribes
    // to other events has to clear them itself.
    void TearDown() override { EXPECT_EQ(Counter().ListenerCount(), 0u); }
    std::vector<std::string> calls;
};

// Hears only events whose owners (LunchBox, PerfectionChecker, PlacementProjector) are not in
// this program at all.
struct AbsentOwnerListener {
    // One count for all four handlers, so a single zero proves that none of them ran.
    int heard = 0;
    void OnBoxState(LunchBoxState) { ++heard; }
    void OnItemAdded(FoodItem*) { ++heard; }
    void OnPraise(const std::string&) { ++heard; }
    void OnPlaceOnSlot(Placement*, glm::quat) { ++heard; }
};

TEST_F(EventsTest, ListenerOfAnAbsentOwnerIsNeverCalledEvenWhenNamesakesAreRaised) {
    AbsentOwnerListener l;
    // The handler is a template argument and the object an ordinary one; together they form the
    // pair that Unsubscribe must be given again.
    LunchBoxEvents::s_OnStateChanged_event.Subscribe<&AbsentOwnerListener::OnBoxState>(&l);
    LunchBoxEvents::s_FoodItemAdded_event.Subscribe<&AbsentOwnerListener::OnItemAdded>(&l);
    PerfectionCheckerEvents::s_Perfection_event.Subscribe<&AbsentOwnerListener::OnPraise>(&l);
    PlacementProjectorEvents::s_OnPlaceFoodItem_event.Subscribe<&AbsentOwnerListener::OnPlaceOnSlot>(&l);
    // Subscribing works on the declaration alone; no owner has to exist first.
    EXPECT_EQ(LunchBoxEvents::s_OnStateChanged_event.ListenerCount(), 1u);

    // Events of other owners with the same member names are separate lists.
    GameManagerEvents::s_OnStateChanged_event.Raise(GameState::Loading);
    // Each raise here matches a subscription above by member name and differs in the owner. If
    // events were looked up by member name alone, these would reach the listener and raise its
    // count.
    MiniLevelEvents::s_OnStateChanged_event.Raise(MiniLevelState::Playing, MiniLevelType::RegularLevel);
    BoxSlotEvents::s_Perfection_event.Raise("Yummy");
    PlacementProjectionEvents::s_OnPlaceFoodItem_event.Raise(glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    // Checked while all four subscriptions are still in place; after the removal below a zero
    // would prove nothing.
    EXPECT_EQ(l.heard, 0);

    // The listener lives on the stack of this test and these lists on for the whole program, so
    // each pair is taken out before it goes.
    LunchBoxEvents::s_OnStateChanged_event.Unsubscribe<&AbsentOwnerListener::OnBoxState>(&l);
    LunchBoxEvents::s_FoodItemAdded_event.Unsubscribe<&AbsentOwnerListener::OnItemAdded>(&l);
    PerfectionCheckerEvents::s_Perfection_event.Unsubscribe<&AbsentOwnerListener::OnPraise>(&l);
    PlacementProjectorEvents::s_OnPlaceFoodItem_event.Unsubscribe<&AbsentOwnerListener::OnPlaceOnSlot>(&l);
    EXPECT_EQ(LunchBoxEvents::s_FoodItemAdded_event.ListenerCount(), 0u);
    EXPECT_EQ(PlacementProjectorEvents::s_OnPlaceFoodItem_event.ListenerCount(), 0u);
}

// Subscription order holds within a raise, and each raise finishes before the next begins: A1 and
// B1 both come before A2.
TEST_F(EventsTest, ListenersRunInSubscriptionOrderOnEveryRaise) {
    Listener a{"A", &calls}, b{"B", &calls};
    Counter().Subscribe<&Listener::OnNumber>(&a);
    Counter().Subscribe<&Listener::OnNumber>(&b);
    for (int n = 1; n <= 3; ++n) Counter().Raise(n);
    EXPECT_EQ(calls, (std::vector<std::string>{"A1", "B1", "A2", "B2", "A3", "B3"}));
    Counter().Unsubscribe<&Listener::OnNumber>(&a);
    Counter().Unsubscribe<&Listener::OnNumber>(&b);
}

// Unsubscribes itself on the first call and brings in a late listener, as a component that
// deactivates from inside a handler would.
struct OneShot {
    std::vector<std::string>* calls;
    // Subscribed by the handler, not by the test, yet the test must remove it at the end.
    Listener* late;
    void OnNumber(int n) {
        calls->push_back("S" + std::to_string(n));
        // Both changes hit the list while a raise is going through it. The newcomer goes to the
        // end, so after the first call the list is B, then the late one.
        Counter().Unsubscribe<&OneShot::OnNumber>(this);
        Counter().Subscribe<&Listener::OnNumber>(late);
    }
};

TEST_F(EventsTest, ChangesMadeInsideAHandlerApplyFromTheNextRaise) {
    Listener b{"B", &calls}, late{"L", &calls};
    OneShot s{&calls, &late};
    // The one-shot must come before B. When it removes itself B moves up a place, and a raise that
    // walked the live list by index would step over B; behind B this test would show nothing.
    Counter().Subscribe<&OneShot::OnNumber>(&s);
    Counter().Subscribe<&Listener::OnNumber>(&b);

    Counter().Raise(1);  // B still runs although the list changed under the raise; L waits
    Counter().Raise(2);
    // The first raise calls those subscribed when it began, S and B. The second finds B and L: S
    // has gone and L has joined.
    EXPECT_EQ(calls, (std::vector<std::string>{"S1", "B1", "B2", "L2"}));

    // The one-shot needs no line here, as it took itself out in the first raise.
    Counter().Unsubscribe<&Listener::OnNumber>(&b);
    Counter().Unsubscribe<&Listener::OnNumber>(&late);
}

TEST_F(EventsTest, UnsubscribeTakesTheLastMatchingPairAndIgnoresAbsentPairs) {
    Listener a{"a", &calls}, b{"b", &calls}, c{"c", &calls};
    Counter().Unsubscribe<&Listener::OnNumber>(&a);  // nothing subscribed yet
    // The same pair may be in the list more than once. These four calls leave a, b, a again, and
    // then a with its other handler.
    Counter().Subscribe<&Listener::OnNumber>(&a);
    Counter().Subscribe<&Listener::OnNumber>(&b);
    Counter().Subscribe<&Listener::OnNumber>(&a);
    Counter().Subscribe<&Listener::OnOtherNumber>(&a);

    // Takes the third entry and leaves a, b, a*. Had the first been taken, the raise would log b1,
    // a1, a*1, which is why b stands between the two.
    Counter().Unsubscribe<&Listener::OnNumber>(&a);
    Counter().Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a*1"}));  // first a stays, second went

    // Same object with another handler, same handler on another object: neither is in the list.
    Counter().Unsubscribe<&Listener::OnNumber>(&c);
    // Both halves of the pair must match: b is in the list, but with OnNumber.
    Counter().Unsubscribe<&Listener::OnOtherNumber>(&b);
    // Emptied so that the next comparison sees the second raise only.
    calls.clear();
    Counter().Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b2", "a*2"}));

    // One Unsubscribe removes one entry, so a pair subscribed twice needs two: the second entry
    // went above, and this takes the first.
    Counter().Unsubscribe<&Listener::OnNumber>(&a);
    Counter().Unsubscribe<&Listener::OnNumber>(&b);
    Counter().Unsubscribe<&Listener::OnOtherNumber>(&a);
}

// Collects trace lines for the life of one test.
class TraceCapture {
public:
    // The trace keeps the address of m_lines, so the object must stay where it is while it
    // captures.
    TraceCapture() { Trace::CaptureToString(&m_lines); }
    // Ends the capture before the string is destroyed; otherwise later raises would write to a
    // dead object. As this is a destructor it also happens when a test leaves early.
    ~TraceCapture() { Trace::CaptureToString(nullptr); }
    // A reference to the live string, which grows with each traced raise.
    const std::string& Lines() const { return m_lines; }

private:
    std::string m_lines;
};

TEST_F(EventsTest, RaiseWithoutListenersCallsNothingButIsStillTraced) {
    // Subscribed and taken out again, so the raise meets a list that has been used and is empty
    // once more. The listener would log to calls if it were still reached.
    Listener a{"A", &calls};
    Counter().Subscribe<&Listener::OnNumber>(&a);
    Counter().Unsubscribe<&Listener::OnNumber>(&a);

    // Must stand before the raises, since only what is traced from here on is kept.
    TraceCapture trace;
    Counter().Raise(4);
    GameManagerEvents::s_OnStateChanged_event.Raise(GameState::NewDayLoaded);
    // Two enums in one event: each becomes a quoted name in the order of the arguments, not a
    // number.
    MiniLevelEvents::s_OnStateChanged_event.Raise(MiniLevelState::ShowPopups, MiniLevelType::SpecialLevel);
    // The values have exact binary forms, so they print as 1.5, 0 and -2 with no rounding digits.
    // The vector is one argument and an array itself, hence the double brackets in the expected
    // text.
    FoodPlacerEvents::s_FoodSpwanedPoint_event.Raise(glm::vec3(1.5f, 0.0f, -2.0f));
    PlayerInputEvents::s_OnUserTapInp_event.Raise();
    EXPECT_TRUE(calls.empty());

    const std::string& t = trace.Lines();
    // Name and arguments must stand side by side, but the rest of the line is free, as is the
    // order of the lines. A plain number such as 4 appears without quotes.
    EXPECT_NE(t.find(R"("name":"LevelManager.s_CurrentMiniLvlNum_event","args":[4])"), std::string::npos) << t;
    EXPECT_NE(t.find(R"("name":"GameManager.s_OnStateChanged_event","args":["NewDayLoaded"])"), std::string::npos) << t;
    EXPECT_NE(t.find(R"("name":"MiniLevel.s_OnStateChanged_event","args":["ShowPopups","SpecialLevel"])"), std::string::npos) << t;
    EXPECT_NE(t.find(R"("name":"FoodPlacer.s_FoodSpwanedPoint_event","args":[[1.5,0,-2]])"), std::string::npos) << t;
    // An event without arguments still carries an args list, an empty one.
    EXPECT_NE(t.find(R"("name":"PlayerInput.s_OnUserTapInp_event","args":[])"), std::string::npos) << t;
}

// The trace name must be the qualified name a reader would search the code for.
TEST(EventNames, EveryEventIsNamedOwnerDotMember) {
// Builds both sides from one spelling: owner GemManager gives
// GemManagerEvents::s_GemsUpdated_event.Name() on the left and the text
// "GemManager.s_GemsUpdated_event" on the right. A renamed event therefore stops the build here,
// and a name string that was not renamed along with it fails the test.
#define TIFFIN_EVENT(owner, member) \
    { owner##Events::member.Name(), #owner "." #member }
    // Kept by hand: an event is checked only if it has a line here, so a new one needs its own.
    const std::pair<std::string_view, std::string_view> kEvents[] = {
        TIFFIN_EVENT(GameManager, s_OnStateChanged_event),
        TIFFIN_EVENT(LevelLoadSystem, s_LoadLevelCompleted_Event),
        TIFFIN_EVENT(MiniLevel, s_OnStateChanged_event),
        TIFFIN_EVENT(LevelManager, s_CurrentMiniLvlNum_event),
        TIFFIN_EVENT(LevelManager, s_SendLunchBox_event),
        TIFFIN_EVENT(SimpleSaveSystem, s_SaveSystemUpdated_event),
        TIFFIN_EVENT(ScoreManager, s_ScoreUpdated_event),
        TIFFIN_EVENT(GemManager, s_GemsUpdated_event),

        TIFFIN_EVENT(LunchBox, s_FoodItemAdded_event),
        TIFFIN_EVENT(LunchBox, s_FoodItemRemoved_event),
        TIFFIN_EVENT(LunchBox, s_OnStateChanged_event),
        TIFFIN_EVENT(LunchBox, s_OnLunchBoxCompleted_event),
        TIFFIN_EVENT(InsideBoxPlacementColliders, s_EnablePlacementStarted_event),
        TIFFIN_EVENT(InsideBoxPlacementColliders, s_AllPlacementsCompleted_event),
        TIFFIN_EVENT(OverFlowCollider, s_Overflowing_event),
        TIFFIN_EVENT(PerfectionChecker, s_Perfection_event),
        TIFFIN_EVENT(PerfectionChecker, s_PerfectionChecker_event),
        TIFFIN_EVENT(BoxSlot, s_Perfection_event),

        TIFFIN_EVENT(PlayerInput, s_OnUserTapInp_event),
        TIFFIN_EVENT(PlayerInput, s_OnUserTapandHoldingInp_event),
        TIFFIN_EVENT(PlayerInput, s_OnUserTapandHoldingInp_FixedUpdate_event),
        TIFFIN_EVENT(PlayerInput, s_OnUserTapandHoldingInp_LateUpdate_event),
        TIFFIN_EVENT(PlayerInput, s_OnUserReleasedInp_event),
        TIFFIN_EVENT(PlayerInput, s_JoystickInp_event),
        TIFFIN_EVENT(PlayerInput, s_OnMouseXDrag_event),
        TIFFIN_EVENT(FoodItemSet, s_FoodItemSet_Selected_event),
        TIFFIN_EVENT(FoodItemSet, s_FoodItemSet_UnSelected_event),
        TIFFIN_EVENT(FoodItemSet, s_FoodItemSet_Empty_event),
        TIFFIN_EVENT(FoodItemSet, s_FoodItemSet_NumOfFoods_Empty_event),
        TIFFIN_EVENT(LevelFoodSetting, s_FoodSetsEmpty_event),
        TIFFIN_EVENT(FoodPlacer, s_SelectedFoodItem_event),
        TIFFIN_EVENT(FoodPlacer, s_UndoButtonClicked_event),
        TIFFIN_EVENT(FoodPlacer, s_ReloadButtonClicked_event),
        TIFFIN_EVENT(FoodPlacer, s_FoodItemSpawned_event),
        TIFFIN_EVENT(FoodPlacer, s_FoodSpwanedPoint_event),
        TIFFIN_EVENT(FoodPlacerRaycast, s_OnLunchBoxInsideGround_Hit_event),
        TIFFIN_EVENT(FoodPlacerRaycast, s_OnFoodItemSet_Selected_event),
        TIFFIN_EVENT(FoodPlacerRaycast, s_OnFoodItemSet_UnSelected_event),
        TIFFIN_EVENT(FoodPlacerRaycast, s_OnPlacementPoint_Pos_event),
        TIFFIN_EVENT(FoodPlacerRaycast, s_OnPlacementPoint_hit_event),
        TIFFIN_EVENT(FoodPlacerRaycast, s_FoodItem_Hit_event),
        TIFFIN_EVENT(FoodPlacerRaycast, s_ScrollStarted_event),
        TIFFIN_EVENT(PlacementProjection, s_OnPlaceFoodItem_event),
        TIFFIN_EVENT(PlacementProjector, s_OnPlaceFoodItem_event),

        TIFFIN_EVENT(SpecialItemPlacer, s_SpecialItemPicked_event),
        TIFFIN_EVENT(LunchBoxPlacerRaycast, s_Selected_event),
        TIFFIN_EVENT(UnlockablePoper, s_PopupsOpned_event),
        TIFFIN_EVENT(UnlockablePoper, s_AllPopupsClosed_event),
        TIFFIN_EVENT(UnlockablePoper, s_LunchboxUnlocked_event),
        TIFFIN_EVENT(UnlockablePoper, s_FoodItemUnlocked_event),
        TIFFIN_EVENT(UnlockablePoper, s_SpecialCharacterUnlocked_event),
        TIFFIN_EVENT(UnlockableItemPop, s_Unlocked_event),
        TIFFIN_EVENT(UnlockableProgressBar, s_BarFilled_event),
        TIFFIN_EVENT(UnlockableProgressBar, s_BarFilledCompletely_event),
        TIFFIN_EVENT(WinScreenUI, s_NextButtonClicked_event),
        TIFFIN_EVENT(WinScreenUI, s_WinScreenEnabled_event),
        TIFFIN_EVENT(FailScreenUI, s_ContinueButtonClick_Event),
        TIFFIN_EVENT(ChooseButton, s_OnChooseButtonClick_event),
    };
#undef TIFFIN_EVENT
    // Both are string views, so the characters are compared, not the addresses.
    for (const auto& [name, expected] : kEvents) EXPECT_EQ(name, expected);
}

// Each enum is also given a number it does not list, such as 5 for GameState, whose last value is
// 4, or -1 for InterAdState. ToString must answer "Unknown" for those.
TEST(EventPayloadEnums, ToStringGivesTheListedNames) {
    const std::pair<std::string_view, std::string_view> kNames[] = {
        {ToString(GameState::None), "None"},
        {ToString(GameState::Loading), "Loading"},
        {ToString(GameState::NewDayLoaded), "NewDayLoaded"},
        {ToString(GameState::ShowCaseLunchBoxes), "ShowCaseLunchBoxes"},
        {ToString(GameState::DayCompleted), "DayCompleted"},
        {ToString(static_cast<GameState>(5)), "Unknown"},
        {ToString(InterAdState::none), "none"},
        {ToString(InterAdState::InterAdStarted), "InterAdStarted"},
        {ToString(InterAdState::InterAdDone), "InterAdDone"},
        {ToString(static_cast<InterAdState>(-1)), "Unknown"},
        {ToString(MiniLevelType::none), "none"},
        {ToString(MiniLevelType::RegularLevel), "RegularLevel"},
        {ToString(MiniLevelType::SpecialLevel), "SpecialLevel"},
        {ToString(static_cast<MiniLevelType>(3)), "Unknown"},
        {ToString(MiniLevelState::none), "none"},
        {ToString(MiniLevelState::WaitingForInput), "WaitingForInput"},
        {ToString(MiniLevelState::Playing), "Playing"},
        {ToString(MiniLevelState::ShowPopups), "ShowPopups"},
        {ToString(MiniLevelState::Completed), "Completed"},
        {ToString(static_cast<MiniLevelState>(5)), "Unknown"},
        {ToString(LunchBoxState::none), "none"},
        {ToString(LunchBoxState::StartClosed), "StartClosed"},
        {ToString(LunchBoxState::Open), "Open"},
        {ToString(LunchBoxState::Opened), "Opened"},
        {ToString(LunchBoxState::Close), "Close"},
        {ToString(LunchBoxState::FinishClosed), "FinishClosed"},
        {ToString(static_cast<LunchBoxState>(6)), "Unknown"},
    };
    for (const auto& [name, expected] : kNames) EXPECT_EQ(name, expected);
    // Saved and sent as 32-bit numbers, so the listed values must hold.
    static_assert(static_cast<int32_t>(GameState::DayCompleted) == 4);
    // The last value is pinned for each enum. An entry slipped in ahead of it would push it up by
    // one, so MiniLevelState::Completed would become 5 and the build would stop. Two earlier
    // entries that trade places would go unnoticed here.
    static_assert(static_cast<int32_t>(InterAdState::InterAdDone) == 2);
    static_assert(static_cast<int32_t>(MiniLevelType::SpecialLevel) == 2);
    static_assert(static_cast<int32_t>(MiniLevelState::Completed) == 4);
    // LunchBoxState has six values from 0, so its last is 5, and 6 is the first number without a
    // name in the table above.
    static_assert(static_cast<int32_t>(LunchBoxState::FinishClosed) == 5);
}

}  // namespace
