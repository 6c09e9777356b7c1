// Foreign values into runtime values: the single-value table, whole
// dictionaries (nested, strict), dates and printed texts.
#include "platform/corefoundation/CFType.h"
#include "support/ScopedTimeZone.h"

#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>
#include <limits>

using namespace kavio;
using namespace kavio::OSLib;

namespace {

using test::ScopedTimeZone;

// Builds a dictionary from a plain list of pairs. A QVariantMap takes only text keys and sorts
// them, so it could test neither number, date or boolean keys nor the order of entries.
QVariant Entries(std::initializer_list<std::pair<QVariant, QVariant>> entries) {
    return QVariant::fromValue(CFDictionaryValue{QList<std::pair<QVariant, QVariant>>(entries)});
}

} // namespace

TEST(CFTypeTest, TypeNames) {
    struct Case {
        QVariant value;
        const char* type;
    };
    // Signed, unsigned and real values share one type name, but true must not fall in with the
    // numbers. Bytes, URLs and null have no name and give an empty text.
    const Case cases[] = {
        {QVariant(QStringLiteral("a")), "CFString"},
        {QVariant(qint64(3)), "CFNumber"},
        {QVariant(2.5), "CFNumber"},
        {QVariant(7u), "CFNumber"},
        {QVariant(true), "CFBoolean"},
        {QVariant(QDateTime::currentDateTime()), "CFDate"},
        {QVariant(QVariantList{1, 2}), "CFArray"},
        {QVariant(QStringList{QStringLiteral("x")}), "CFArray"},
        {QVariant(QVariantMap{}), "CFDictionary"},
        {QVariant(QVariantHash{}), "CFDictionary"},
        {Entries({}), "CFDictionary"},
        {QVariant(QByteArray("data")), ""},
        {QVariant(QUrl(QStringLiteral("file:///tmp"))), ""},
        {QVariant(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CFType::GetType(c.value), QString::fromLatin1(c.type)) << c.type;
}

TEST(CFTypeTest, SingleValues) {
    EXPECT_EQ(CFType::CFTypeToVariant(QVariant(QStringLiteral("写真"))).StringValue(), QStringLiteral("写真"));
    const Variant whole = CFType::CFTypeToVariant(QVariant(qint64(-42)));
    EXPECT_EQ(whole.VarType(), Variant::TypeInteger);
    EXPECT_EQ(whole.IntegerValue(), -42);
    // Real numbers keep their fraction (an exposure of 1/125 s stays 0.008).
    const Variant real = CFType::CFTypeToVariant(QVariant(0.008));
    EXPECT_EQ(real.VarType(), Variant::TypeDouble);
    EXPECT_DOUBLE_EQ(real.DoubleValue(), 0.008);
    const Variant yes = CFType::CFTypeToVariant(QVariant(true));
    EXPECT_EQ(yes.VarType(), Variant::TypeBoolean);
    EXPECT_TRUE(yes.BooleanValue());
    // Converted as a single value, a dictionary becomes a fixed text and a list its printed form.
    // In that form "b c" needs quotes because of the space, while a does not.
    EXPECT_EQ(CFType::CFTypeToVariant(QVariant(QVariantMap{{QStringLiteral("a"), 1}})).StringValue(),
              QStringLiteral("(Dictionary)"));
    EXPECT_EQ(CFType::CFTypeToVariant(QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b c")})).StringValue(),
              QStringLiteral("(\n    a,\n    \"b c\"\n)"));
    EXPECT_TRUE(CFType::CFTypeToVariant(QVariant()).IsNil());
    // An unsigned number beyond the signed range is limited to it.
    EXPECT_EQ(CFType::CFTypeToVariant(QVariant(std::numeric_limits<qulonglong>::max())).IntegerValue(),
              std::numeric_limits<int64_t>::max());
}

TEST(CFTypeTest, IntegerReadTruncatesTowardZero) {
    EXPECT_EQ(CFType::CFNumberPtrToInteger(QVariant(2.9)), 2);
    EXPECT_EQ(CFType::CFNumberPtrToInteger(QVariant(-2.9)), -2);
    // Casting a double that does not fit is undefined in C++, so 1e300 has to be caught before the
    // cast and stops at the largest integer. NaN has no nearest integer and gives 0.
    EXPECT_EQ(CFType::CFNumberPtrToInteger(QVariant(1e300)), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(CFType::CFNumberPtrToInteger(QVariant(std::numeric_limits<double>::quiet_NaN())), 0);
    // The typed readers do not convert between types. The text "5" gives 0 rather than 5, the
    // number 5 an empty text, and the number 1 is not taken for true.
    EXPECT_EQ(CFType::CFNumberPtrToInteger(QVariant(QStringLiteral("5"))), 0);
    EXPECT_EQ(CFType::CFStringPtrToString(QVariant(5)), QString());
    EXPECT_FALSE(CFType::CFBooleanPtrToBoolean(QVariant(1)));
    EXPECT_TRUE(CFType::CFBooleanPtrToBoolean(QVariant(true)));
}

TEST(CFTypeTest, DatesAreShownInLocalTimeAtTheOffsetOfTheirOwnDay) {
    {
        // The sign in a POSIX zone text counts hours west of Greenwich, so JST-9 is nine hours
        // ahead of UTC. Each zone object lives in a block of its own, so that the first is gone
        // before the second is made.
        ScopedTimeZone tokyo("JST-9");
        const QDateTime d = CFType::CFDatePtrToDate(0.0); // 1 January 2001 00:00:00 GMT
        EXPECT_EQ(d.date(), QDate(2001, 1, 1));
        EXPECT_EQ(d.time(), QTime(9, 0));
        EXPECT_EQ(d.offsetFromUtc(), 9 * 3600);
        // One day before the start of 2001 is 31 December 00:00:00; half a second more lands on 30
        // December at 23:59:59.5. Negative times and fractions must both survive.
        EXPECT_EQ(CFType::CFDatePtrToDate(-86400.5).toUTC(),
                  QDateTime(QDate(2000, 12, 30), QTime(23, 59, 59, 500), Qt::UTC));
    }
    {
        // A summer date keeps summer time whatever the season of the
        // conversion; a winter date winter time.
        ScopedTimeZone europe("CET-1CEST,M3.5.0,M10.5.0/3");
        // The zone is one hour ahead of UTC in winter and two in summer, so noon UTC reads 14:00
        // on this July day and 13:00 on the January day below.
        const QDateTime summerUtc(QDate(2020, 7, 1), QTime(12, 0), Qt::UTC);
        const Variant summer = CFType::CFTypeToVariant(QVariant(summerUtc));
        EXPECT_EQ(summer.VarType(), Variant::TypeDate);
        EXPECT_EQ(summer.DateValue().time(), QTime(14, 0));
        const QDateTime winterUtc(QDate(2020, 1, 15), QTime(12, 0), Qt::UTC);
        EXPECT_EQ(CFType::CFTypeToVariant(QVariant(winterUtc)).DateValue().time(), QTime(13, 0));
        // Only the display moves; the instant is the same.
        EXPECT_EQ(summer.DateValue().toUTC(), summerUtc);
    }
}

TEST(CFTypeTest, WholeDictionaries) {
    const QVariant inner = QVariant(QVariantMap{{QStringLiteral("Depth"), 8}});
    // One entry for each path through the conversion: text, number key with a real value, boolean,
    // nested dictionary, and a list. The list is the one that has only a printed text to offer,
    // which decides the strict call at the end.
    const QVariant dict = Entries({
        {QVariant(QStringLiteral("Name")), QVariant(QStringLiteral("IMG_0001.JPG"))},
        {QVariant(7), QVariant(2.5)},
        {QVariant(QStringLiteral("Flash")), QVariant(true)},
        {QVariant(QStringLiteral("{Exif}")), inner},
        {QVariant(QStringLiteral("Keywords")), QVariant(QStringList{QStringLiteral("sea")})},
    });

    // The first flag asks for nested dictionaries to be converted as dictionaries too; the second
    // makes the conversion strict.
    const DictionaryRef nested = CFType::CFDictionaryRefToDictionary(dict, true, false);
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->Count(), 5);
    EXPECT_EQ(nested->Key(0).StringValue(), QStringLiteral("Name")); // in the order listed
    EXPECT_EQ(nested->Key(1).VarType(), Variant::TypeInteger);      // a number key stays a number
    EXPECT_DOUBLE_EQ(nested->Value(7).DoubleValue(), 2.5);
    // The key was stored as "Flash": text keys are found whatever their case.
    EXPECT_TRUE(nested->Value(QStringLiteral("flash")).BooleanValue());
    const DictionaryRef exif = nested->Value(QStringLiteral("{Exif}")).DictionaryValue();
    ASSERT_TRUE(exif);
    EXPECT_EQ(exif->Value(QStringLiteral("Depth")).IntegerValue(), 8);
    EXPECT_EQ(nested->Value(QStringLiteral("Keywords")).StringValue(), QStringLiteral("(\n    sea\n)"));

    // With the nesting flag off, the inner dictionary shrinks to the same fixed text that a single
    // value gives, and its Depth entry can no longer be reached.
    const DictionaryRef flat = CFType::CFDictionaryRefToDictionary(dict, false, false);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->Value(QStringLiteral("{Exif}")).StringValue(), QStringLiteral("(Dictionary)"));

    // Strict: a value that only has a printed text spoils the whole result.
    EXPECT_EQ(CFType::CFDictionaryRefToDictionary(dict, true, true), nullptr);
}

TEST(CFTypeTest, KeysThatAreNeitherTextNorNumber) {
    // A date and a boolean are no valid keys, and true is not read as the number 1. The lenient
    // conversion drops those two entries and keeps the third; the strict one gives up the whole
    // result.
    const QVariant dict = Entries({
        {QVariant(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)), QVariant(1)},
        {QVariant(true), QVariant(2)},
        {QVariant(QStringLiteral("kept")), QVariant(3)},
    });
    const DictionaryRef lenient = CFType::CFDictionaryRefToDictionary(dict, true, false);
    ASSERT_TRUE(lenient);
    ASSERT_EQ(lenient->Count(), 1);
    EXPECT_EQ(lenient->Value(QStringLiteral("kept")).IntegerValue(), 3);
    EXPECT_EQ(CFType::CFDictionaryRefToDictionary(dict, true, true), nullptr);
}

TEST(CFTypeTest, EdgesOfDictionaryConversion) {
    // Empty gives an empty Dictionary; no dictionary gives nothing.
    const DictionaryRef empty = CFType::CFDictionaryRefToDictionary(QVariant(QVariantMap{}), true, true);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Count(), 0);
    // Null stands for "not a dictionary" even when the conversion is lenient, so callers can tell
    // it from a dictionary that is merely empty.
    EXPECT_EQ(CFType::CFDictionaryRefToDictionary(QVariant(), true, false), nullptr);
    EXPECT_EQ(CFType::CFDictionaryRefToDictionary(QVariant(QStringLiteral("x")), true, false), nullptr);

    // A later equal key (texts ignore case) replaces the earlier value.
    const DictionaryRef dup = CFType::CreateDictionary(
        {{QVariant(QStringLiteral("Key")), QVariant(1)}, {QVariant(QStringLiteral("KEY")), QVariant(2)}}, true, false);
    ASSERT_EQ(dup->Count(), 1);
    EXPECT_EQ(dup->Value(QStringLiteral("key")).IntegerValue(), 2);

    // A nested dictionary that fails strictly leaves only its own entry out.
    const QVariant badInner = QVariant(QVariantMap{{QStringLiteral("list"), QVariantList{1}}});
    // The list makes the inner conversion fail and return null. Had the list stood directly in the
    // outer dictionary, the outer result would have been null as well; one level down it costs
    // just the entry "inner".
    const DictionaryRef outer = CFType::CreateDictionary(
        {{QVariant(QStringLiteral("inner")), badInner}, {QVariant(QStringLiteral("ok")), QVariant(1)}}, true, true);
    ASSERT_TRUE(outer);
    EXPECT_FALSE(outer->HasKey(QStringLiteral("inner")));
    EXPECT_TRUE(outer->HasKey(QStringLiteral("ok")));

    // Nesting is bounded: the levels beyond the limit are left out.
    QVariant deep = QVariant(QVariantMap{{QStringLiteral("leaf"), 1}});
    // Wraps from the inside out, five levels more than allowed. With a limit of 3 there would be 8
    // wrappers, and the walk below would have to stop after 3.
    for (int i = 0; i < CFType::kMaxNesting + 5; ++i) deep = QVariant(QVariantMap{{QStringLiteral("d"), deep}});
    DictionaryRef level = CFType::CFDictionaryRefToDictionary(deep, true, false);
    int depth = 0;
    // Goes down one "d" at a time and ends at the level whose own "d" was left out. The null check
    // covers a value that holds no dictionary.
    while (level && level->HasKey(QStringLiteral("d"))) {
        level = level->Value(QStringLiteral("d")).DictionaryValue();
        ++depth;
    }
    EXPECT_EQ(depth, CFType::kMaxNesting);
}

