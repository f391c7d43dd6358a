// The showcase's asset checks: every box can rest on a place point, and there is a point for
// every box.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/asset_errors.h"
#include "content/showcase_content.h"

namespace {

using nlohmann::json;

// Feeds small hand-made scene documents to the showcase checks and compares the pointers of the
// errors they report. Box and Point make the objects, which the cases nest at different depths;
// passing false to Box leaves out the offset component. The last test checks a day's box count
// against the room, and the size of the set built for a count.
json Box(bool offset) {
    json box = {{"name", "Box"}, {"components", json::array({{{"type", "LunchBox"}}})}};
    if (offset) box["components"].push_back({{"type", "LunchBoxPlaceOffset"}});
    return box;
}
json Point() { return {{"name", "Place"}, {"components", json::array({{{"type", "LunchBoxPlacePoint"}}})}}; }

TEST(ShowcaseContentTest, ABoxWithoutItsOffsetAndTooFewPointsAreAssetErrors) {
    struct Case {
        const char* what;
        json objects;
        std::vector<std::string> pointers;  // of the errors, in order
    };
    // Too few points is an error of the whole document, so its pointer is empty. A box without its
    // offset is named by its own zero-based path: Boxes is object 1 and the box its child 0.
    const Case cases[] = {
        {"a point per box", json::array({Box(true), Box(true), {{"name", "Set"}, {"children", json::array({Point(), Point()})}}}), {}},
        {"one point short", json::array({Box(true), Box(true), Point()}), {""}},
        {"a box without its offset, deep in the tree",
         json::array({Point(), {{"name", "Boxes"}, {"children", json::array({Box(false)})}}}),
         {"/objects/1/children/0"}},
        {"no boxes, no points", json::array({{{"name", "Camera"}}}), {}},
    };
    for (const Case& c : cases) {
        AssetErrors errors;
        ValidateShowcase({{"name", "Day"}, {"objects", c.objects}}, "days/day_99.json", errors);
        std::vector<std::string> got;
        for (const AssetError& e : errors.list()) got.push_back(e.pointer);
        // Comparing the whole list also fails on an extra error or a changed order.
        EXPECT_EQ(got, c.pointers) << c.what;
    }
}

TEST(ShowcaseContentTest, ADayWithMoreBoxesThanTheClassHasDesksIsAnAssetError) {
    AssetErrors errors;
    CheckShowcaseRoom(7, "days/day_99.json", errors);
    ASSERT_EQ(errors.list().size(), 1u);
    EXPECT_EQ(errors.list()[0].pointer, "/miniLevels");
    AssetErrors fine;
    CheckShowcaseRoom(4, "days/day_01.json", fine);
    EXPECT_TRUE(fine.list().empty());
    // Four boxes with three objects each make 12 children under the set's first child.
    EXPECT_EQ(ShowcaseSet(4).children[0].children.size(), 4u * 3u) << "a desk, a point and a pupil per box";
}

}  // namespace
