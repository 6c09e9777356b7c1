/*
 * Tests the small value helpers: arrays and texts, clamping and saturating arithmetic, the text
 * forms of booleans, sizes and numbers, and a stopwatch. The stopwatch keeps its readings and its
 * message sink in static state, so its test depends on the order of its calls and takes its sink
 * away at the end.
 */
#include "core/util/DebugStopwatch.h"
#include "core/util/Helpers.h"
#include "core/util/NumberFormat.h"

#include <QtCore/QThread>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace kavio;

TEST(ArrayUtil, ToArrayAndIncludes) {
    const Variant empty = ArrayUtil::ToArray();
    auto array = empty.ObjectAs<VariantArray>();
    ASSERT_TRUE(array);
    EXPECT_TRUE(array->items.empty());
    auto three = ArrayUtil::ToArray(1, QStringLiteral("a"), 0.5).ObjectAs<VariantArray>();
    ASSERT_EQ(three->items.size(), 3u);
    EXPECT_EQ(three->items[1].StringValue(), "a");

    EXPECT_TRUE(ArrayUtil::Includes({"jpeg"}, "jpeg"));
    EXPECT_TRUE(ArrayUtil::Includes({"png", "JPEG"}, "jpeg"));
    EXPECT_FALSE(ArrayUtil::Includes({}, "jpeg"));
}

TEST(StringUtil, NormalisesToDecomposedForm) {
    const QString composed = QString::fromUtf8("\xC3\xA9"); // é
    const QString decomposed = StringUtil::GetNormalizedString(composed);
    // U+00E9 becomes e followed by the combining acute U+0301; a text already in that form comes
    // back unchanged.
    EXPECT_EQ(decomposed, QString::fromUtf8("e\xCC\x81"));
    EXPECT_EQ(StringUtil::GetNormalizedString(decomposed), decomposed);
    EXPECT_TRUE(StringUtil::Equals("Photo", "PHOTO"));
}

TEST(Math, ClampsLimitFromAboveThenBelow) {
    // With the bounds crossed the lower one wins: 5 is first cut to the upper bound 0, then raised
    // to 10. The other order would give 0.
    EXPECT_EQ(Math::Between(5, 10, 0), 10);
    EXPECT_EQ(Math::Between(-3, 0, 9), 0);
    EXPECT_EQ(Math::BetweenInt(4, 0, 9), 4);
    EXPECT_DOUBLE_EQ(Math::BetweenDbl(2.5, 0, 1), 1.0);
    EXPECT_EQ(Math::INTMAX, 2147483647);
    EXPECT_EQ(Math::INTMIN, -2147483648LL);
}

TEST(TypeExchanger, BooleanTexts) {
    EXPECT_EQ(TypeExchanger::TCast_ChangeBoolToStr(true), "True");
    EXPECT_EQ(TypeExchanger::TCast_ChangeBoolToStr(false), "False");
    EXPECT_TRUE(TypeExchanger::TCast_ChangeStrToBool("tRuE"));
    for (const char* t : {"yes", "1", "", "False"}) EXPECT_FALSE(TypeExchanger::TCast_ChangeStrToBool(t)) << t;
    EXPECT_TRUE(TypeExchanger::TCast_ChangeStrToBool(TypeExchanger::TCast_ChangeBoolToStr(true)));
}

TEST(TypeExchanger, SizeTextThresholds) {
    // A unit goes up to and including 1024: 1024 bytes stay Byte, while 1025 become 1025 / 1024 =
    // 1.0KB.
    const std::pair<int64_t, const char*> table[] = {
        {0, "-"},
        {1024, "1024.0Byte"},
        {1025, "1.0KB"},
        {1536, "1.5KB"},
        {1048576, "1024.0KB"},
        {1048577, "1.0MB"},
        {1073741824, "1024.0MB"},
        {1073741825, "1.0GB"},
    };
    for (const auto& [bytes, text] : table) EXPECT_EQ(TypeExchanger::TCast_MakeSizeStr(bytes), text) << bytes;
    EXPECT_EQ(TypeExchanger::TCast_MakeSizeStr(1536, "####"), "2KB");
    EXPECT_EQ(TypeExchanger::TCast_MakeSizeStr(1600, "####.##"), "1.56KB");
}