TEST(CFTypeTest, PrintedTexts) {
    EXPECT_EQ(CFType::Description(QVariant(QVariantList{})), QStringLiteral("(\n)"));
    // A list within a list is indented by four more spaces, and true prints as 1, so a printed
    // text no longer tells a boolean from a number.
    EXPECT_EQ(CFType::Description(QVariant(QVariantList{1, QVariantList{true, 2.5}})),
              QStringLiteral("(\n    1,\n    (\n        1,\n        2.5\n    )\n)"));
    // Texts with spaces or quotes are put in quotes, and quotes inside them get a backslash.
    // Dictionary entries end in a semicolon, where list items are parted by commas.
    EXPECT_EQ(CFType::Description(QVariant(QVariantMap{{QStringLiteral("a b"), QStringLiteral("say \"hi\"")}})),
              QStringLiteral("{\n    \"a b\" = \"say \\\"hi\\\"\";\n}"));
    // Bytes print as hex in groups of four, so the fifth starts a new group.
    EXPECT_EQ(CFType::Description(QVariant(QByteArray("\x01\x02\x03\x04\x05", 5))), QStringLiteral("<01020304 05>"));
    // Dates print in UTC whatever their own offset: 09:00 at nine hours ahead becomes 00:00.
    EXPECT_EQ(CFType::Description(QVariant(QDateTime(QDate(2001, 1, 1), QTime(9, 0), Qt::OffsetFromUTC, 9 * 3600))),
              QStringLiteral("2001-01-01 00:00:00 +0000"));
    // A URL has no type name in the table above, yet as a single value it still yields its text,
    // with the escape %20 left in place.
    EXPECT_EQ(CFType::CFTypeToVariant(QVariant(QUrl(QStringLiteral("file:///tmp/a%20b")))).StringValue(),
              QStringLiteral("file:///tmp/a%20b"));
}
