// A special item on its own: its first frame, the state it refuses to re-enter, and the height
// jitter of the items lying beside the box.
#include <gtest/gtest.h>

#include <set>

#include "special/special_world.h"

namespace {

struct StateLog {
    std::vector<SpecialItemState> seen;
    void On(SpecialItemState s) { seen.push_back(s); }
};

TEST(SpecialItemTest, AskingForTheStateItHasRaisesNothingAndMovesNothing) {
    SpecialWorld w;
    SpecialItem& item = w.Item("Apple", SpecialItemType::Apple, 2, {-1.0f, 0.0f, -1.0f});
    StateLog log;
    const Subscription hearsState = item.OnStateChanged_event.Listen<&StateLog::On>(&log);
    w.Frames(1);
    ASSERT_EQ(log.seen, std::vector<SpecialItemState>{SpecialItemState::Unpicked}) << "the first frame lays it down";
    EXPECT_EQ(item.Parent.Get(), w.home);

    // Carried off by hand (no state change), then asked to be Unpicked again: it stays where it is.
    item.gameObject().SetParent(nullptr);
    item.transform().SetLocalScale(glm::vec3(2.0f));
    item.ChangeState(SpecialItemState::Unpicked);
    EXPECT_EQ(log.seen.size(), 1u);
    EXPECT_EQ(item.gameObject().parent(), nullptr);
    EXPECT_EQ(item.transform().localScale(), glm::vec3(2.0f));
    EXPECT_FALSE(item.collider->isTrigger());

    item.ChangeState(SpecialItemState::Placing);
    EXPECT_TRUE(item.collider->isTrigger()) << "a committed item no longer blocks anything";
}

TEST(SpecialItemTest, EachJitteredObjectGetsItsOwnHeightWithinAnEighthOnce) {
    SpecialWorld w;
    std::vector<GameObject*> spots;
    for (int i = 0; i < 20; ++i) {
        GameObject& o = w.engine.CreateObject("Spot" + std::to_string(i));
        o.transform().SetLocalPosition({static_cast<float>(i), 5.0f, 2.0f});
        o.AddComponent<Yoffset>();
        spots.push_back(&o);
    }
    w.Frames(1);
    std::set<float> heights;
    for (size_t i = 0; i < spots.size(); ++i) {
        const glm::vec3 p = spots[i]->transform().localPosition();
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 0.125f);
        EXPECT_EQ(p.x, static_cast<float>(i)) << "x and z are kept";
        EXPECT_EQ(p.z, 2.0f);
        heights.insert(p.y);
    }
    EXPECT_GT(heights.size(), 15u) << "drawn per object";
    const float first = spots[0]->transform().localPosition().y;
    w.Frames(5);
    EXPECT_EQ(spots[0]->transform().localPosition().y, first) << "drawn once";
}

}  // namespace