TEST(NumberFormat, Patterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    // Halves round away from zero: 1234.5 gives 1,235 and -1.25 gives -1.3, where rounding to even
    // would give 1,234 and -1.2. A # drops a leading zero, so 0.5 is .5 under ####.0, yet a whole
    // value of zero still shows 0. Digits beyond the pattern are kept, and a leading + gives way
    // to a minus.
    const Case cases[] = {
        {12345.0, "000,000,000", "000,012,345"},
        {1234567890.0, "000,000,000", "1,234,567,890"},
        {3.14159, "##0.00", "3.14"},
        {0.5, "##0.00", "0.50"},
        {0.5, "####.0", ".5"},
        {1024.0, "####.0", "1024.0"},
        {1234.5, "#,###", "1,235"},
        {20.0, "##,###,###.00", "20.00"},
        {1234567.891, "##,###,###.00", "1,234,567.89"},
        {-1.25, "0.0", "-1.3"},
        {1.05, "###.#", "1.1"},
        {2.0, "###.#", "2"},
        {12.34, "###,###.0KB", "12.3KB"},
        {0.0, "####", "0"},
        {12.0, "+0000", "+0012"},
        {-3.0, "+0000", "-0003"},
        {0.0, "+0000", "+0000"},
        {12345.0, "0000", "12345"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.pattern), c.expected) << c.pattern << " " << c.value;
}

TEST(DebugStopwatch, ReportsAveragePerNameAndForgets) {
    QStringList shown;
    DebugStopwatch::SetMessageSink([&](const QString& t) { shown << t; });
    DebugStopwatch::StopAndReport();
    // value() gives an empty text for a missing entry too; the check of entry 1 below proves that
    // this report did reach the sink.
    EXPECT_EQ(shown.value(0), "");

    DebugStopwatch::CheckExit("never"); // ignored
    DebugStopwatch::CheckEnter("DispName");
    DebugStopwatch::CheckEnter("dispname"); // same pass, first reading kept
    QThread::usleep(200);
    DebugStopwatch::CheckExit("DISPNAME");
    DebugStopwatch::CheckExit("DispName"); // no open pass any more
    DebugStopwatch::Start();
    EXPECT_EQ(shown.value(1), "DebugStopwatch : Start Profiling");
    DebugStopwatch::CheckEnter("Open"); // still open at the report: dropped
    const QString report = DebugStopwatch::ReportText();
    // The line carries the name as the closing CheckExit gave it.
    EXPECT_TRUE(report.startsWith("DISPNAME : ")) << report.toStdString();
    // One pass: neither the second CheckEnter nor the second CheckExit counted.
    EXPECT_TRUE(report.endsWith("microsec (1times)")) << report.toStdString();
    EXPECT_FALSE(report.contains('\r'));
    DebugStopwatch::StopAndReport();
    // The first report empties the readings, so the second has nothing to show.
    DebugStopwatch::StopAndReport();
    EXPECT_EQ(shown.last(), "");
    // The sink refers to the local list and must not outlive this test.
    DebugStopwatch::SetMessageSink(nullptr);
}

TEST(Math, ConversionsAndSumsSaturate) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // As a double, 9.2233720368547758e18 is 2^63, one above kMax, so a plain cast would be
    // undefined; -2^63 is kMin itself. NaN gives 0.
    const struct {
        double in;
        int64_t out;
    } rows[] = {{2.7, 2},       {-0.5, 0},    {-1.5, -1},   {std::nan(""), 0}, {1e19, kMax},
                {9.2233720368547758e18, kMax}, {-9.2233720368547758e18, kMin}, {-1e300, kMin},
                {std::numeric_limits<double>::infinity(), kMax}, {-std::numeric_limits<double>::infinity(), kMin}};
    for (const auto& r : rows) EXPECT_EQ(Math::TruncSat(r.in), r.out) << r.in;
    EXPECT_EQ(Math::SatAdd(kMax, 1), kMax);
    EXPECT_EQ(Math::SatAdd(kMin, -1), kMin);
    EXPECT_EQ(Math::SatAdd(5, -7), -2);
    EXPECT_EQ(Math::SatSub(kMin, 1), kMin);
    EXPECT_EQ(Math::SatSub(0, kMin), kMax);
    EXPECT_EQ(Math::SatSub(5, 7), -2);
    // Exact over the whole range: no detour through doubles.
    EXPECT_EQ(Math::Between(kMax, 0, kMax), kMax);
    // As a double, kMax - 1 would round to 2^63 and lose the difference.
    EXPECT_EQ(Math::Between(kMax - 1, 0, kMax), kMax - 1);
}
