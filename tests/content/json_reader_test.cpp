// The asset reader's one colour grammar: [r, g, b, a] (or [r, g, b]) from 0 to 1, "#RRGGBBAA" and
// "#RRGGBB", the same in every file.
#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "content/json_reader.h"

using nlohmann::json;

namespace {

// Runs one parameterised test over a table of JSON values, each paired with the colour it must
// read as, or with nothing when it must be refused. Every case gets a fresh AssetErrors and a
// JsonReader that reports into it, so the list checked afterwards holds the messages of that one
// read. A value that is read must leave the list empty; a refused one must leave exactly one
// message.
struct ColourCase {
    const char* name;
    json value;
    std::optional<glm::vec4> expected;  // nothing: refused
};

class ColourGrammar : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourGrammar, ReadsEveryFormAndRefusesTheRestAtItsPointer) {
    const ColourCase& c = GetParam();
    AssetErrors errors;
    JsonReader in("boxes/bento.json", errors);
    const std::optional<glm::vec4> got = in.Colour(c.value, "/colour");
    // Stops the case on a mismatch, because the loop below dereferences c.expected once got holds
    // a value.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.value.dump();
    if (got) {
        // A hex channel is its byte over 255, so 80 gives 128 / 255, about 0.502; the tolerance
        // allows for float rounding.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR((*got)[i], (*c.expected)[i], 1e-6f) << c.value.dump() << " channel " << i;
        EXPECT_TRUE(errors.empty());
    } else {
        // Fatal when the count is wrong, so that list()[0] below never indexes an empty list.
        ASSERT_EQ(errors.list().size(), 1u);
        EXPECT_EQ(errors.list()[0].ToString(),
                  "boxes/bento.json: /colour: must be a colour: [r, g, b, a] from 0 to 1, \"#RRGGBBAA\" or \"#RRGGBB\"");
    }
}

// The closing lambda makes each case's name part of its test's name, so names must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Table, ColourGrammar,
                         ::testing::Values(ColourCase{"HexWithoutAlphaIsOpaque", "#FF8000", glm::vec4(1.0f, 128 / 255.0f, 0.0f, 1.0f)},
                                           ColourCase{"HexWithAlpha", "#ff800040", glm::vec4(1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f)},
                                           ColourCase{"FourNumbers", json::array({1, 0.5, 0, 0.25}), glm::vec4(1.0f, 0.5f, 0.0f, 0.25f)},
                                           ColourCase{"ThreeNumbersAreOpaque", json::array({0, 0, 1}), glm::vec4(0.0f, 0.0f, 1.0f, 1.0f)},
                                           ColourCase{"HexTooShort", "#FF80", std::nullopt},
                                           ColourCase{"HexWithoutHash", "FF8000", std::nullopt},
                                           ColourCase{"HexNotHex", "#FFCCZZ", std::nullopt},
                                           ColourCase{"NumberAboveOne", json::array({1.2, 0, 0}), std::nullopt},
                                           ColourCase{"NumberBelowZero", json::array({0, -0.1, 0, 1}), std::nullopt},
                                           ColourCase{"FiveNumbers", json::array({0, 0, 0, 1, 1}), std::nullopt},
                                           ColourCase{"NumberAsText", json::array({"1", 0, 0}), std::nullopt},
                                           ColourCase{"NotAColour", 7, std::nullopt}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

}  // namespace
