// The picture-viewer settings in "Class:PVTPref": which keys each stored
// version gives, what is not read at all, and the dictionary written back.
#include "core/archive/DictionaryServices.h"
#include "core/prefs/AppPref.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"
#include "viewers/PictureViewerSettings.h"
#include "viewers/status/StatusFixture.h"

#include <gtest/gtest.h>
#include <optional>

namespace kavio {
namespace {

using status_test::B;
using status_test::D;
using status_test::Dict;
using status_test::I;
using status_test::S;
namespace PVS = PictureViewerSettings;

// The tests put a dictionary into AppPref under kKey, have InitPictureViewerSettings read it, then
// check the getters or the dictionary that SavePictureViewerSettings leaves behind. Stored builds
// inputs whose values differ from the defaults, so a getter shows whether its key was read or left
// alone. The settings are shared by the whole process, so the fixture resets them before and after
// a test, and a test that needs fresh defaults midway resets again. Save writes into the
// dictionary that Init took hold of, or makes a new one when Init found none with the tag.
const QString kKey = QStringLiteral("Class:PVTPref");
// Expected once when a read breaks off at a missing or unfit value. A dictionary refused for its
// tag or version must not log it.
const QString kFailed = QStringLiteral("[err] sender=PictureViewerSettings,msg=PVTの初期設定読み込みに失敗しました");

// A tagged dictionary holding every setting at a value that is not its
// default; "Version" and "CompVersion" only when given, `omit` left out.
DictionaryRef Stored(std::optional<int64_t> version, std::optional<int64_t> comp, const QString& omit = QString()) {
    const DictionaryRef d = Dictionary::Create();
    // The same string is the AppPref key and the tag inside the dictionary.
    d->SetValue(kKey, true);
    // With nullopt the key is absent altogether, which is a different case from a stored zero.
    if (version) d->SetValue(QStringLiteral("Version"), *version);
    if (comp) d->SetValue(QStringLiteral("CompVersion"), *comp);
    // The first nine belong to format 100, the next two to 101, the last three to 102. All are
    // stored whatever the version says, so a dictionary marked 100 still holds a width of 900, and
    // a getter answering 720 proves that the version decides and not the presence of the key.
    const std::vector<std::pair<const char*, Variant>> values = {
        {"ShouldEnableEdit", false},         {"ShouldEnableOverWriteExifPhoto", true},
        {"ShouldHidePanelWhenTabCountIs1", true}, {"ShouldModifyExif", true},
        {"ShouldUseMultiThread", true},      {"ShouldUseTab", false},
        {"TabSize", int64_t(1)},             {"MaxTabCountPerWindow", int64_t(5)},
        {"MaxUndoCount", int64_t(7)},        {"DefaultWindowWidth", int64_t(900)},
        {"DefaultWindowHeight", int64_t(700)}, {"ShouldUseToolbar", true},
        {"ShouldUseDefaultOpenAsPicture", true}, {"ShouldShowGuide", true},
    };
    // The default `omit` is empty and equals no key, so nothing is left out.
    for (const auto& [key, value] : values)
        if (omit != QLatin1String(key)) d->SetValue(QString::fromLatin1(key), value);
    return d;
}

class PictureViewerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVS::ResetForTesting();
        AppPref::InitAppPref();
    }
    void TearDown() override { PVS::ResetForTesting(); }

    // Built before SetUp and destroyed after TearDown, so InitAppPref opens the preferences in the
    // temporary home.
    test::ScopedXdgHome xdg_;
};

