/*
 * Checks the text that JsonUtils writes for maps and arrays of Pelra values. A table drives the
 * map rules, where strings are judged by what they look like and keys keep their insertion order;
 * separate tests cover absent containers and the plainer rules for array elements. The exact
 * spacing is part of what is expected.
 */
#include "publisher/json_utils.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the name becomes part of the test name, and the expected text is compared
// character by character.
struct MapCase {
    const char* name;
    PelraMap map;
    const char* expected;
};

class JsonUtilsMapTest : public testing::TestWithParam<MapCase> {};

TEST_P(JsonUtilsMapTest, WritesOneLine) { EXPECT_EQ(JsonUtils::ToJsonString(GetParam().map), GetParam().expected); }

// Numeric strings are parsed and written anew, so "1.50" loses its last zero. 2147483648 is one
// more than a 32-bit int can hold and must still come out whole. A leading space is enough to keep
// " 4" as text.
INSTANTIATE_TEST_SUITE_P(
    Maps, JsonUtilsMapTest,
    testing::Values(MapCase{"MixedValuesInInsertionOrder", PelraMap{{"a", 1}, {"b", "x"}, {"c", true}, {"d", PelraValue()}, {"e", 1.5f}},
                            R"({ "a": 1, "b": "x", "c": true, "d": null, "e": 1.5 })"},
                    MapCase{"Empty", PelraMap{}, "{  }"},
                    MapCase{"InsertionOrderNotSorted", PelraMap{{"z", 1}, {"a", 2}}, R"({ "z": 1, "a": 2 })"},
                    MapCase{"SettingAKeyAgainKeepsItsPlace",
                            [] {
                                PelraMap m{{"a", 1}, {"b", 2}};
                                // Setting a key that exists replaces its value in place, so a is
                                // written as 3 and stays ahead of b.
                                m.Set("a", 3);
                                return m;
                            }(),
                            R"({ "a": 3, "b": 2 })"},
                    // Strings that read as numbers or bools are written as such.
                    MapCase{"NumericStrings", PelraMap{{"i", "42"}, {"n", "-7"}, {"f", "1.50"}, {"big", "2147483648"}},
                            R"({ "i": 42, "n": -7, "f": 1.5, "big": 2147483648 })"},
                    MapCase{"BoolStringsAnyCase", PelraMap{{"t", "TRUE"}, {"f", "false"}, {"b", false}},
                            R"({ "t": true, "f": false, "b": false })"},
                    // A float with no fraction reads back as an integer.
                    MapCase{"WholeFloat", PelraMap{{"f", 3.0f}, {"small", 0.25f}}, R"({ "f": 3, "small": 0.25 })"},
                    // Not numbers: left as quoted text, unescaped.
                    MapCase{"TextStaysText", PelraMap{{"s", "1.5.2"}, {"q", "say \"hi\""}, {"inf", "inf"}, {"sp", " 4"}},
                            R"({ "s": "1.5.2", "q": "say "hi"", "inf": "inf", "sp": " 4" })"},
                    MapCase{"NestedMap", PelraMap{{"outer", PelraMap{{"inner", 2}, {"name", "x"}}}, {"after", "y"}},
                            R"({ "outer": { "inner": 2, "name": "x" }, "after": "y" })"},
                    MapCase{"NestedEmptyMap", PelraMap{{"m", PelraMap{}}}, R"({ "m": {  } })"},
                    MapCase{"ArrayValue", PelraMap{{"list", PelraArray{1, "x", true}}}, R"({ "list": [ 1, x, True ] })"}),
    [](const testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// The casts choose the map or the array overload, and a bare nullptr must compile too. An absent
// container gives NULL in capitals, unlike a null value inside one, which gives null.
TEST(JsonUtilsTest, AbsentMapAndArrayAreNULL) {
    EXPECT_EQ(JsonUtils::ToJsonString(static_cast<const PelraMap*>(nullptr)), "NULL");
    EXPECT_EQ(JsonUtils::ToJsonString(static_cast<const PelraArray*>(nullptr)), "NULL");
    EXPECT_EQ(JsonUtils::ToJsonString(nullptr), "NULL");
}

TEST(JsonUtilsTest, ArrayWritesElementsAsPlainText) {
    // No quotes and no number or bool rules for array elements; maps and arrays nest.
    const PelraArray array{"42", "x", 1.5f, false, PelraValue(), PelraMap{{"k", "7"}}, PelraArray{2, "y"}};
    // The string "42" loses its quotes and false becomes False, but the nested map goes back to
    // the map rules, where "7" is written as the number 7.
    EXPECT_EQ(JsonUtils::ToJsonString(array), R"([ 42, x, 1.5, False, null, { "k": 7 }, [ 2, y ] ])");
    // The opening and the closing bracket each bring their own space, so an empty array has two
    // between them.
    EXPECT_EQ(JsonUtils::ToJsonString(PelraArray{}), "[  ]");
}

}  // namespace
