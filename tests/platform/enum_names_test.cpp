#include "platform/enum_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Values out of order and with a gap, as appended kinds and retired ones leave them.
enum class Lid : int32_t { Shut = 0, Open = 5, Ajar = 2 };
TIFFIN_ENUM_NAMES(Lid, Shut, Open, Ajar)

enum class Pace { Slow, Quick };
TIFFIN_ENUM_TEXTS(Pace, (Slow, "slow"), (Quick, "quick-step"))

// The trace and the scene files read these at compile time too.
static_assert(std::string_view(ToString(Lid::Open)) == "Open");
static_assert(FromString<Pace>("quick-step") == Pace::Quick);

TEST(EnumNames, EveryValueReadsBackFromItsName) {
    for (const EnumName& n : NamesOf<Lid>()) EXPECT_EQ(FromString<Lid>(ToString(static_cast<Lid>(n.value))), static_cast<Lid>(n.value));
    EXPECT_STREQ(ToString(Lid::Ajar), "Ajar");
    EXPECT_STREQ(ToString(Pace::Slow), "slow");
}

TEST(EnumNames, NumbersAndTextsOutsideTheTableAreRefused) {
    EXPECT_STREQ(ToString(static_cast<Lid>(1)), "Unknown");  // in the gap
    EXPECT_STREQ(ToString(static_cast<Lid>(-3)), "Unknown");
    EXPECT_EQ(NameIn(NamesOf<Lid>(), 6), nullptr);
    for (const std::string text : {"open", "Open ", "", "Unknown", "Quick"}) {
        EXPECT_EQ(FromString<Lid>(text), std::nullopt) << text;
        EXPECT_EQ(FromString<Pace>(text), std::nullopt) << text;
    }
}

}  // namespace