TEST_F(PictureViewerSettingsTest, WhatEachStoredDictionaryGives) {
    // Which groups of settings were read: the nine of format 100, the window
    // size of 101, the three of 102.
    struct Row {
        const char* label;
        DictionaryRef stored;
        // The getters expected to give the stored values, by group; a false flag means the
        // defaults.
        bool v100, v101, v102;
        bool failed;
    };
    const DictionaryRef untagged = Stored(102, 100);
    untagged->Remove(kKey);
    // The version numbers are fine here, so the read starts and only breaks off at TabSize.
    const DictionaryRef objectValue = Stored(102, 100);
    objectValue->SetValue(QStringLiteral("TabSize"), Variant(Dictionary::Create()));
    // Version and CompVersion are judged apart: 105 with 102 is newer but still readable, while
    // 102 with 103 is refused although its Version is known. In the row without a width, the nine
    // older settings stay read, and the height remains 580 although 700 is stored, because the
    // read stopped before it.
    const std::vector<Row> rows = {
        {"nothing stored", nullptr, false, false, false, false},
        {"no tag", untagged, false, false, false, false},
        {"version 100", Stored(100, 100), true, false, false, false},
        {"version 101", Stored(101, 100), true, true, false, false},
        {"version 102", Stored(102, 100), true, true, true, false},
        {"version 105", Stored(105, 102), true, true, true, false},
        {"version 99", Stored(99, 100), false, false, false, false},
        {"no version", Stored(std::nullopt, 100), false, false, false, false},
        {"no CompVersion", Stored(102, std::nullopt), false, false, false, false},
        {"CompVersion 103", Stored(102, 103), false, false, false, false},
        {"promised width missing", Stored(101, 100, QStringLiteral("DefaultWindowWidth")), true, false, false, true},
        {"TabSize an object", objectValue, false, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // A refused dictionary changes no setting, so without this reset a row would see the
        // values read by the row before.
        PVS::ResetForTesting();
        AppPref::AppPref_SetDict(kKey, r.stored);
        // One capture for each row, so a failure logged by an earlier row is not counted again.
        test::SyslogCapture log;
        PVS::InitPictureViewerSettings();
        EXPECT_EQ(log.CountOf(kFailed), r.failed ? 1 : 0);
        // Format 100 (the failing TabSize row keeps the five before it).
        EXPECT_EQ(PVS::ShouldEnableEdit(), !(r.v100 || r.failed));
        EXPECT_EQ(PVS::ShouldUseTab(), !(r.v100 || r.failed));
        EXPECT_EQ(PVS::TabSize(), r.v100 ? 1 : 0);
        EXPECT_EQ(PVS::MaxTabCountPerWindow(), r.v100 ? 5 : 20);
        EXPECT_EQ(PVS::MaxUndoCount(), r.v100 ? 7 : 3);
        // Format 101.
        EXPECT_EQ(PVS::DefaultWindowWidth(), r.v101 ? 900 : 720);
        EXPECT_EQ(PVS::DefaultWindowHeight(), r.v101 ? 700 : 580);
        // Format 102; the guide has no start-up default.
        EXPECT_EQ(PVS::ShouldUseToolbar(), r.v102);
        EXPECT_EQ(PVS::ShouldUseDefaultOpenAsPicture(), r.v102);
        EXPECT_EQ(PVS::ShouldShowGuide(), r.v102);
        // A tagged dictionary is held even when its version was refused, as with version 99; a
        // later save writes into it.
        EXPECT_EQ(PVS::PrefDict() != nullptr, r.stored && r.stored->HasKey(kKey));
    }
}

// The depth is held between 0 and 100. The first value also needs the limit applied at 64 bits:
// 1000000000000 cut to a signed 32-bit number is -727379968, which would end as 0 and not 100.
TEST_F(PictureViewerSettingsTest, ADamagedUndoDepthIsHeldToAHundred) {
    for (const auto& [stored, read] : std::vector<std::pair<int64_t, int64_t>>{{1000000000000, 100}, {-4, 0}, {10, 10}}) {
        const DictionaryRef d = Stored(100, 100);
        d->SetValue(QStringLiteral("MaxUndoCount"), stored);
        AppPref::AppPref_SetDict(kKey, d);
        // No reset is needed between the rounds, since each one reads the key again and replaces
        // the depth.
        PVS::InitPictureViewerSettings();
        EXPECT_EQ(PVS::MaxUndoCount(), read) << stored;
    }
}

TEST_F(PictureViewerSettingsTest, AFirstSaveWritesANewDictionaryOfTheFourteenInOrder) {
    PVS::InitPictureViewerSettings();
    // One setting from format 102 and one from 101 are changed; the other twelve must come out at
    // their defaults.
    PVS::SetShouldShowGuide(true);
    PVS::SetDefaultWindowWidth(1024);
    PVS::SavePictureViewerSettings();
    const QByteArray expected =
        Dict(S("Class:PVTPref") + B(true) + S("Version") + I(102) + S("CompVersion") + I(100) +
             S("ShouldEnableEdit") + B(true) + S("ShouldEnableOverWriteExifPhoto") + B(false) +
             S("ShouldHidePanelWhenTabCountIs1") + B(false) + S("ShouldModifyExif") + B(false) +
             S("ShouldUseMultiThread") + B(false) + S("ShouldUseTab") + B(true) + S("TabSize") + I(0) +
             S("MaxTabCountPerWindow") + I(20) + S("MaxUndoCount") + I(3) + S("DefaultWindowWidth") + I(1024) +
             S("DefaultWindowHeight") + I(580) + S("ShouldUseToolbar") + B(false) +
             S("ShouldUseDefaultOpenAsPicture") + B(false) + S("ShouldShowGuide") + B(true));
    // Comparing the serialised bytes fixes the order of the keys and the type of every value,
    // which a lookup by key would not show.
    EXPECT_EQ(test::Hex(DictionaryServices::Dictionary_Description(AppPref::AppPref_GetDict(kKey))),
              test::Hex(expected));
}

TEST_F(PictureViewerSettingsTest, SavingIntoAStoredDictionaryKeepsWhatThisVersionDoesNotUse) {
    const DictionaryRef d = Dictionary::Create();
    d->SetValue(kKey, true);
    d->SetValue(QStringLiteral("Version"), int64_t(101));
    d->SetValue(QStringLiteral("CompVersion"), int64_t(101));
    // A key that the settings do not know, placed ahead of them.
    d->SetValue(QStringLiteral("Later"), QStringLiteral("kept"));
    const DictionaryRef full = Stored(101, 101);
    // Adds only what is missing, so the settings follow "Later" and the keys set above stay as
    // they are.
    for (int64_t i = 0; i < full->Count(); ++i)
        if (!d->HasKey(full->Key(i))) d->SetValue(full->Key(i), full->Value(full->Key(i)));
    AppPref::AppPref_SetDict(kKey, d);
    PVS::InitPictureViewerSettings();
    PVS::SetMaxUndoCount(9);
    PVS::SavePictureViewerSettings();

    const DictionaryRef saved = AppPref::AppPref_GetDict(kKey);
    ASSERT_EQ(saved, d) << "the same dictionary object";
    // Raising the version of an existing dictionary turns the stored integer 101 into the double
    // 102.0.
    EXPECT_EQ(saved->Value(QStringLiteral("Version")).VarType(), Variant::TypeDouble);
    EXPECT_EQ(saved->Value(QStringLiteral("Version")).DoubleValue(), 102.0);
    // An existing CompVersion is kept and not lowered to the 100 that a new dictionary gets.
    EXPECT_EQ(saved->Value(QStringLiteral("CompVersion")).IntegerValue(), 101);
    EXPECT_EQ(saved->Value(QStringLiteral("Later")).StringValue(), QStringLiteral("kept"));
    EXPECT_EQ(saved->Value(QStringLiteral("MaxUndoCount")).IntegerValue(), 9);
    // Read as 101: the toolbar kept its default and is written as such.
    EXPECT_FALSE(saved->Value(QStringLiteral("ShouldUseToolbar")).BooleanValue());
}

TEST_F(PictureViewerSettingsTest, ANewerDictionaryIsNotReadButWrittenBackInto) {
    // CompVersion 103 has the dictionary refused, yet its tag has it held for saving.
    const DictionaryRef d = Stored(107, 103);
    AppPref::AppPref_SetDict(kKey, d);
    PVS::InitPictureViewerSettings();
    EXPECT_EQ(PVS::MaxUndoCount(), 3);
    PVS::SavePictureViewerSettings();
    // The higher version stays: 107 is not brought down to 102.
    EXPECT_EQ(d->Value(QStringLiteral("Version")).DoubleValue(), 107.0);
    EXPECT_EQ(d->Value(QStringLiteral("CompVersion")).IntegerValue(), 103);
    // The stored 7 is overwritten by the default, because the 7 was never read.
    EXPECT_EQ(d->Value(QStringLiteral("MaxUndoCount")).IntegerValue(), 3);

    // One without the tag is replaced by a new one.
    const DictionaryRef untagged = Dictionary::Create();
    untagged->SetValue(QStringLiteral("Version"), int64_t(102));
    PVS::ResetForTesting();
    AppPref::AppPref_SetDict(kKey, untagged);
    PVS::InitPictureViewerSettings();
    PVS::SavePictureViewerSettings();
    const DictionaryRef saved = AppPref::AppPref_GetDict(kKey);
    EXPECT_NE(saved, untagged);
    EXPECT_TRUE(saved->HasKey(kKey));
    // A new dictionary gets its version as an integer, unlike the double written when an old one
    // is raised.
    EXPECT_EQ(saved->Value(QStringLiteral("Version")).VarType(), Variant::TypeInteger);
}

} // namespace
} // namespace kavio
