// Reading numbers typed into the preferences window's fields.
#include "prefs/PrefNumbers.h"

#include <gtest/gtest.h>
#include <limits>

namespace kavio {
namespace {

// Blanks and a sign may lead, then digits with at most one point; reading stops at the first other
// character. So "2.9days" gives 2.9, "1e3" gives 1 because exponents are not read, and a text with
// no leading number gives 0.
TEST(PrefNumbersTest, LeadingNumberOfTypedTexts) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12", 12},   {"12.9", 12.9}, {"7x", 7},   {"x7", 0},     {"", 0},   {"-3", -3},
                 {" 5", 5},    {".5", 0.5},    {"1.5", 1.5}, {"-", 0},     {".", 0},  {"2.9days", 2.9},
                 {"+4", 4},    {"1e3", 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(PrefNumbers::LeadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(PrefNumbersTest, BoundsCutsAndSixtyFourBitClamp) {
    // The tab count: bound 30, at least 1, cut toward zero.
    EXPECT_EQ(PrefNumbers::Bounded("50", 30), 30);
    // An empty text reads as 0, which is then raised to the minimum of 1.
    EXPECT_EQ(PrefNumbers::Bounded("", 30), 1);
    EXPECT_EQ(PrefNumbers::Bounded("0", 30), 1);
    EXPECT_EQ(PrefNumbers::Bounded("-4", 30), 1);
    EXPECT_EQ(PrefNumbers::Bounded("abc", 30), 1);
    EXPECT_EQ(PrefNumbers::Bounded("12.9", 30), 12);
    EXPECT_EQ(PrefNumbers::Bounded("7x", 30), 7);
    EXPECT_EQ(PrefNumbers::Bounded("11", 10), 10);
    EXPECT_EQ(PrefNumbers::AtLeastOne("2.9"), 2);
    // Cut first, then raised: 0.5 becomes 0 and then 1.
    EXPECT_EQ(PrefNumbers::AtLeastOne("0.5"), 1);
    // Numbers past 64 bits clamp, also after × 1024.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(PrefNumbers::AtLeastOne("99999999999999999999999"), kMax);
    // About 1.0e19 is already past the 64-bit maximum of about 9.2e18 before the multiplication,
    // so the result must clamp, not wrap.
    EXPECT_EQ(PrefNumbers::KilobytesToBytes("9999999999999999999"), kMax);
    EXPECT_EQ(PrefNumbers::KilobytesToBytes("-9999999999999999999"), std::numeric_limits<int64_t>::min());
    // The fraction is kept until after the multiplication: 1.5 × 1024 = 1536, where cutting first
    // would give 1024.
    EXPECT_EQ(PrefNumbers::KilobytesToBytes("1.5"), 1536);
    EXPECT_EQ(PrefNumbers::KilobytesToBytes("x"), 0);
    // Shown back as whole KB, raised.
    EXPECT_EQ(PrefNumbers::BytesToKilobytesText(1536), "2");
    // An exact multiple is not raised: 32768 / 1024 = 32, while 1536 / 1024 = 1.5 above goes up to
    // 2.
    EXPECT_EQ(PrefNumbers::BytesToKilobytesText(32768), "32");
    EXPECT_EQ(PrefNumbers::BytesToKilobytesText(0), "0");
    EXPECT_EQ(PrefNumbers::BytesToKilobytesText(-1024), "-1");
}

} // namespace
} // namespace kavio
